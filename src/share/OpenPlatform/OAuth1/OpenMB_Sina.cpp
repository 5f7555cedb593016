/*
 * Sina Weibo's OAuth 1.0a binding: endpoints including the two follow calls, and profile parsing
 * that also records the user's uid. It builds text and picture post bodies, follows a user, checks
 * a follow and reads the "code:message" error replies. The follow check depends on the uid that
 * OnUserInfoRet stored.
 */
#include "share/OpenPlatform/OAuth1/OpenMB_Sina.h"

#include "share/OpenPlatform/OpenPlatformLog.h"
#include "share/OpenPlatform/OpenPlatformUtils.h"
#include "share/OpenPlatform/ShareConfiguration.h"

void OpenMB_Sina::initializeURL() {
    fillEndpoints(ShareConfiguration::baseUrl("SinaOAuth1ApiBase", "https://api.t.sina.com.cn"),
                  {"/oauth/request_token", "/oauth/authorize", "/oauth/access_token",
                   "/account/verify_credentials.json", "/statuses/update.json", "/statuses/upload.json"});
    // The host is looked up a second time for the two follow endpoints, which fillEndpoints does
    // not cover.
    const std::string api = ShareConfiguration::baseUrl("SinaOAuth1ApiBase", "https://api.t.sina.com.cn");
    platformURLDict().set("createFollowUrl", api + "/friendships/create.json");
    platformURLDict().set("isFollowExistUrl", api + "/friendships/exists.json");
}

bool OpenMB_Sina::OnUserInfoRet(const std::string& reply) {
    pf::Value json = parse(reply);
    if (!json.isDictionary()) return false;
    if (!json["name"].isNull()) accountInfo_->nickName = json["name"].stringValue();
    accountInfo_->userUrl =
        ShareConfiguration::baseUrl("SinaSite", "https://weibo.com") + "/" + json["id"].stringValue();
    accountInfo_->imageUrl = json["profile_image_url"].stringValue();
    // This uid becomes user_a of a later follow check.
    accountInfo_->uid = json["id"].stringValue();
    return accountInfo_->nickName.has_value();
}

pf::Data OpenMB_Sina::packagePostBodyData(const std::string& text) {
    return signedFormBody("postContentUrl", {{"status", OpenPlatformUtils::stringUrlEncoded(text)}});
}

void OpenMB_Sina::packagePostPicRequest(pf::HttpRequest&, const pf::Data& jpeg, const std::string& text) {
    // The consumer key goes in as source; without a platform item it is empty.
    auto item = getPlatformItem(platform_).value_or(agentItemInfo{});
    prepareRequestWithUrl(urlFor("postContentWithPicUrl"),
                          {{"status", OpenPlatformUtils::stringUrlEncoded(text)}, {"source", item.consumerKey}}, jpeg,
                          false);
}

void OpenMB_Sina::checkResponse(const std::string& reply, int32_t statusCode, int32_t& errCode, std::string& errDes) {
    OpenPlatformBase::checkResponse(reply, statusCode, errCode, errDes);
    // Only 400 and 403 are read further; other statuses keep the base class's result.
    if (statusCode != 400 && statusCode != 403) return;
    pf::Value json = parse(reply);
    const std::string error = json["error"].stringValue();
    if (error.empty()) {
        OpenPlatformLog("新浪微博返回的错误消息：“error”为空");
        errCode = -3;
        errDes = "解析错误";
        return;
    }
    const size_t colon = error.find(':');
    if (colon == std::string::npos) {
        OpenPlatformLog("错误消息格式不符");
        errCode = -3;
        errDes = "解析错误";
        return;
    }
    // Example: error "40308:too fast" gives code "40308", so -8, with errDes "too fast". An empty
    // error, or one without a colon, is -3.
    const std::string code = error.substr(0, colon);
    if (code == "40025" || code == "40091" || code == "40093") errCode = -7;
    else if (code == "40308") errCode = -8;
    else if (code == "40303") errCode = -11;
    else errCode = -1;
    errDes = error.substr(colon + 1);
}

void OpenMB_Sina::CreateFollowWithScreenName(const std::optional<std::string>& name) {
    // Operation 15 reports -3 without a name and -9 before authorisation. The body is signed
    // against createFollowUrl, the same URL the request is sent to, which the signature requires.
    if (!name) return notifyObserver(15, -3, "参数错误");
    if (!authorized()) return notifyObserver(15, -9, "未登录");
    ReleaseConnectionAndRequest();
    pf::HttpRequest request(urlFor("createFollowUrl"));
    request.setMethod("POST");
    request.setBody(signedFormBody("createFollowUrl", {{"screen_name", OpenPlatformUtils::stringUrlEncoded(*name)}}));
    startRequest(std::move(request), 15);
}

void OpenMB_Sina::isFollowExistWithUid(const std::optional<std::string>& uid) {
    if (!uid) return notifyObserver(16, -3, "参数错误");
    if (!authorized()) return notifyObserver(16, -9, "未登录");
    ReleaseConnectionAndRequest();
    pf::HttpRequest request(urlFor("isFollowExistUrl"));
    request.setMethod("POST");
    request.setBody(signedFormBody("isFollowExistUrl",
                                   {{"user_a", OpenPlatformUtils::stringUrlEncoded(accountInfo_->uid.value_or(""))},
                                    {"user_b", OpenPlatformUtils::stringUrlEncoded(*uid)}}));
    startRequest(std::move(request), 16);
}

bool OpenMB_Sina::OnCreateFollowRet(const std::string& reply) {
    pf::Value json = parse(reply);
    // Following succeeded only when the reply is a dictionary that has "name".
    return json.isDictionary() && json.asDictionary()->has("name");
}

// Only a friends value whose text is "1" means the follow exists.
bool OpenMB_Sina::OnIsFollowExistRet(const std::string& reply) { return parse(reply)["friends"].stringValue() == "1"; }
