/*
 * Drives the Renren v2 API on top of the OAuth 2.0 base. It takes the token from the authorisation
 * page, reads the profile and the friend list from the reply's "response", and sends status posts
 * and feed posts that may carry a picture. A feed post with picture bytes takes two requests:
 * PostNewFeed keeps message, title, link and description in members and uploads the picture, then
 * OnUploadRet takes the uploaded image's address and sends the feed with it. reqFriendListCount_
 * carries the requested page size from GetFriendList to OnFriendListRet.
 */
#include "share/OpenPlatform/OAuth2/OpenSns_Renren.h"

#include "pf/foundation/Json.h"
#include "pf/foundation/Text.h"
#include "share/OpenPlatform/OPF_User.h"
#include "share/OpenPlatform/OpenPlatformUtils.h"
#include "share/OpenPlatform/ShareConfiguration.h"

namespace {
// The first `n` characters (UTF-16 units) of the text.
std::string prefix(const std::string& s, int64_t n) {
    // Counts UTF-16 units, so a 250-unit text with n 240 keeps its first 240 units; shorter text
    // is returned whole.
    return pf::text::utf16Length(s) > n ? pf::text::substringTo(s, n) : s;
}

// The first element whose "size" is `size`, else the last one; null for an empty or missing list.
pf::Value pickBySize(const pf::Value& list, const char* size) {
    const pf::Array* a = list.asArray();
    if (!a || a->size() == 0) return {};
    // Sizes are compared as strings, e.g. a list with "TINY" and "LARGE" but no "HEAD" returns the
    // LARGE entry as the last one.
    for (const auto& e : *a)
        if (e["size"].stringValue() == size) return e;
    return (*a)[a->size() - 1];
}

// "response" of the reply when it is an object with keys.
std::optional<pf::Value> responseObject(const std::string& reply) {
    auto json = pf::Json::parse(reply).value_or(pf::Value());
    const pf::Value& r = json["response"];
    // An empty object is treated like a missing one, so callers can rely on at least one key.
    if (!r.isDictionary() || r.count() == 0) return std::nullopt;
    return r;
}
}  // namespace

void OpenSns_Renren::initializeURL() {
    // Authorisation and API calls may live on different hosts, each read from its own
    // configuration key.
    std::string auth = ShareConfiguration::baseUrl("RenrenAuthBase", kDefaultAuthBase);
    std::string api = ShareConfiguration::baseUrl("RenrenApiBase", kDefaultApiBase);
    platformURLDict().set("authorizeUrl", auth + "/oauth/authorize");
    platformURLDict().set("accessTokenUrl", auth + "/oauth/token");
    platformURLDict().set("userInfoUrl", api + "/v2/user/login/get");
    platformURLDict().set("postContentUrl", api + "/v2/status/put");
    platformURLDict().set("postContentWithPicUrl", api + "/v2/feed/put");
    platformURLDict().set("getFollowsUrl", api + "/v2/user/friend/list");
    platformURLDict().set("upload", api + "/v2/photo/upload");
}

std::string OpenSns_Renren::getAuthorizeUrl() {
    auto item = getPlatformItem(platform_).value_or(agentItemInfo{});
    return urlFor("authorizeUrl") + "?client_id=" + item.consumerKey +
           "&response_type=token&redirect_uri=" + item.callbackUrl +
           "&display=touch&scope=status_update,publish_feed,read_user_request,photo_upload,read_user_photo";
}

bool OpenSns_Renren::isCallbackUrl(const std::string& url) const { return OpenPlatformBase::isCallbackUrl(url); }

bool OpenSns_Renren::OnUserInfoRet(const std::string& reply) {
    auto r = responseObject(reply);
    if (!r) return false;
    const pf::Value& v = *r;
    // name and id are cleared when absent rather than kept from before.
    accountInfo_->nickName = v["name"].isNull() ? std::nullopt : std::optional<std::string>(v["name"].stringValue());
    accountInfo_->uid = v["id"].isNull() ? std::nullopt : std::optional<std::string>(v["id"].stringValue());
    // The HEAD avatar is preferred, else the last one listed; with no avatar list, imageUrl keeps
    // its earlier value.
    pf::Value avatar = pickBySize(v["avatar"], "HEAD");
    if (!avatar.isNull()) accountInfo_->imageUrl = avatar["url"].stringValue();
    // Success needs a non-empty name.
    return accountInfo_->nickName && !accountInfo_->nickName->empty();
}

