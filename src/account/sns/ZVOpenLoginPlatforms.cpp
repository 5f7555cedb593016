/*
 * Implements the four platform logins on a shared base, ZVOAuthOpenLogin. The base owns three
 * request slots (token, user id and profile) and is the delegate of the requests in them. Each
 * platform builds its authorize address through authorizeAddress, catches the redirect in
 * handleWebViewRequest and checks the state. It then either finishes at once or starts a follow-up
 * request. The base routes each reply by slot to the subclass's didFinish or didFail, and every
 * result ends in a report method.
 */
#include "account/sns/ZVOpenLoginPlatforms.h"

#include <algorithm>

#include "account/sns/OpenLoginConfiguration.h"
#include "api/JSON.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/Text.h"
#include "pf/net/NetworkInterfaces.h"
#include "pf/runtime/Clock.h"
#include "pf/ui/Application.h"

namespace {

using Config = OpenLoginConfiguration;

// Anything but a JSON object, including text that fails to parse, becomes a null Value, which
// statusIsSuccess rejects.
pf::Value jsonObject(const pf::Data& data) {
    auto parsed = pf::Json::parse(std::string_view(reinterpret_cast<const char*>(data.bytes()), data.length()));
    return parsed && parsed->isDictionary() ? *parsed : pf::Value();
}

// A status number of 0, or none at all, is a success.
bool statusIsSuccess(const pf::Value& object, const char* key) {
    // {"ret": 0}, {} and {"ret": null} pass, {"ret": 100} fails, and a non-dictionary always
    // fails.
    return object.isDictionary() && (!object.has(key) || object[key].isNull() || object[key].longLongValue() == 0);
}

std::string text(const pf::Data& data) {
    return std::string(reinterpret_cast<const char*>(data.bytes()), data.length());
}

}  // namespace

// ---- Shared ----------------------------------------------------------------------------------------

ZVOAuthOpenLogin::~ZVOAuthOpenLogin() {
    // Each request still held is stopped along with the attempt.
    for (auto* r : {&tokenRequest_, &openUIDRequest_, &userInfoRequest_})
        if (*r) (*r)->disconnect();
}

pf::Ref<ZVOAuthRequest>& ZVOAuthOpenLogin::slot(Kind kind) {
    // UserInfo serves as the answer for every kind but Token and OpenUID.
    return kind == Kind::Token ? tokenRequest_ : kind == Kind::OpenUID ? openUIDRequest_ : userInfoRequest_;
}

pf::Ref<ZVOAuthRequest> ZVOAuthOpenLogin::start(Kind kind, const std::string& url, const std::string& method,
                                                const pf::Dictionary& params) {
    auto& running = slot(kind);
    // Starting a kind again cancels the earlier request, so only the latest reply of that kind
    // reaches didFinish.
    if (running) running->disconnect();
    running = ZVOAuthRequest::requestWithURL(
        url, method, params, std::static_pointer_cast<ZVOAuthRequestDelegate>(self<ZVOAuthOpenLogin>()));
    running->connect();
    return running;
}

void ZVOAuthOpenLogin::requestDidFinishLoadingWithData(ZVOAuthRequest& request, const pf::Data& data) {
    auto me = self<ZVOAuthOpenLogin>();
    for (Kind kind : {Kind::Token, Kind::OpenUID, Kind::UserInfo}) {
        auto& running = slot(kind);
        // A reply from a request that no longer sits in any slot is ignored.
        if (running.get() != &request) continue;
        // keep holds the request alive, and the slot is cleared before didFinish, so didFinish may
        // start the same kind again.
        auto keep = running;
        running.reset();
        didFinish(kind, data);
        break;
    }
    // Runs after every finished reply, even one that matched no slot; failures skip it.
    removeCookie();
}

void ZVOAuthOpenLogin::requestDidFailWithError(ZVOAuthRequest& request, const pf::Error&) {
    auto me = self<ZVOAuthOpenLogin>();
    for (Kind kind : {Kind::Token, Kind::OpenUID, Kind::UserInfo}) {
        auto& running = slot(kind);
        if (running.get() != &request) continue;
        auto keep = running;
        running.reset();
        didFail(kind);
        break;
    }
}

void ZVOAuthOpenLogin::didFail(Kind kind) {
    // A profile failure goes to the user-info callback; a failed token or user id request ends the
    // login.
    if (kind == Kind::UserInfo) reportUserInfoFailure(kErrorTransport);
    else reportFailure(kErrorTransport);
}

