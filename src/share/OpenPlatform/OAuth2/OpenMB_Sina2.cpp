/*
 * Implements Sina Weibo over OAuth 2.0 with an authorisation code, driven by a configured endpoint
 * table whose upload address has its own host. OnAuthoriztionRet accepts the callback and
 * retrieveAccessTokenByCode posts the code. OnAccessTokenRet then stores and saves the token and
 * uid, requests the profile and announces the binding. Later calls carry access_token in the
 * query, in the form body or in multipart fields, and profile, friend, follow and posting replies
 * are read back as JSON. checkResponse maps HTTP status and Sina's error_code to the framework's
 * error codes.
 */
#include "share/OpenPlatform/OAuth2/OpenMB_Sina2.h"

#include <algorithm>

#include "pf/foundation/Json.h"
#include "pf/foundation/Text.h"
#include "share/OpenPlatform/OAuth1/OAuth.h"
#include "share/OpenPlatform/OPF_User.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "share/OpenPlatform/OpenPlatformLog.h"
#include "share/OpenPlatform/OpenPlatformUtils.h"
#include "share/OpenPlatform/ShareConfiguration.h"

namespace {
std::string apiBase() { return ShareConfiguration::baseUrl("SinaApiBase", OpenMB_Sina2::kDefaultApiBase); }

pf::Value parse(const std::string& reply) { return pf::Json::parse(reply).value_or(pf::Value()); }

// Turns a null value into the literal text "(null)", which then appears in the profile address and
// the uid.
std::string textOrNull(const pf::Value& v) { return v.isNull() ? "(null)" : v.stringValue(); }
}  // namespace

std::string OpenMB_Sina2::userPage(const std::string& id) {
    return ShareConfiguration::baseUrl("SinaSite", kDefaultSite) + "/" + id;
}

void OpenMB_Sina2::initializeURL() {
    std::string api = apiBase();
    std::string upload = ShareConfiguration::baseUrl("SinaUploadBase", kDefaultUploadBase);
    platformURLDict().set("authorizeUrl", api + "/oauth2/authorize");
    platformURLDict().set("accessTokenUrl", api + "/oauth2/access_token");
    platformURLDict().set("userInfoUrl", api + "/2/users/show.json");
    platformURLDict().set("postContentUrl", api + "/2/statuses/update.json");
    platformURLDict().set("upload", upload + "/2/statuses/upload.json");
    platformURLDict().set("createFollowUrl", api + "/2/friendships/create.json");
    platformURLDict().set("isFollowExistUrl", api + "/2/friendships/show.json");
    platformURLDict().set("getContent", api + "/2/statuses/friends_timeline.json");
    platformURLDict().set("getFollowsUrl", api + "/2/friendships/friends.json");
}

std::string OpenMB_Sina2::getAuthorizeUrl() {
    auto item = getPlatformItem(platform_).value_or(agentItemInfo{});
    return urlFor("authorizeUrl") + "?client_id=" + item.consumerKey +
           "&response_type=code&redirect_uri=" + OpenPlatformUtils::stringUrlEncoded(item.callbackUrl) +
           "&display=mobile&scope=follow_app_official_microblog";
}

void OpenMB_Sina2::OnAuthoriztionRet(const std::string& url) {
    if (url.empty()) return notifyObserver(1, -3, "参数错误");
    if (!takeState(url)) return notifyObserver(1, -3, "参数错误");
    // A code goes straight to the exchange. Otherwise error_code 21330 is reported as -22 and
    // anything else, including a missing code, as -1.
    if (auto code = OpenPlatformUtils::getFieldValue(url, "code")) return retrieveAccessTokenByCode(*code);
    auto errorCode = OpenPlatformUtils::getFieldValue(url, "error_code");
    int value = errorCode ? std::atoi(errorCode->c_str()) : 0;
    notifyObserver(1, value == 21330 ? -22 : -1, "参数错误");
}

void OpenMB_Sina2::retrieveAccessTokenByCode(const std::string& code) {
    auto item = getPlatformItem(platform_).value_or(agentItemInfo{});
    ReleaseConnectionAndRequest();
    // The secret travels in the body: addresses end up in logs and proxies.
    pf::Dictionary fields{{"client_id", item.consumerKey},
                          {"client_secret", item.consumerSecret},
                          {"grant_type", "authorization_code"},
                          {"redirect_uri", item.callbackUrl},
                          {"code", pf::text::percentDecode(code).value_or(code)}};
    // Builds the same address that initializeURL stores as "accessTokenUrl".
    pf::HttpRequest request(apiBase() + "/oauth2/access_token");
    request.setMethod("POST");
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setBody(pf::Data::fromString(OpenPlatformUtils::genParametersString(fields).value_or("")));
    startRequest(std::move(request), 11);
}

