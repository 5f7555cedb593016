/*
 * Drives Google Reader's authorisation-code flow and its subscription export. getAuthorizeUrl
 * opens the consent page; OnAuthoriztionRet checks the callback and keeps the code; GetAccessToke
 * exchanges it in a form POST; OnAccessTokenRet stores the tokens, asks for the profile and
 * announces the binding. authorized() needs both an access token and a nickname, and OnUserInfoRet
 * supplies that nickname from the e-mail. GetContentList then requests the export with the token,
 * and OnListRet logs each subscription.
 */
#include "share/OpenPlatform/OAuth2/OpenGoog_Reader.h"

#include "pf/foundation/Json.h"
#include "pf/net/CookieStorage.h"
#include "pf/runtime/Clock.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "share/OpenPlatform/OpenPlatformLog.h"
#include "share/OpenPlatform/OpenPlatformUtils.h"
#include "share/OpenPlatform/ShareConfiguration.h"

namespace {
pf::Value parse(const std::string& reply) { return pf::Json::parse(reply).value_or(pf::Value()); }
}  // namespace

void OpenGoog_Reader::initializeURL() {
    platformURLDict().set(
        "authorizeUrl",
        ShareConfiguration::baseUrl("GoogleAccountsCnBase", "https://accounts.google.cn") + "/o/oauth2/auth");
    platformURLDict().set(
        "accessTokenUrl",
        ShareConfiguration::baseUrl("GoogleAccountsBase", "https://accounts.google.com") + "/o/oauth2/token");
    platformURLDict().set("userInfoUrl", ShareConfiguration::baseUrl("GoogleApiBase", "https://www.googleapis.com") +
                                             "/oauth2/v1/userinfo");
    platformURLDict().set("getContentListUrl", ShareConfiguration::baseUrl("GoogleWebBase", "https://www.google.com") +
                                                   "/reader/subscriptions/export");
}

// Being bound needs the profile's nickname as well as the token, so the account counts as bound
// only after OnUserInfoRet has stored an e-mail.
bool OpenGoog_Reader::authorized() const { return accountInfo_ && accountInfo_->nickName && accountInfo_->accessToken; }

std::string OpenGoog_Reader::getAuthorizeUrl() {
    auto item = getPlatformItem(platform_).value_or(agentItemInfo{});
    // The scope is placed in the address unencoded; its '+' separates the two scopes.
    const std::string scope = ShareConfiguration::value(
        "GoogleReaderScope",
        "https://www.google.com/reader/subscriptions/export+https://www.googleapis.com/auth/userinfo.email");
    return urlFor("authorizeUrl") + "?client_id=" + item.consumerKey +
           "&response_type=code&redirect_uri=" + OpenPlatformUtils::stringUrlEncoded(item.callbackUrl) +
           "&scope=" + scope + "&access_type=offline&approval_prompt=force";
}

void OpenGoog_Reader::OnAuthoriztionRet(const std::string& url) {
    if (url.empty()) return notifyObserver(1, -3, "参数错误");
    // A callback that takeState does not accept is rejected before any code is read.
    if (!takeState(url)) return notifyObserver(1, -3, "参数错误");
    auto code = OpenPlatformUtils::getFieldValue(url, "code");
    if (!code) return notifyObserver(1, -3, "参数错误");
    authCode_ = *code;
    // The binding is announced once the exchange brought a token (OnAccessTokenRet).
    GetAccessToke();
}

bool OpenGoog_Reader::GetAccessToke() {
    auto item = getPlatformItem(platform_).value_or(agentItemInfo{});
    ReleaseConnectionAndRequest();
    // The consumer key and secret come from the platform item; a missing item yields empty values
    // rather than an early stop.
    pf::Dictionary fields{{"client_id", item.consumerKey},
                          {"client_secret", item.consumerSecret},
                          {"code", authCode_},
                          {"call_id", "1"},
                          {"redirect_uri", item.callbackUrl},
                          {"grant_type", "authorization_code"}};
    pf::HttpRequest request(urlFor("accessTokenUrl"));
    request.setMethod("POST");
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setBody(pf::Data::fromString(OpenPlatformUtils::genParametersString(fields).value_or("")));
    // Operation 11 sends the reply to OnAccessTokenRet. The method always returns true; failures
    // arrive only through the request.
    startRequest(std::move(request), 11);
    return true;
}

void OpenGoog_Reader::OnAccessTokenRet(const std::string& text) {
    // authStatus_ becomes 3 even when the reply carries no token.
    recordOAuthVersion2();
    authStatus_ = 3;
    pf::Value json = parse(text);
    // Only a non-empty string counts as a token; a missing token leaves the earlier one and
    // suppresses the binding notification.
    const bool gotToken = json["access_token"].isString() && !json["access_token"].stringValue().empty();
    if (gotToken) accountInfo_->accessToken = json["access_token"].stringValue();
    // The refresh token is kept only when one is sent, since a refresh does not always return one.
    if (json["refresh_token"].isString()) accountInfo_->refreshToken = json["refresh_token"].stringValue();
    auto keep = self<OpenGoog_Reader>();
    GetUserInfo();
    // The notification is posted only after the profile request has been started.
    if (gotToken) postNotification(kBindOkNotification);
}

bool OpenGoog_Reader::OnUserInfoRet(const std::string& reply) {
    pf::Value json = parse(reply);
    if (!json["email"].isNull()) accountInfo_->nickName = json["email"].stringValue();
    // Clears tokenSecret, which OAuth 2.0 does not use.
    accountInfo_->tokenSecret = "";
    accountInfo_->imageUrl = json["headurl"].stringValue();
    // The result is false until an "email" field has been stored at least once.
    return accountInfo_->nickName.has_value();
}

void OpenGoog_Reader::GetContentList() {
    // ck is the current time in whole seconds since 1970.
    const auto ck = static_cast<long long>(pf::Clock::current().now().secondsSince1970);
    pf::HttpRequest request(urlFor("getContentListUrl") + "?client=SSClient&ck=" + std::to_string(ck) +
                            "&output=json&access_token=" + accountInfo_->accessToken.value_or(""));
    const std::string domain = ShareConfiguration::value("GoogleWebDomain", "google.com");
    auto& storage = pf::CookieStorage::shared();
    // Deletes every stored cookie whose domain contains the configured domain (by default
    // "google.com", which matches ".google.com" and "accounts.google.com").
    for (const auto& cookie : storage.allCookies())
        if (cookie.domain.find(domain) != std::string::npos) storage.deleteCookie(cookie);
    ReleaseConnectionAndRequest();
    startRequest(std::move(request), 17);
}

bool OpenGoog_Reader::OnListRet(const std::string& reply) {
    pf::Value json = parse(reply);
    if (const auto* list = json["subscriptions"].asArray())
        for (const auto& e : *list) {
            OpenPlatformLog("%s", e["id"].stringValue().c_str());
            OpenPlatformLog("%s", e["title"].stringValue().c_str());
        }
    // Any non-empty reply counts as success, even if it did not parse.
    return !reply.empty();
}
