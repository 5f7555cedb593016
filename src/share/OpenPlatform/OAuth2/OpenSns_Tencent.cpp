/*
 * Drives the QQ Connect flow: the access token from the redirect leads to an open id request,
 * flagged kOpenIdOperation and routed back through OnCustomProc, whose reply sets the uid and
 * starts the profile request. A share whose picture is bytes or a local file holds its six texts,
 * uploads the picture as operation 18, and OnUploadRet then posts the held share with the returned
 * large address. checkResponse turns the reply's ret code into the shared error codes, with
 * separate rules for operations 18 and 12.
 */
#include "share/OpenPlatform/OAuth2/OpenSns_Tencent.h"

#include "pf/foundation/FileManager.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/Text.h"
#include "share/OpenPlatform/OpenPlatformLog.h"
#include "share/OpenPlatform/OpenPlatformUtils.h"
#include "share/OpenPlatform/ShareConfiguration.h"

namespace {
std::string apiBase() { return ShareConfiguration::baseUrl("QQConnectApiBase", OpenSns_Tencent::kDefaultApiBase); }

// The JSON inside "callback( ... );", or the whole text without the wrapper.
std::string unwrapped(const std::string& text) {
    size_t at = text.find("callback(");
    if (at == std::string::npos) return text;
    // 9 is the length of "callback("; when no closing ");" follows, the rest of the text is taken.
    size_t start = at + 9;
    size_t end = text.find(");", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

pf::Value parse(const std::string& text) { return pf::Json::parse(text).value_or(pf::Value()); }

// A text within n UTF-16 units is returned unchanged; a longer one is cut by substringTo at n, so
// a 40-unit comment keeps 35.
std::string prefix(const std::string& s, int64_t n) {
    return pf::text::utf16Length(s) > n ? pf::text::substringTo(s, n) : s;
}
}  // namespace

void OpenSns_Tencent::initializeURL() {
    std::string api = apiBase();
    platformURLDict().set("authorizeUrl", api + "/oauth2.0/authorize");
    platformURLDict().set("accessTokenUrl", api + "/oauth2.0/token");
    platformURLDict().set("userInfoUrl", api + "/user/get_user_info");
    platformURLDict().set("postContentUrl", api + "/share/add_share");
    platformURLDict().set("upload", api + "/photo/upload_pic");
}

std::string OpenSns_Tencent::getAuthorizeUrl() {
    // With no configured item the URL is still built, with an empty client id and redirect
    // address.
    auto item = getPlatformItem(platform_).value_or(agentItemInfo{});
    return urlFor("authorizeUrl") + "?status_version=v2.0&response_type=token&type=user_agent" +
           "&scope=get_user_info,add_share,add_topic,add_one_blog,list_album,upload_pic,list_photo,add_album,"
           "check_page_fans" +
           "&client_id=" + item.consumerKey + "&redirect_uri=" + item.callbackUrl + "&display=mobile";
}

void OpenSns_Tencent::OnAccessTokenRet(const std::string& text) {
    recordOAuthVersion2();
    auto token = OpenPlatformUtils::getFieldValue(text, "access_token");
    // A reply without access_token reports operation 1 as a parameter error and leaves authStatus_
    // unchanged.
    if (!token) return notifyObserver(1, -3, "参数错误");
    // The raw token is kept when percent-decoding fails.
    accountInfo_->accessToken = pf::text::percentDecode(*token).value_or(*token);
    GetOpenId();
    // GetOpenId has only started its request here; the uid arrives later, in OnOpenIdRet.
    authStatus_ = 3;
}

void OpenSns_Tencent::GetOpenId() {
    ReleaseConnectionAndRequest();
    pf::HttpRequest request(apiBase() + "/oauth2.0/me?access_token=" + accountInfo_->accessToken.value_or(""));
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    startRequest(std::move(request), kOpenIdOperation);
}

bool OpenSns_Tencent::OnCustomProc(MyUrlConnection& connection) {
    if (connection.flag != kOpenIdOperation) return false;
    return OnOpenIdRet(std::string(connection.responseData.view()));
}

bool OpenSns_Tencent::OnOpenIdRet(const std::string& text) {
    pf::Value json = parse(unwrapped(text));
    // A missing openid is stored as the text "(null)", so uid is set after every open id reply.
    accountInfo_->uid = json["openid"].isNull() ? "(null)" : json["openid"].stringValue();
    accountInfo_->tokenSecret = std::string();
    GetUserInfo();
    return false;
}

std::string OpenSns_Tencent::getGetUserInfoUrl() { return urlFor("userInfoUrl") + "?" + openIdQuery(); }

bool OpenSns_Tencent::OnUserInfoRet(const std::string& reply) {
    pf::Value json = parse(reply);
    accountInfo_->nickName = json["nickname"].isNull() ? std::nullopt : Text(json["nickname"].stringValue());
    accountInfo_->imageUrl = json["figureurl"].isNull() ? std::nullopt : Text(json["figureurl"].stringValue());
    // Succeeds only with a non-empty nickname and a figure address.
    return accountInfo_->nickName && !accountInfo_->nickName->empty() && accountInfo_->imageUrl;
}

void OpenSns_Tencent::hold(const Text& title, const Text& tUrl, const Text& site, const Text& sUrl, const Text& comment,
                           const Text& summary) {
    holdTitle_ = title;
    holdTUrl_ = tUrl;
    holdSite_ = site;
    holdSUrl_ = sUrl;
    holdComment_ = comment;
    holdSummary_ = summary;
    // OnUploadRet checks this flag to post the held share once the upload replies.
    bPostContentHold_ = true;
}

void OpenSns_Tencent::PostShareTitle(const Text& title, const Text& tUrl, const Text& site, const Text& sUrl,
                                     const Text& comment, const Text& summary,
                                     const std::optional<pf::Data>& imageData) {
    // Holding comes first so the upload reply can resume the share; absent imageData uploads an
    // empty picture body.
    hold(title, tUrl, site, sUrl, comment, summary);
    UploadPic(imageData);
}

void OpenSns_Tencent::PostShareTitle(const Text& title, const Text& tUrl, const Text& site, const Text& sUrl,
                                     const Text& comment, const Text& summary, const Text& imageUri) {
    // An image that has no "http" in it is read as a local file, allowed only inside the share
    // folder; its bytes take the hold-and-upload path and the share resumes in OnUploadRet with
    // largeUrl_.
    if (imageUri && !pf::text::contains(*imageUri, "http")) {
        if (!OpenPlatformUtils::isInsideShareFolder(*imageUri)) return notifyObserver(14, -3, "参数错误");
        hold(title, tUrl, site, sUrl, comment, summary);
        return UploadPic(pf::FileManager::readFile(*imageUri));
    }
    // Title, both addresses and site are required; comment and summary are optional and cut to 35
    // and 75 units.
    if (!title || !tUrl || !site || !sUrl) return notifyObserver(14, -3, "参数错误");
    if (!authorized()) return notifyObserver(13, -9, "未登录");
    ReleaseConnectionAndRequest();
    pf::Dictionary fields = openIdFields();
    fields.set("format", "json");
    fields.set("title", *title);
    fields.set("url", *tUrl);
    fields.set("site", *site);
    fields.set("fromurl", *sUrl);
    if (comment) fields.set("comment", prefix(*comment, 35));
    if (summary) fields.set("summary", prefix(*summary, 75));
    if (imageUri) fields.set("images", *imageUri);
    pf::HttpRequest request(urlFor("postContentUrl"));
    request.setMethod("POST");
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setBody(pf::Data::fromString(OpenPlatformUtils::genParametersString(fields).value_or("")));
    startRequest(std::move(request), 13);
}

void OpenSns_Tencent::UploadPic(const std::optional<pf::Data>& imageData) {
    if (!authorized()) return notifyObserver(18, -9, "未登录");
    packageUploadPicRequest(imageData.value_or(pf::Data()));
    // The request that packageUploadPicRequest just stored in urlRequest_ is copied out to start
    // it.
    auto request = *urlRequest_;
    startRequest(std::move(request), 18);
}

void OpenSns_Tencent::packageUploadPicRequest(const pf::Data& imageData) {
    ReleaseConnectionAndRequest();
    pf::Dictionary fields = openIdFields();
    fields.set("title", "me.jpg");
    fields.set("format", "json");
    std::string boundary = MyUrlConnection::GenBoundary();
    pf::Data body;
    // The text fields come first, then the picture part, then the closing boundary that ends the
    // body.
    body.append(MyUrlConnection::genFormData(fields, boundary));
    body.append("--" + boundary + "\r\n");
    body.append(
        "Content-Disposition: form-data; name=\"picture\"; filename=\"1.jpg\"\r\nContent-Type: image/x-jpg\r\n\r\n");
    body.append(imageData);
    body.append("\r\n--" + boundary + "--\r\n");
    urlRequest_ = MyUrlConnection::multiPartPost(urlFor("upload"), boundary, std::move(body));
}

bool OpenSns_Tencent::OnUploadRet(const std::string& reply) {
    pf::Value json = parse(reply);
    // Both addresses are replaced on each upload reply and become empty when the reply lacks them.
    largeUrl_ = json["large_url"].isNull() ? std::nullopt : Text(json["large_url"].stringValue());
    smallUrl_ = json["small_url"].isNull() ? std::nullopt : Text(json["small_url"].stringValue());
    if (bPostContentHold_) {
        // The flag is cleared before reposting so the repost cannot hold again; with no large_url
        // the repost has no image and goes straight to the field checks.
        bPostContentHold_ = false;
        PostShareTitle(holdTitle_, holdTUrl_, holdSite_, holdSUrl_, holdComment_, holdSummary_, largeUrl_);
    }
    return true;
}

void OpenSns_Tencent::checkResponse(const std::string& reply, int32_t statusCode, int32_t& errCode,
                                    std::string& errDes) {
    // Any status other than 200 is reported as -5, whatever the body says.
    if (statusCode != 200) {
        OpenPlatformLog("tencent SNS HTTP error: %s", reply.c_str());
        errCode = -5;
        errDes = "参数错误";
        return;
    }
    pf::Value json = parse(unwrapped(reply));
    const pf::Value& ret = json["ret"];
    // For uploads, an absent or zero ret is success, -23 becomes -21 and any other value -100;
    // errDes is not touched.
    if (replyOperation_ == 18) {
        int64_t r = ret.longLongValue();
        errCode = ret.isNull() || r == 0 ? 0 : r == -23 ? -21 : -100;
        return;
    }
    // Operation 12 is always taken as success.
    if (replyOperation_ == 12) {
        errCode = 0;
        return;
    }
    errCode = 0;
    errDes.clear();
    // The open id reply carries no ret, so it, like any reply without ret, counts as success.
    if (json.has("openid") || ret.isNull()) return;
    // A ret given as an empty string means the reply could not be read.
    if (ret.isString() && ret.stringValue().empty()) {
        errCode = -1;
        errDes = "返回结果解析错误";
        return;
    }
    int64_t r = ret.longLongValue();
    if (r == 0) return;
    OpenPlatformLog("%s", json["msg"].stringValue().c_str());
    // Only -6 and -7 mean sensitive words; the server's msg is logged for every non-zero ret.
    if (r == -6 || r == -7) {
        errCode = -12;
        errDes = "包含敏感词汇";
    } else if (r == -23) {
        errCode = -21;
        errDes = "token失效";
    } else {
        errCode = -1;
        errDes = "其他错误";
    }
}
