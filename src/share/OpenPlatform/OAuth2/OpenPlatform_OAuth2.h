// The base of share platforms that authorise with OAuth 2.0 in a web page: hands the platform's
// authorisation page to the observer, takes the access token from the callback address
// (implicit grant) or lets the platform exchange a code, records the account as OAuth 2.0,
// fetches the profile, and attaches the token to requests. A platform class supplies
// initializeURL() and getAuthorizeUrl().
#pragma once

#include <optional>
#include <string>

#include "share/OpenPlatform/OpenPlatformBase.h"

class OpenPlatform_OAuth2 : public OpenPlatformBase {
public:
    virtual void initializeURL() = 0;
    void initialize(int32_t platformId) override;
    void authLogin() override;
    bool authorized() const override;
    void OnAuthoriztionRet(const std::string& url) override;
    void OnAccessTokenRet(const std::string& text) override;
    void PostContent(const std::optional<std::string>& text, const std::string& title, const std::string& titleUrl);
    using OpenPlatformBase::PostContent;
    virtual std::string getAuthorizeUrl() = 0;
    std::string getGetUserInfoUrl() override;
    // Replaces the current request with a multipart POST (file part "file") carrying the token as
    // a bearer header or as the field "access_token"; the caller starts it.
    void prepareRequestWithUrl(const std::string& url, const pf::Dictionary& params,
                               const std::optional<pf::Data>& fileData, bool authHeader);

    // The "state" of the authorisation page handed out last; empty when none is pending.
    const std::string& pendingState() const { return state_; }

protected:
    // True when the callback carries the "state" of the pending authorisation, which is then used
    // up; a callback that another page forged carries none or another one.
    bool takeState(const std::string& callbackUrl);
    // The account's token without its percent-encoding.
    std::string decodedAccessToken() const;
    void recordOAuthVersion2();
    // What every call of the QQ family (QQ microblog, QQ Connect) carries: "access_token",
    // "oauth_consumer_key" and "openid", in that order, as fields or as query text (not encoded).
    pf::Dictionary openIdFields() const;
    std::string openIdQuery() const;

private:
    std::string state_;
};