void OpenMB_Sina2::OnAccessTokenRet(const std::string& text) {
    recordOAuthVersion2();
    pf::Value json = parse(text);
    // A reply without "access_token" is an authorisation failure (-6), and accountInfo_ keeps its
    // earlier values.
    if (!json.isDictionary() || !json.has("access_token")) {
        OpenPlatformLog("OnAccessTokenRet：json内容空");
        return notifyObserver(1, -6, "认证失败");
    }
    auto keep = self<OpenMB_Sina2>();
    accountInfo_->accessToken = json["access_token"].stringValue();
    // A null uid is cleared, so GetUserInfo then sends an empty uid.
    accountInfo_->uid = json["uid"].isNull() ? std::nullopt : std::optional<std::string>(json["uid"].stringValue());
    // The account is saved before the profile arrives, so the stored record has the token and uid
    // but not yet the nickname.
    if (auto store = OpenDataManager::instance(OpenPlatformFactory::getUid())) store->update(platform_, accountInfo_);
    GetUserInfo();
    authStatus_ = 3;
    postNotification(kBindOkNotification);
}

bool OpenMB_Sina2::GetUserInfo() {
    ReleaseConnectionAndRequest();
    pf::HttpRequest request(urlFor("userInfoUrl") + "?access_token=" + accountInfo_->accessToken.value_or("") +
                            "&uid=" + accountInfo_->uid.value_or(""));
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    startRequest(std::move(request), 12);
    return true;
}

bool OpenMB_Sina2::OnUserInfoRet(const std::string& reply) {
    pf::Value json = parse(reply);
    accountInfo_->nickName =
        json["screen_name"].isNull() ? std::nullopt : std::optional<std::string>(json["screen_name"].stringValue());
    // The profile address and the uid both come from "id", replacing the uid from the token reply.
    accountInfo_->userUrl = userPage(textOrNull(json["id"]));
    // The avatar is only overwritten when one is sent.
    if (!json["avatar_large"].isNull()) accountInfo_->imageUrl = json["avatar_large"].stringValue();
    accountInfo_->uid = textOrNull(json["id"]);
    return accountInfo_->nickName && !accountInfo_->nickName->empty();
}

pf::Data OpenMB_Sina2::packagePostBodyData(const std::string& text) {
    pf::Dictionary fields{{"status", text}, {"access_token", accountInfo_->accessToken.value_or("")}};
    return pf::Data::fromString(OpenPlatformUtils::genParametersString(fields).value_or(""));
}

void OpenMB_Sina2::packagePostPicRequest(pf::HttpRequest& request, const pf::Data& jpeg, const std::string& text) {
    // Pictures go to the separate upload host, with the text and token as multipart fields.
    request = MyUrlConnection::createMultiPartRequestWithUrl(
        urlFor("upload"), pf::Dictionary{{"status", text}, {"access_token", accountInfo_->accessToken.value_or("")}},
        jpeg);
}

void OpenMB_Sina2::GetFriendList(uint32_t count, uint32_t page) {
    if (!authorized()) return notifyObserver(19, -9, "未登录");
    auto item = getPlatformItem(platform_).value_or(agentItemInfo{});
    ReleaseConnectionAndRequest();
    pf::HttpRequest request(
        urlFor("getFollowsUrl") + "?source=" + item.consumerKey +
        "&access_token=" + accountInfo_->accessToken.value_or("") + "&uid=" + accountInfo_->uid.value_or("") +
        "&count=" + std::to_string(std::min<uint32_t>(count, 200)) + "&page=" + std::to_string(page) + "&sort=0");
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    startRequest(std::move(request), 19);
}

