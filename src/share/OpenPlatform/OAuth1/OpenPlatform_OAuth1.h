// The base of share platforms that authorise with OAuth 1.0a: one signer per platform object,
// the three-legged exchange (request token, authorisation page handed to the observer, verifier
// from the callback address, access token, profile), and signed multipart requests for posts.
// A platform class fills the endpoint table in initializeURL(): "requestTokenUrl",
// "authorizeUrl", "accessTokenUrl", "userInfoUrl", "postContentUrl" and its own keys.
#pragma once

#include <optional>
#include <string>

#include "share/OpenPlatform/OAuth1/OAuth.h"
#include "share/OpenPlatform/OpenPlatformBase.h"

class OpenPlatform_OAuth1 : public OpenPlatformBase, public OAuthObserver {
public:
    void OnAccessTokenRet(const std::string& reply) override;
    void OnAuthoriztionRet(const std::string& url) override;
    void onOAuthRequestToken(OAuth& oauth, const std::string& requestToken) override;
    void onOAuthAccessToken(OAuth& oauth, const std::string& accessToken, const std::string& responseInfo) override;
    void onOAuthError(OAuth& oauth, int errorCode, const std::string& errorDes) override;
    void authLogin() override;
    virtual std::string getAuthorizeUrl(const std::string& requestToken, const std::string& callbackUrl);
    std::string getGetUserInfoUrl() override;
    // Replaces the current request with a signed multipart POST (file part "pic"); the caller
    // starts it. With authHeader the OAuth values travel in the "Authorization" header, otherwise
    // among the form fields.
    void prepareRequestWithUrl(const std::string& url, const pf::Dictionary& params,
                               const std::optional<pf::Data>& fileData, bool authHeader);
    virtual std::optional<std::string> parseVerifier(const std::string& url, bool& isSuccess);
    // Whether a callback's token is the request token issued for the binding under way.
    bool isIssuedRequestToken(const std::optional<std::string>& token) const;
    void doClearAuthInfo() override;
    virtual void initializeURL() = 0;
    void initialize(int32_t platformId) override;

    const pf::Ref<OAuth>& oAuth() const { return oAuth_; }

protected:
    std::string callbackUrl() const;
    void startPreparedRequest(int32_t operation);

    pf::Ref<OAuth> oAuth_;
    std::string issuedRequestToken_;  // from the request-token answer until its callback came
};