std::string ZVOAuthOpenLogin::authorizeAddress(OpenLoginPlatform platform, const std::string& base,
                                               const std::string& responseType, const pf::Dictionary& extra) {
    pf::Dictionary params{{"client_id", Config::appKey(platform)},
                          {"response_type", responseType},
                          {"redirect_uri", Config::redirectUri(platform)}};
    // extra may override the three base parameters. The state is set last, so a fresh one is
    // always in the address.
    for (const auto& [key, value] : extra) params.set(key, value);
    params.set("state", newState());
    // Serialized as GET, so any file value in extra is left out.
    return ZVOAuthRequest::serializeURL(base, params, "GET");
}

// ---- QQ --------------------------------------------------------------------------------------------

std::string ZVQQLogin::authorizeURL() {
    // The "token" response type puts the token straight into the redirect address.
    return authorizeAddress(OpenLoginPlatform::QQ, Config::qqAuthHost() + "/oauth2.0/authorize", "token",
                            {{"display", "mobile"}});
}

bool ZVQQLogin::handleWebViewRequest(const pf::HttpRequest& request) {
    const std::string& address = request.url();
    // Every other address loads normally. The redirect is answered false so the web view does not
    // load it.
    if (!beginsWith(address, Config::redirectUri(OpenLoginPlatform::QQ))) return true;
    if (!stateMatches(address)) {
        reportFailure(kErrorLoginFailed);
        return false;
    }
    takeToken(address);
    // A token without a positive lifetime cannot ask for the user id; it fails here rather
    // than leaving the attempt without an answer.
    if (accessToken_.empty() || !isLogined()) {
        reportFailure(kErrorLoginFailed);
        return false;
    }
    // The login is reported only when this user id request ends, in didFinish.
    start(Kind::OpenUID, Config::qqGraphHost() + "/moc2/me", "GET", {{"access_token", accessToken_}});
    return false;
}

void ZVQQLogin::requestUserInfo() {
    // The profile needs a live token and the user id from the login.
    if (!isLogined()) return reportUserInfoFailure(kErrorNoProfile);
    start(Kind::UserInfo, Config::qqOpenApiHost() + "/user/get_simple_userinfo", "GET",
          {{"oauth_consumer_key", Config::appKey(OpenLoginPlatform::QQ)},
           {"access_token", accessToken_},
           {"openid", openUID_}});
}

void ZVQQLogin::didFinish(Kind kind, const pf::Data& data) {
    if (kind == Kind::OpenUID) {
        // QQ answers the user id in query form rather than JSON, so it is read with
        // getParamValueFromUrl; no "openid" ends the login as failed.
        openUID_ = ZVOAuthRequest::getParamValueFromUrl(text(data), "openid").value_or("");
        if (openUID_.empty()) reportFailure(kErrorLoginFailed);
        else reportSuccess();
        return;
    }
    pf::Value answer = jsonObject(data);
    if (!statusIsSuccess(answer, "ret")) return reportUserInfoFailure(kErrorNoProfile);
    nickname_ = answer["nickname"].stringValue();
    headImageUrl_ = answer["figureurl_qq_2"].stringValue();
    // QQ's profile gives no signature or homepage, so the old values are cleared.
    signature_.clear();
    homepage_.clear();
    reportUserInfoSuccess();
}

// ---- Sina Weibo ------------------------------------------------------------------------------------

bool ZVSinaWeiboLogin::ssoLogin() {
    // The sign-on address carries the client id, the redirect address and the callback the Sina
    // Weibo application uses to come back.
    pf::Url url(ZVOAuthRequest::serializeURL("sinaweibosso://login",
                                             {{"client_id", Config::appKey(OpenLoginPlatform::SinaWeibo)},
                                              {"redirect_uri", Config::redirectUri(OpenLoginPlatform::SinaWeibo)},
                                              {"callback_uri", kSSOCallback}},
                                             "GET"));
    auto& app = pf::Application::sharedApplication();
    // Only true when the application was actually opened; handleOpenURL ignores callbacks while it
    // is false.
    ssoLogining_ = app.canOpenURL(url) && app.openURL(url);
    return ssoLogining_;
}

bool ZVSinaWeiboLogin::handleOpenURL(const pf::Url& url, const std::string& sourceApplication) {
    const std::string address = url.absoluteString();
    // Only the Sina Weibo application may answer the single sign-on.
    if (!beginsWith(address, kSSOCallback) || !ssoLogining_ || platformWithSourceApplication(sourceApplication) != 2)
        return true;
    // Cleared before the parsing, so a second callback is ignored.
    ssoLogining_ = false;
    auto has = [&](const char* name) { return ZVOAuthRequest::getParamValueFromUrl(address, name).has_value(); };
    // The errors are checked in a fixed order, cancel first, and only a callback with none of them
    // counts as a success.
    if (has("sso_error_user_cancelled")) reportFailure(kErrorUserCancelled);
    else if (has("sso_error_invalid_params")) reportFailure(kErrorSSOInvalidParams);
    else if (has("error_code")) reportFailure(kErrorLoginFailed);
    else {
        takeToken(address);
        openUID_ = ZVOAuthRequest::getParamValueFromUrl(address, "uid").value_or("");
        reportSuccess();
    }
    return true;
}