void OpenSns_Renren::PostStatus(const std::optional<std::string>& text) {
    if (!authorized()) return notifyObserver(13, -6, "auth fail");
    if (!text) return notifyObserver(13, -3, "发表个人状态为空");
    // The status is cut to 240 UTF-16 units, and the parameters go in the query string of a POST.
    pf::Dictionary p{{"access_token", accountInfo_->accessToken.value_or("")}, {"content", prefix(*text, 240)}};
    ReleaseConnectionAndRequest();
    pf::HttpRequest request(urlFor("postContentUrl") + "?" + OpenPlatformUtils::genParametersString(p).value_or(""));
    request.setMethod("POST");
    startRequest(std::move(request), 13);
}

void OpenSns_Renren::PostNewFeed(const std::optional<std::string>& message, const std::optional<std::string>& title,
                                 const std::optional<std::string>& titleUrl,
                                 const std::optional<std::string>& description,
                                 const std::optional<std::string>& picUrl) {
    if (!authorized()) return notifyObserver(13, -6, "auth fail");
    if (!message || !title || !titleUrl || !description) return notifyObserver(14, -3, "缺少参数");
    // Message and description are cut to 200 units and the title to 30; targetUrl is sent whole,
    // and imageUrl only when given.
    pf::Dictionary p{{"access_token", accountInfo_->accessToken.value_or("")},
                     {"message", prefix(*message, 200)},
                     {"title", prefix(*title, 30)},
                     {"targetUrl", *titleUrl},
                     {"description", prefix(*description, 200)}};
    if (picUrl) p.set("imageUrl", *picUrl);
    ReleaseConnectionAndRequest();
    pf::HttpRequest request(urlFor("postContentWithPicUrl") + "?" +
                            OpenPlatformUtils::genParametersString(p).value_or(""));
    request.setMethod("POST");
    startRequest(std::move(request), 14);
}

void OpenSns_Renren::PostNewFeed(const std::optional<std::string>& message, const std::optional<std::string>& title,
                                 const std::optional<std::string>& titleUrl,
                                 const std::optional<std::string>& description,
                                 const std::optional<pf::Data>& picData) {
    if (!authorized()) return notifyObserver(13, -6, "auth fail");
    if (!message || !title || !titleUrl || !description) return notifyObserver(14, -3, "缺少参数");
    // Without picture bytes the feed goes out at once, with no image.
    if (!picData) return PostNewFeed(message, title, titleUrl, description, std::optional<std::string>());
    // These members hold the feed until OnUploadRet; a second call before that reply overwrites
    // them.
    isPostContentHold_ = true;
    holdContent_ = message;
    titleUrl_ = titleUrl;
    title_ = title;
    desc_ = description;
    UploadPic(*picData);
}

void OpenSns_Renren::UploadPic(const pf::Data& picData) {
    // No extra fields are sent, and the token goes as a bearer header. The prepared request is
    // copied out of urlRequest_ and started as kind 18.
    prepareRequestWithUrl(urlFor("upload"), {}, picData, true);
    auto request = *urlRequest_;
    startRequest(std::move(request), 18);
}

bool OpenSns_Renren::OnUploadRet(const std::string& reply) {
    auto r = responseObject(reply);
    if (!r) return false;
    std::optional<std::string> picUrl;
    // The MAIN image is preferred, else the last one; with no images the feed is posted without an
    // image address.
    pf::Value image = pickBySize((*r)["images"], "MAIN");
    if (!image.isNull()) picUrl = image["url"].stringValue();
    // An upload that no PostNewFeed is waiting on is reported as not handled. The flag is cleared
    // before posting, so a repeated reply posts nothing.
    if (!isPostContentHold_) return false;
    isPostContentHold_ = false;
    PostNewFeed(holdContent_, title_, titleUrl_, desc_, picUrl);
    return true;
}

void OpenSns_Renren::GetFriendList(uint32_t count, uint32_t page) {
    if (!authorized()) return notifyObserver(19, -9, "未登录");
    // Stored for OnFriendListRet, which compares it with the number of users returned to set
    // hasNext.
    reqFriendListCount_ = count;
    pf::Dictionary p{{"access_token", accountInfo_->accessToken.value_or("")},
                     {"pageSize", std::to_string(count)},
                     {"pageNumber", std::to_string(page)}};
    // userId is sent only when the profile has supplied a uid.
    if (accountInfo_->uid) p.set("userId", *accountInfo_->uid);
    ReleaseConnectionAndRequest();
    startRequest(
        pf::HttpRequest(urlFor("getFollowsUrl") + "?" + OpenPlatformUtils::genParametersString(p).value_or("")), 19);
}

