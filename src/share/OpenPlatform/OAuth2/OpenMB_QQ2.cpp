/*
 * Implements Tencent Weibo over OAuth 2.0, with each call built from the configured endpoint
 * table. The implicit-grant callback handed to OnAccessTokenRet yields the token, the refresh
 * token and the open id. Every later request appends requestParamString, which is the OAuth
 * version plus the open-id query. Profile and followed-user replies fill accountInfo_ or OPF_User
 * objects. checkResponse maps HTTP status and the JSON errcode to the framework's error codes, and
 * reports -21 for accounts still recorded with OAuth version 1.
 */
#include "share/OpenPlatform/OAuth2/OpenMB_QQ2.h"

#include <algorithm>

#include "pf/foundation/Json.h"
#include "share/OpenPlatform/OPF_User.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "share/OpenPlatform/OpenPlatformLog.h"
#include "share/OpenPlatform/OpenPlatformUtils.h"
#include "share/OpenPlatform/ShareConfiguration.h"

namespace {
pf::Value parse(const std::string& reply) { return pf::Json::parse(reply).value_or(pf::Value()); }
// Appends the size suffix to the head address, so a head value H becomes "H/180".
std::string avatar(const pf::Value& head) { return head.stringValue() + "/180"; }
}  // namespace

std::string OpenMB_QQ2::userPage(const std::string& name) {
    return ShareConfiguration::baseUrl("TencentSite", kDefaultSite) + "/" + name;
}

void OpenMB_QQ2::initializeURL() {
    std::string api = ShareConfiguration::baseUrl("TencentApiBase", kDefaultApiBase);
    platformURLDict().set("authorizeUrl", api + "/cgi-bin/oauth2/authorize");
    platformURLDict().set("accessTokenUrl", api + "/cgi-bin/access_token");
    platformURLDict().set("userInfoUrl", api + "/api/user/info");
    platformURLDict().set("postContentUrl", api + "/api/t/add");
    platformURLDict().set("postContentWithPicUrl", api + "/api/t/add_pic");
    platformURLDict().set("getFollowsUrl", api + "/api/friends/idollist_s");
}

std::string OpenMB_QQ2::getAuthorizeUrl() {
    auto item = getPlatformItem(platform_).value_or(agentItemInfo{});
    return urlFor("authorizeUrl") + "?client_id=" + item.consumerKey +
           "&response_type=token&wap=2&redirect_uri=" + OpenPlatformUtils::stringUrlEncoded(item.callbackUrl) +
           "&format=json";
}

std::string OpenMB_QQ2::requestParamString() const { return "oauth_version=2.a&" + openIdQuery(); }

void OpenMB_QQ2::OnAccessTokenRet(const std::string& text) {
    // Version 2 is recorded before the reply is checked, so it is stored even when the callback
    // turns out to be unusable.
    recordOAuthVersion2();
    if (text.empty()) return notifyObserver(1, -3, "参数错误");
    auto token = OpenPlatformUtils::getFieldValue(text, "access_token");
    if (!token) return notifyObserver(1, -3, "参数错误");
    accountInfo_->accessToken = *token;
    // The refresh token and the open id are optional; without an open id only a log line marks it,
    // and later requests go out with the id left empty.
    if (auto refresh = OpenPlatformUtils::getFieldValue(text, "refresh_token")) accountInfo_->refreshToken = *refresh;
    auto openid = OpenPlatformUtils::getFieldValue(text, "openid");
    if (openid) accountInfo_->uid = *openid;
    if (!openid || openid->empty()) OpenPlatformLog("openid is empty");
    GetUserInfo();
    // Unlike Sina, no binding notification is posted here; authStatus_ is set only after the
    // profile request has started.
    authStatus_ = 3;
}

bool OpenMB_QQ2::GetUserInfo() {
    ReleaseConnectionAndRequest();
    pf::HttpRequest request(urlFor("userInfoUrl") + "?" + requestParamString());
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    startRequest(std::move(request), 12);
    return true;
}

bool OpenMB_QQ2::OnUserInfoRet(const std::string& reply) {
    pf::Value json = parse(reply);
    // A reply that is not an object, or has a non-zero errcode, is reported with -100/-12 and
    // leaves accountInfo_ untouched.
    if (!json.isDictionary() || json["errcode"].intValue() != 0) {
        OpenPlatformLog("获取用户信息数据解析错误");
        notifyObserver(-100, -12, "获取用户信息数据解析错误");
        return false;
    }
    const pf::Value& data = json["data"];
    accountInfo_->nickName =
        data["nick"].isNull() ? std::nullopt : std::optional<std::string>(data["nick"].stringValue());
    // The open id from the profile replaces the one taken from the callback.
    accountInfo_->uid = data["openid"].stringValue();
    accountInfo_->userUrl = userPage(data["name"].stringValue());
    accountInfo_->imageUrl = avatar(data["head"]);
    // A binding counts only with a non-empty nickname.
    return accountInfo_->nickName && !accountInfo_->nickName->empty();
}