std::string ZVSinaWeiboLogin::authorizeURL() {
    return authorizeAddress(OpenLoginPlatform::SinaWeibo, Config::sinaApiHost() + "/2/oauth2/authorize", "code",
                            {{"display", "mobile"}});
}

bool ZVSinaWeiboLogin::handleWebViewRequest(const pf::HttpRequest& request) {
    const std::string& address = request.url();
    const std::string redirect = Config::redirectUri(OpenLoginPlatform::SinaWeibo);
    if (!beginsWith(address, redirect) && !beginsWith(address, Config::sinaApiHost() + "/2/oauth2/" + redirect))
        return true;
    if (!stateMatches(address)) {
        reportFailure(kErrorLoginFailed);
        return false;
    }
    // Carries Sina's own error code, not one of the negative kError codes, with the error
    // description in the info.
    if (auto code = ZVOAuthRequest::getParamValueFromUrl(address, "error_code")) {
        pf::Dictionary info;
        info.set("description", ZVOAuthRequest::getParamValueFromUrl(address, "error_description").value_or(""));
        reportFailure(pf::Error(kErrorDomain, pf::stringIntValue(*code), info));
    } else if (auto grant = ZVOAuthRequest::getParamValueFromUrl(address, "code")) {
        // The authorization code is exchanged by POST, so the app secret travels only in the body.
        start(Kind::Token, Config::sinaApiHost() + "/2/oauth2/access_token", "POST",
              {{"client_id", Config::appKey(OpenLoginPlatform::SinaWeibo)},
               {"client_secret", Config::sinaAppSecret()},
               {"grant_type", "authorization_code"},
               {"redirect_uri", redirect},
               {"code", *grant}});
    } else {
        reportFailure(kErrorLoginFailed);  // neither a code nor an error: nothing more will come
    }
    return false;
}

void ZVSinaWeiboLogin::requestUserInfo() {
    if (!isLogined()) return reportUserInfoFailure(kErrorNoProfile);
    start(Kind::UserInfo, Config::sinaApiHost() + "/2/users/show.json", "GET",
          {{"uid", openUID_}, {"access_token", accessToken_}});
}

void ZVSinaWeiboLogin::didFinish(Kind kind, const pf::Data& data) {
    pf::Value answer = jsonObject(data);
    if (kind == Kind::Token) {
        // Fails on a non-zero "error_code" or a missing token; the web flow has no other answer to
        // wait for.
        if (!statusIsSuccess(answer, "error_code") || answer["access_token"].stringValue().empty())
            return reportFailure(kErrorLoginFailed);
        accessToken_ = answer["access_token"].stringValue();
        openUID_ = answer["uid"].stringValue();
        // "expires_in" is in seconds; when it is missing the expiry is taken as now, which
        // isLogined treats as expired.
        expires_ = pf::Clock::current().now().timeIntervalSince1970() + double(answer["expires_in"].longLongValue());
        return reportSuccess();
    }
    if (!statusIsSuccess(answer, "error_code")) return reportUserInfoFailure(kErrorNoProfile);
    nickname_ = answer["screen_name"].stringValue();
    headImageUrl_ = answer["profile_image_url"].stringValue();
    signature_ = answer["description"].stringValue();
    homepage_ = answer["url"].stringValue();
    reportUserInfoSuccess();
}

// ---- Tencent Weibo ---------------------------------------------------------------------------------

std::string ZVTencentWeiboLogin::clientIP() {
    std::vector<std::string> addresses;
    std::string firstOutside;
    for (const auto& i : pf::NetworkInterfaces::up())
        for (const auto& a : i.ipv4) {
            addresses.push_back(a);
            if (firstOutside.empty() && !i.loopback && a.rfind("127.", 0) != 0) firstOutside = a;
        }
    // Collects every IPv4 address of the interfaces that are up. With two or more, the second one
    // collected is returned; otherwise it is the first that is neither on a loopback interface nor
    // under 127., or "" when there is none.
    return addresses.size() >= 2 ? addresses[1] : firstOutside;
}

std::string ZVTencentWeiboLogin::authorizeURL() {
    return authorizeAddress(OpenLoginPlatform::TencentWeibo, Config::tencentHost() + "/cgi-bin/oauth2/authorize",
                            "token", {{"wap", "1"}});
}

