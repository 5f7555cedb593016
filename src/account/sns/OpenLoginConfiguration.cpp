/*
 * Resolves each SNS login setting through pf::Configuration. The environment name and the settings
 * key are both built from one short name, and a built-in value is used when neither is set. Host
 * settings go through the URL reader, and every other setting goes through the plain value reader.
 * Client ids and the Sina secret first ask the share library's per-platform settings and use any
 * non-empty answer. These functions keep no copy, so each call reads the configuration again.
 */
#include "account/sns/OpenLoginConfiguration.h"

#include <cctype>

#include "api/ApiConfiguration.h"
#include "pf/foundation/Configuration.h"

namespace {

// Upper-cases byte by byte through unsigned char, because std::toupper on a negative char is
// undefined; "QQAuthHost" becomes "QQAUTHHOST".
std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// For "QQAuthHost" this reads the environment name "K5_SNS_LOGIN_QQAUTHHOST", then the settings
// key "SNSLoginQQAuthHost", then the fallback.
std::string hostValue(const std::string& name, const std::string& fallback) {
    return pf::Configuration::url("K5_SNS_LOGIN_" + upper(name), "SNSLogin" + name, fallback);
}

// Uses the same name derivation and order as hostValue, but the plain value reader; it serves
// secrets, redirect addresses and cookie domains.
std::string textValue(const std::string& name, const std::string& fallback) {
    return pf::Configuration::value("K5_SNS_LOGIN_" + upper(name), "SNSLogin" + name, fallback);
}

// The prefix of the redirect setting names: Sina Weibo gives "SinaRedirect", that is
// "K5_SNS_LOGIN_SINAREDIRECT" and "SNSLoginSinaRedirect".
std::string platformName(OpenLoginPlatform platform) {
    switch (platform) {
        case OpenLoginPlatform::QQ: return "QQ";
        case OpenLoginPlatform::SinaWeibo: return "Sina";
        case OpenLoginPlatform::TencentWeibo: return "Tencent";
        case OpenLoginPlatform::Renren: return "Renren";
    }
    // Reached only for a value outside the four enumerators; the redirect lookup then uses the
    // bare name "Redirect".
    return "";
}

}  // namespace

std::string OpenLoginConfiguration::qqAuthHost() { return hostValue("QQAuthHost", "https://graph.qq.com"); }
std::string OpenLoginConfiguration::qqGraphHost() { return hostValue("QQGraphHost", "https://graph.z.qq.com"); }
std::string OpenLoginConfiguration::qqOpenApiHost() { return hostValue("QQOpenApiHost", "https://openmobile.qq.com"); }
std::string OpenLoginConfiguration::sinaApiHost() { return hostValue("SinaApiHost", "https://api.weibo.com"); }
std::string OpenLoginConfiguration::tencentHost() { return hostValue("TencentHost", "https://open.t.qq.com"); }
std::string OpenLoginConfiguration::renrenGraphHost() {
    return hostValue("RenrenGraphHost", "https://graph.renren.com");
}
std::string OpenLoginConfiguration::renrenApiHost() { return hostValue("RenrenApiHost", "https://api.renren.com"); }

// The platform is first mapped to its share-library id. An empty share value falls back to the
// built-in constant, so none of the four enumerators yields an empty id.
std::string OpenLoginConfiguration::appKey(OpenLoginPlatform platform) {
    // The share library registers the same applications; its setting wins when there is one.
    std::string shared =
        ApiConfiguration::sharePlatformValue(int32_t(AccountTypes::sharePlatformForPlatform(platform)), "AppKey");
    if (!shared.empty()) return shared;
    switch (platform) {
        case OpenLoginPlatform::QQ: return kDefaultQQAppId;
        case OpenLoginPlatform::SinaWeibo: return kDefaultSinaAppKey;
        case OpenLoginPlatform::TencentWeibo: return kDefaultTencentAppKey;
        case OpenLoginPlatform::Renren: return kDefaultRenrenAppKey;
    }
    return "";
}

// Unlike appKey, the fallback goes through textValue, so a "SinaAppSecret" setting sits between
// the share library's value and the built-in one.
std::string OpenLoginConfiguration::sinaAppSecret() {
    std::string shared = ApiConfiguration::sharePlatformValue(int32_t(SharePlatformId::SinaWeibo), "AppSecret");
    return shared.empty() ? textValue("SinaAppSecret", kDefaultSinaAppSecret) : shared;
}

// Sina Weibo and Renren get the origin plus "/oauth2callback", and QQ and Tencent Weibo get the
// bare origin. A per-platform "<P>Redirect" setting replaces the whole address, path included.
std::string OpenLoginConfiguration::redirectUri(OpenLoginPlatform platform) {
    bool withPath = platform == OpenLoginPlatform::SinaWeibo || platform == OpenLoginPlatform::Renren;
    std::string origin =
        pf::Configuration::url("K5_SNS_LOGIN_REDIRECTORIGIN", "SNSLoginRedirectOrigin", kDefaultRedirectOrigin);
    return textValue(platformName(platform) + "Redirect", withPath ? origin + "/oauth2callback" : origin);
}

std::string OpenLoginConfiguration::qqCookieDomain() { return textValue("QQCookieDomain", "qq.com"); }
std::string OpenLoginConfiguration::renrenCookieDomain() { return textValue("RenrenCookieDomain", "renren.com"); }
std::string OpenLoginConfiguration::sinaMobileCookieDomain() { return textValue("SinaCookieDomain", "weibo.cn"); }
std::string OpenLoginConfiguration::sinaWebCookieDomain() { return textValue("SinaWebCookieDomain", "weibo.com"); }
std::string OpenLoginConfiguration::sinaPassportCookieDomain() {
    return textValue("SinaPassportCookieDomain", "sina.com.cn");
}
std::string OpenLoginConfiguration::sohuCookieDomain() { return textValue("SohuCookieDomain", "sohu.com"); }

// Six domains in a fixed order. Tencent Weibo has no entry of its own because it shares QQ's
// domain.
std::vector<std::string> OpenLoginConfiguration::bindingCookieDomains() {
    return {qqCookieDomain(),           sohuCookieDomain(),       sinaWebCookieDomain(),
            sinaPassportCookieDomain(), sinaMobileCookieDomain(), renrenCookieDomain()};
}
