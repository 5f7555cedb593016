// What an OAuth 1.0a signer reports to the platform that owns it: a request token, an access
// token with the whole reply, or a negative error code with its text.
#pragma once

#include <string>

class OAuth;

class OAuthObserver {
public:
    virtual ~OAuthObserver() = default;
    virtual void onOAuthRequestToken(OAuth& oauth, const std::string& requestToken) = 0;
    virtual void onOAuthAccessToken(OAuth& oauth, const std::string& accessToken, const std::string& responseInfo) = 0;
    virtual void onOAuthError(OAuth& oauth, int errorCode, const std::string& errorDes) = 0;
};