bool ZVTencentWeiboLogin::handleWebViewRequest(const pf::HttpRequest& request) {
    const std::string& address = request.url();
    if (!beginsWith(address, Config::redirectUri(OpenLoginPlatform::TencentWeibo))) return true;
    // The token and id are taken only when the state matches.
    if (stateMatches(address)) {
        takeToken(address);
        openUID_ = ZVOAuthRequest::getParamValueFromUrl(address, "openid").value_or("");
    }
    // On any failure the token, id and expiry are cleared together, so isLogined is false
    // afterwards.
    if (!stateMatches(address) || accessToken_.empty() || openUID_.empty()) {
        accessToken_.clear();
        openUID_.clear();
        expires_ = 0;
        reportFailure(kErrorLoginFailed);
        return false;
    }
    reportSuccess();
    return false;
}

void ZVTencentWeiboLogin::requestUserInfo() {
    if (!isLogined()) return reportUserInfoFailure(kErrorNoProfile);
    start(Kind::UserInfo, Config::tencentHost() + "/api/user/info", "GET",
          {{"oauth_consumer_key", Config::appKey(OpenLoginPlatform::TencentWeibo)},
           {"access_token", accessToken_},
           {"openid", openUID_},
           {"clientip", clientIP()},
           {"oauth_version", "2.a"},
           {"format", "json"}});
}

// Tencent Weibo starts only profile requests, so the kind is not checked.
void ZVTencentWeiboLogin::didFinish(Kind, const pf::Data& data) {
    pf::Value answer = jsonObject(data);
    if (!statusIsSuccess(answer, "errcode")) return reportUserInfoFailure(kErrorNoProfile);
    const pf::Value profile = answer["data"];
    nickname_ = profile["nick"].stringValue();
    std::string head = profile["head"].stringValue();
    // "…/abc" and "…/abc/" both become "…/abc/120".
    headImageUrl_ = head + (!head.empty() && head.back() == '/' ? "120" : "/120");
    signature_ = profile["introduction"].stringValue();
    homepage_ = profile["homepage"].stringValue();
    reportUserInfoSuccess();
}

// ---- Renren ----------------------------------------------------------------------------------------

std::string ZVRerenLogin::authorizeURL() {
    // Renren's "token" flow also asks for these permissions in the scope parameter.
    return authorizeAddress(
        OpenLoginPlatform::Renren, Config::renrenGraphHost() + "/oauth/authorize", "token",
        {{"display", "touch"}, {"scope", "status_update,publish_feed,read_user_request,photo_upload,read_user_photo"}});
}

bool ZVRerenLogin::handleWebViewRequest(const pf::HttpRequest& request) {
    const std::string& address = request.url();
    if (!beginsWith(address, Config::redirectUri(OpenLoginPlatform::Renren))) return true;
    if (!stateMatches(address)) {
        reportFailure(kErrorLoginFailed);
        return false;
    }
    takeToken(address);
    if (accessToken_.empty()) reportFailure(kErrorLoginFailed);
    else requestUserInfo();
    return false;
}

void ZVRerenLogin::requestUserInfo() {
    // Reports a login failure rather than a profile failure, because this request completes the
    // Renren login.
    if (!isLogined()) return reportFailure(kErrorLoginFailed);
    start(Kind::UserInfo, Config::renrenApiHost() + "/v2/user/login/get", "GET", {{"access_token", accessToken_}});
}

void ZVRerenLogin::didFinish(Kind, const pf::Data& data) {
    const pf::Value response = jsonObject(data)["response"];
    // An answer without an "avatar" array ends the login as failed, before any field is taken.
    if (!response.isDictionary() || !response.has("avatar") || !response["avatar"].isArray())
        return reportFailure(kErrorLoginFailed);
    nickname_ = response["name"].stringValue();
    const auto& avatars = *response["avatar"].asArray();
    if (!avatars.empty()) {
        auto head = std::find_if(avatars.begin(), avatars.end(), [](const pf::Value& a) {
            return pf::text::toLower(a["size"].stringValue()) == "head";
        });
        // Takes the first avatar whose "size" is "head" in any case, else the last one.
        headImageUrl_ = (head != avatars.end() ? *head : avatars[avatars.size() - 1])["url"].stringValue();
    }
    // The id is numeric; a null id or 0 ends the login as failed.
    openUID_ = response["id"].isNull() ? "" : std::to_string(response["id"].longLongValue());
    if (openUID_.empty() || openUID_ == "0") reportFailure(kErrorLoginFailed);
    else reportSuccess();
}

// A failed request of any kind ends the Renren login, because the profile request is part of it.
void ZVRerenLogin::didFail(Kind) { reportFailure(kErrorTransport); }
