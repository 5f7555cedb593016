// The four SNS logins. QQ, Tencent Weibo and Renren use the implicit grant (the token arrives in
// the redirect's fragment); Sina Weibo uses the authorization code (traded for a token with the
// app secret) or a single sign-on through its own application. Every authorize address carries
// the attempt's random "state"; a callback without the same "state" fails with -4.
#pragma once

#include "account/AccountTypes.h"
#include "account/sns/ZVOAuthRequest.h"
#include "account/sns/ZVOpenLogin.h"

// What every platform shares: requests of a kind replace the running one of that kind, and the
// web cookies of the platforms go after each answer.
class ZVOAuthOpenLogin : public ZVOpenLogin, public ZVOAuthRequestDelegate {
public:
    ~ZVOAuthOpenLogin() override;
    void requestDidFinishLoadingWithData(ZVOAuthRequest& request, const pf::Data& data) override;
    void requestDidFailWithError(ZVOAuthRequest& request, const pf::Error& error) override;

protected:
    enum class Kind { Token, OpenUID, UserInfo };
    pf::Ref<ZVOAuthRequest> start(Kind kind, const std::string& url, const std::string& method,
                                  const pf::Dictionary& params);
    virtual void didFinish(Kind kind, const pf::Data& data) = 0;
    virtual void didFail(Kind kind);
    // The absolute text of a request's address, and whether it is this platform's callback.
    static bool beginsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }
    // The authorize page's address: the platform's app key, the grant asked for, its redirect, the
    // platform's own parameters, and a fresh "state" last.
    std::string authorizeAddress(OpenLoginPlatform platform, const std::string& base, const std::string& responseType,
                                 const pf::Dictionary& extra);

    pf::Ref<ZVOAuthRequest> tokenRequest_, openUIDRequest_, userInfoRequest_;

private:
    pf::Ref<ZVOAuthRequest>& slot(Kind kind);
};

class ZVQQLogin : public ZVOAuthOpenLogin {
public:
    std::string authorizeURL() override;
    bool handleWebViewRequest(const pf::HttpRequest& request) override;
    void requestUserInfo() override;

protected:
    void didFinish(Kind kind, const pf::Data& data) override;
};

class ZVSinaWeiboLogin : public ZVOAuthOpenLogin {
public:
    static constexpr const char* kSSOCallback = "jova_cc";

    bool ssoLogin() override;
    bool handleOpenURL(const pf::Url& url, const std::string& sourceApplication) override;
    std::string authorizeURL() override;
    bool handleWebViewRequest(const pf::HttpRequest& request) override;
    void requestUserInfo() override;

protected:
    void didFinish(Kind kind, const pf::Data& data) override;
};

class ZVTencentWeiboLogin : public ZVOAuthOpenLogin {
public:
    // The device's IPv4 address for the profile request: the second address among the up
    // interfaces in the system's order; with fewer than two, the first that is not loopback.
    static std::string clientIP();

    std::string authorizeURL() override;
    bool handleWebViewRequest(const pf::HttpRequest& request) override;
    void requestUserInfo() override;

protected:
    void didFinish(Kind kind, const pf::Data& data) override;
};

class ZVRerenLogin : public ZVOAuthOpenLogin {
public:
    std::string authorizeURL() override;
    bool handleWebViewRequest(const pf::HttpRequest& request) override;
    void requestUserInfo() override;

protected:
    void didFinish(Kind kind, const pf::Data& data) override;
    void didFail(Kind kind) override;
};