bool OpenMB_Sina2::OnFriendListRet(const std::string& reply) {
    pf::Value json = parse(reply);
    // Missing cursor or total values read as 0.
    int64_t next = json["next_cursor"].longLongValue();
    int64_t total = json["total_number"].longLongValue();
    pf::Array users;
    if (const pf::Array* list = json["users"].asArray()) {
        for (const auto& e : *list) {
            auto user = pf::make<OPF_User>();
            user->uid = e["idstr"].stringValue();
            user->nickname = e["screen_name"].stringValue();
            user->atName = e["screen_name"].stringValue();
            user->profileUrl = userPage(e["id"].stringValue());
            user->headImageUrl = e["avatar_large"].stringValue();
            users.push_back(pf::Value(pf::Ref<pf::Object>(user)));
        }
    }
    // More pages are reported only for a non-zero cursor below total minus one. For example cursor
    // 50 with total 120 gives true, while cursor 0 gives false.
    bool hasNext = next < total - 1 && next != 0;
    if (auto observer = observer_.lock())
        observer->onOPSuccess(*this, 19, pf::Value(pf::Dictionary{{"hasNext", hasNext}, {"array", users}}));
    return true;
}

void OpenMB_Sina2::isFollowExistWithUid(const std::optional<std::string>& uid) {
    // Argument and stored-credential checks report -3 before the login check can report -9.
    if (!uid || !accountInfo_->accessToken || !accountInfo_->uid) return notifyObserver(16, -3, "参数错误");
    if (!authorized()) return notifyObserver(16, -9, "未登录");
    pf::Dictionary p{{"access_token", OpenPlatformUtils::stringUrlEncoded(*accountInfo_->accessToken)},
                     {"source_id", OpenPlatformUtils::stringUrlEncoded(*accountInfo_->uid)},
                     {"target_id", OpenPlatformUtils::stringUrlEncoded(*uid)}};
    ReleaseConnectionAndRequest();
    startRequest(pf::HttpRequest(urlFor("isFollowExistUrl") + "?" + OAuth::generateParametersString(p).value_or("")),
                 16);
}

bool OpenMB_Sina2::OnIsFollowExistRet(const std::string& reply) {
    pf::Value json = parse(reply);
    const pf::Value& followed = json["target"]["followed_by"];
    // True only when the target's "followed_by" is present and true.
    return !followed.isNull() && followed.boolValue();
}

void OpenMB_Sina2::CreateFollowWithScreenName(const std::optional<std::string>& name) {
    if (!name) return notifyObserver(15, -3, "参数错误");
    if (!authorized()) return notifyObserver(15, -9, "未登录");
    pf::Dictionary p{{"access_token", accountInfo_->accessToken.value_or("")},
                     {"screen_name", OpenPlatformUtils::stringUrlEncoded(*name)}};
    ReleaseConnectionAndRequest();
    pf::HttpRequest request(urlFor("createFollowUrl"));
    request.setMethod("POST");
    request.setBody(pf::Data::fromString(OAuth::generateParametersString(p).value_or("")));
    startRequest(std::move(request), 15);
}

bool OpenMB_Sina2::OnCreateFollowRet(const std::string& reply) {
    pf::Value json = parse(reply);
    // Any object reply with a "name" field counts as a created follow.
    return json.isDictionary() && json.has("name");
}

void OpenMB_Sina2::checkResponse(const std::string& reply, int32_t statusCode, int32_t& errCode, std::string& errDes) {
    if (reply.empty()) {
        errCode = -1;
        errDes = "回应空串，无定义错误!";
    }
    switch (statusCode) {
        // Status 200 counts as success without reading the body.
        case 200:
            errCode = 0;
            errDes.clear();
            return;
        case 304:
            errCode = -1;
            errDes = "微博服务器没有数据返回";
            return;
        case 401:
            errCode = -6;
            errDes = "认证失败";
            return;
        case 400:
        // Only 400 and 403 go on to read Sina's error body.
        case 403: break;
        default:
            errCode = -1;
            errDes = "发表微博错误";
            return;
    }
    pf::Value json = parse(reply);
    // An error body without "error" is reported as a parse failure (-3).
    if (!json.isDictionary() || !json.has("error")) {
        OpenPlatformLog("新浪微博返回的错误消息：“error”为空");
        errCode = -3;
        errDes = "解析错误";
        return;
    }
    errDes = json["error"].stringValue();
    // Maps Sina's error_code onto the framework's codes; any code not listed becomes -1, while
    // errDes keeps the server's text.
    switch (json["error_code"].intValue()) {
        case 20017:
        case 20019:
        case 20111: errCode = -7; break;
        case 20016: errCode = -8; break;
        case 21327:
        case 21332: errCode = -21; break;
        case 21301: errCode = -6; break;
        case 21330: errCode = -22; break;
        case 20506: errCode = -11; break;
        default: errCode = -1; break;
    }
}
