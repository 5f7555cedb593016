// The configuration of the SNS logins: each platform's service hosts, registered client id and
// redirect address, the Sina Weibo app secret, and the web domains whose cookies a login clears.
// Each value is read from the environment, then the settings store, then the built-in default:
//
//   value                               environment                      settings key
//   a service host ("QQAuthHost" ...)   K5_SNS_LOGIN_<NAME upper case>   "SNSLogin<Name>"
//   client ids                          the share library's K5_SNS_<id>_APPKEY, else the defaults here
//   redirect addresses                  K5_SNS_LOGIN_<P>REDIRECT        "SNSLogin<P>Redirect"
//
// The local portal plays every platform: the demo and the tests point the hosts at it.
#pragma once

#include <string>
#include <vector>

#include "account/AccountTypes.h"

class OpenLoginConfiguration {
public:
    // Built-in client ids, of the forms the platforms issue.
    static constexpr const char* kDefaultQQAppId = "100273519";
    static constexpr const char* kDefaultSinaAppKey = "2718305541";
    static constexpr const char* kDefaultTencentAppKey = "801193846";
    static constexpr const char* kDefaultRenrenAppKey = "5c7a0e3d9b214f86a1e2c43d7b0f9e58";
    static constexpr const char* kDefaultSinaAppSecret = "9d3e41b07ac2f58e6b1d04c7a23f8e95";
    // The redirect addresses are on the game portal's web origin (https, as every address here).
    static constexpr const char* kDefaultRedirectOrigin = "https://www.k5community.example";

    // Hosts, without a trailing slash.
    static std::string qqAuthHost();       // "/oauth2.0/authorize"
    static std::string qqGraphHost();      // "/moc2/me"
    static std::string qqOpenApiHost();    // "/user/get_simple_userinfo"
    static std::string sinaApiHost();      // "/2/oauth2/...", "/2/users/show.json"
    static std::string tencentHost();      // "/cgi-bin/oauth2/authorize", "/api/user/info"
    static std::string renrenGraphHost();  // "/oauth/authorize"
    static std::string renrenApiHost();    // "/v2/user/login/get"

    static std::string appKey(OpenLoginPlatform platform);
    static std::string sinaAppSecret();
    // QQ and Tencent Weibo: the origin without a path; Sina Weibo and Renren: "/oauth2callback".
    static std::string redirectUri(OpenLoginPlatform platform);

    // The web domains whose cookies go before an authorization page is shown.
    static std::string qqCookieDomain();  // also Tencent Weibo's
    static std::string renrenCookieDomain();
    static std::string sinaMobileCookieDomain();
    static std::string sinaWebCookieDomain();       // "weibo.com"
    static std::string sinaPassportCookieDomain();  // "sina.com.cn", where Sina's web login signs in
    static std::string sohuCookieDomain();
    // Those of every platform the share settings bind (QQ's for QQ Connect and Tencent Weibo),
    // so that no binding page signs in with the account of an earlier binding or login.
    static std::vector<std::string> bindingCookieDomains();
};