pf::Data OpenMB_QQ2::packagePostBodyData(const std::string& text) {
    pf::Dictionary fields{{"content", text}, {"access_token", accountInfo_->accessToken.value_or("")}};
    // The form body is content and access_token, followed by the shared OAuth parameter string.
    return pf::Data::fromString(OpenPlatformUtils::genParametersString(fields).value_or("") + "&" +
                                requestParamString());
}

void OpenMB_QQ2::packagePostPicRequest(pf::HttpRequest& request, const pf::Data& jpeg, const std::string& text) {
    auto item = getPlatformItem(platform_).value_or(agentItemInfo{});
    // The multipart form carries the OAuth values as fields, since the upload address gets no
    // query string.
    request = MyUrlConnection::createMultiPartRequestWithUrl(
        urlFor("postContentWithPicUrl"),
        pf::Dictionary{{"content", text},
                       {"access_token", accountInfo_->accessToken.value_or("")},
                       {"oauth_version", "2.a"},
                       {"oauth_consumer_key", item.consumerKey},
                       {"openid", accountInfo_->uid.value_or("")}},
        jpeg);
}

void OpenMB_QQ2::GetFriendList(uint32_t count, uint32_t page) {
    if (!authorized()) return notifyObserver(19, -9, "未登录");
    ReleaseConnectionAndRequest();
    // The page size is capped at 200, but the start index uses the uncapped count. For example
    // count 20 and page 3 give reqnum=20 and startindex=40.
    pf::HttpRequest request(urlFor("getFollowsUrl") + "?" + requestParamString() +
                            "&reqnum=" + std::to_string(std::min<uint32_t>(count, 200)) +
                            "&startindex=" + std::to_string(count * (page - 1)) + "&sort=0&install=0&mode=0");
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    startRequest(std::move(request), 19);
}

bool OpenMB_QQ2::OnFriendListRet(const std::string& reply) {
    pf::Value json = parse(reply);
    const pf::Value& data = json["data"];
    bool hasNext = false;
    pf::Array users;
    if (!data.isNull()) {
        // A "hasnext" value of 0 is read as more pages following.
        hasNext = data["hasnext"].intValue() == 0;
        if (const pf::Array* info = data["info"].asArray()) {
            for (const auto& e : *info) {
                auto user = pf::make<OPF_User>();
                user->uid = e["openid"].stringValue();
                user->nickname = e["nick"].stringValue();
                user->atName = e["name"].stringValue();
                user->profileUrl = userPage(e["name"].stringValue());
                user->headImageUrl = avatar(e["head"]);
                users.push_back(pf::Value(pf::Ref<pf::Object>(user)));
            }
        }
    }
    // Success is reported even for an empty or unparsable reply, with hasNext false and an empty
    // array.
    if (auto observer = observer_.lock())
        observer->onOPSuccess(*this, 19, pf::Value(pf::Dictionary{{"hasNext", hasNext}, {"array", users}}));
    return true;
}

void OpenMB_QQ2::checkResponse(const std::string& reply, int32_t statusCode, int32_t& errCode, std::string& errDes) {
    if (reply.empty()) {
        errCode = -1;
        errDes = "回应空串，无定义错误!";
    }
    // Only status 200 goes on to the version check and the errcode; every other status returns
    // from this switch.
    switch (statusCode) {
        case 304:
            errCode = -1;
            errDes = "微博服务器没有数据返回";
            return;
        case 400:
        case 403:
            errCode = -1;
            errDes = "微博服务器错误";
            return;
        case 401:
            errCode = -6;
            errDes = "认证失败";
            return;
        case 200: break;
        default:
            errCode = -1;
            errDes = "发表微博错误";
            return;
    }
    auto store = OpenDataManager::instance(OpenPlatformFactory::getUid());
    if (store && store->getOAuthVersion(platform_) == 1) {
        // The reply handling unbinds for this code, so the old binding is cleared once, there.
        OpenPlatformLog("使用了旧的绑定信息，解绑，重新绑定");
        errCode = -21;
        errDes = "old auth version";
        return;
    }
    pf::Value json = parse(reply);
    int64_t code = json["errcode"].longLongValue();
    // errcode 31 to 41 inclusive maps to -22. Any other non-zero code except 80039 maps to -3 and
    // takes the server's "msg", while 0 and 80039 count as success.
    if (code >= 31 && code <= 41) {
        OpenPlatformLog("qq weibo 认证失败，具体的错误码 %d", int(code));
        errCode = -22;
        errDes = "认证失败";
    } else if (code != 0 && code != 80039) {
        errCode = -3;
        errDes = json["msg"].stringValue();
    } else {
        errCode = 0;
        errDes.clear();
    }
}