bool OpenSns_Renren::OnFriendListRet(const std::string& reply) {
    auto json = pf::Json::parse(reply).value_or(pf::Value());
    const pf::Array* list = json["response"].asArray();
    if (!list) {
        notifyObserver(19, -1, "内容无法解析");
        return false;
    }
    pf::Array users;
    for (const auto& e : *list) {
        auto user = pf::make<OPF_User>();
        // A missing id becomes the text "(null)", so every user has a uid.
        user->uid = e["id"].isNull() ? "(null)" : e["id"].stringValue();
        user->nickname = e["name"].stringValue();
        user->atName = e["name"].stringValue();
        pf::Value avatar = pickBySize(e["avatar"], "HEAD");
        if (!avatar.isNull()) user->headImageUrl = avatar["url"].stringValue();
        users.push_back(pf::Value(pf::Ref<pf::Object>(user)));
    }
    // A full page means another may follow: 20 asked and 20 returned gives true, while 7 returned
    // gives false.
    bool hasNext = users.size() >= reqFriendListCount_;
    // The count is reset, so each request's count is used once.
    reqFriendListCount_ = 0;
    if (auto observer = observer_.lock())
        observer->onOPSuccess(*this, 19, pf::Value(pf::Dictionary{{"array", users}, {"hasNext", hasNext}}));
    return true;
}

void OpenSns_Renren::checkResponse(const std::string& reply, int32_t statusCode, int32_t& errCode,
                                   std::string& errDes) {
    // The base is consulted only for replies that are not 2xx and lack a usable error object;
    // every other path starts from code 0 and an empty text.
    errCode = 0;
    errDes.clear();
    auto json = pf::Json::parse(reply);
    bool ok2xx = statusCode >= 200 && statusCode < 300;
    // A reply that is not JSON (a proxy's page, an empty body) is no success whatever its status.
    if (!json || !json->isDictionary()) {
        if (ok2xx) {
            errCode = -1;
            errDes = "其他错误";
        } else {
            OpenPlatformBase::checkResponse(reply, statusCode, errCode, errDes);
        }
        return;
    }
    // A 2xx reply with "response" is success, and errCode stays 0.
    if (json->has("response") && ok2xx) return;
    const pf::Value& error = (*json)["error"];
    // A JSON reply without an error object is success on 2xx and is left to the base otherwise.
    if (!error.isDictionary()) {
        if (!ok2xx) OpenPlatformBase::checkResponse(reply, statusCode, errCode, errDes);
        return;
    }
    // errDes starts from the platform's message. The error kind then gives -3 for the two listed
    // request errors, -6 for token or signature problems, and -1 otherwise.
    if (!error["message"].isNull()) errDes += error["message"].stringValue();
    std::string kind = error["error"].stringValue();
    if (kind == "invalid_request.MISSING_REQUIRED_PARAMETER_description" ||
        kind == "invalid_request.FEED_PARAM_TARGETURL_INVALID")
        errCode = -3;
    else if (pf::text::contains(kind, "INVALID-TOKEN") || pf::text::contains(kind, "EXPIRED-TOKEN") ||
             pf::text::contains(kind, "INVALID-SIGNATURE"))
        errCode = -6;
    else errCode = -1;
}

std::string OpenSns_Renren::calcSig(const pf::Dictionary& parameters) const {
    std::string text;
    // Joins key=value pairs in the order sortedKeys gives, using string values only and no
    // separator; if a sorts before b, {b:"2", a:"1"} yields "a=1b=2".
    for (const auto& key : OpenPlatformUtils::sortedKeys(parameters))
        if (parameters[key].isString()) text += key + "=" + parameters[key].stringValue();
    auto item = getPlatformItem(platform_);
    // The consumer secret is appended when configured, and the MD5 hex digest of the whole text is
    // returned.
    if (item && !item->consumerSecret.empty()) text += item->consumerSecret;
    return OpenPlatformUtils::md5HexDigest(text);
}
