// One SNS login attempt (QQ, Sina Weibo, Tencent Weibo or Renren): it gets an OAuth 2.0 access
// token with its lifetime and the user's id on the platform, and on request the user's profile.
// It talks only to the platform; the login engine takes the user id and token afterwards.
//
//   login_ = ZVOpenLogin::loginWithPlatform(2);       // nothing outside 1-4
//   login_->setDelegate(self<Screen>());
//   if (!login_->ssoLogin()) pushAuthorizeScreen(login_);   // web page: authorizeURL()
//
// Errors are in the domain "ZVOpenLoginErrorDomain" with negative codes (kError...). Every
// authorize address carries a random "state" that the callback must bring back. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "pf/foundation/Error.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Url.h"
#include "pf/net/HttpRequest.h"

class ZVOpenLogin;

class ZVOpenLoginDelegate {
public:
    virtual ~ZVOpenLoginDelegate() = default;
    virtual void openLoginDidSuccess(ZVOpenLogin& login) = 0;
    virtual void openLoginDidFailed(ZVOpenLogin& login, const pf::Error& error) = 0;
    virtual void userInfoRequestDidSuccess(ZVOpenLogin&) {}
    virtual void userInfoRequestDidFailed(ZVOpenLogin&, const pf::Error&) {}
};

class ZVOpenLogin : public pf::Object {
public:
    static constexpr const char* kErrorDomain = "ZVOpenLoginErrorDomain";
    enum ErrorCode : int64_t {
        kErrorSSOInvalidParams = -1,
        kErrorTransport = -2,
        kErrorUserCancelled = -3,
        kErrorLoginFailed = -4,
        kErrorNoProfile = -5,
    };

    // The class name for a platform number ("ZVQQLogin" ...), "" outside 1-4.
    static std::string classWithPlatform(int32_t platform);
    // A new attempt of that class, or nothing.
    static pf::Ref<ZVOpenLogin> loginWithPlatform(int32_t platform);
    // 2 for the Sina Weibo applications' identifiers, else 0.
    static int32_t platformWithSourceApplication(const std::string& sourceApplication);
    static pf::Error error(int64_t code);

    ZVOpenLogin() = default;
    ~ZVOpenLogin() override;
    virtual void initWithPlatform(int32_t platform) { platform_ = platform; }

    bool isLogined() const;
    virtual bool ssoLogin() { return false; }
    // A URL another application opened, with that application's identifier.
    virtual bool handleOpenURL(const pf::Url&, const std::string& sourceApplication) { return false; }
    virtual std::string authorizeURL() { return {}; }
    // Whether the web view may load the request; the redirect to the registered address is
    // caught here and answered false.
    virtual bool handleWebViewRequest(const pf::HttpRequest&) { return false; }
    virtual void requestUserInfo() {}
    // Clears the platforms' web cookies from both jars.
    static void removeCookie();

    int32_t platform() const { return platform_; }
    const std::string& accessToken() const { return accessToken_; }
    void setAccessToken(const std::string& v) { accessToken_ = v; }
    double expires() const { return expires_; }
    void setExpires(double v) { expires_ = v; }
    pf::Ref<ZVOpenLoginDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVOpenLoginDelegate> d) { delegate_ = std::move(d); }
    bool ssoLogining() const { return ssoLogining_; }
    const std::string& openUID() const { return openUID_; }
    void setOpenUID(const std::string& v) { openUID_ = v; }
    const std::string& nickname() const { return nickname_; }
    void setNickname(const std::string& v) { nickname_ = v; }
    const std::string& headImageUrl() const { return headImageUrl_; }
    void setHeadImageUrl(const std::string& v) { headImageUrl_ = v; }
    const std::string& signature() const { return signature_; }
    void setSignature(const std::string& v) { signature_ = v; }
    const std::string& homepage() const { return homepage_; }
    void setHomepage(const std::string& v) { homepage_ = v; }
    int32_t gender() const { return gender_; }
    // The anti-forgery value of this attempt's authorize address.
    const std::string& state() const { return state_; }

protected:
    void reportSuccess();
    void reportFailure(int64_t code);
    void reportFailure(const pf::Error& error);
    void reportUserInfoSuccess();
    void reportUserInfoFailure(int64_t code);
    // Sets the token and its expiry from a callback or answer text ("expires_in" seconds).
    void takeToken(const std::string& text);
    // The callback's "state" equals this attempt's.
    bool stateMatches(const std::string& callbackText) const;
    const std::string& newState();

    int32_t platform_ = 0;
    std::string accessToken_;
    double expires_ = 0;
    std::weak_ptr<ZVOpenLoginDelegate> delegate_;
    bool ssoLogining_ = false;
    std::string openUID_, nickname_, headImageUrl_, signature_, homepage_;
    int32_t gender_ = 0;
    std::string state_;
};
