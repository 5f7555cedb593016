/*
 * Drives the Kaixin endpoints on top of the OAuth 2.0 base. The authorisation page returns the
 * token directly, and the profile reply fills the shared account record. Every post, with or
 * without a picture address, goes to one endpoint as query parameters of a POST. checkResponse
 * refines the base's result for 400 and 401 from the code at the start of the reply's error text.
 */
#include "share/OpenPlatform/OAuth2/OpenSns_KaiXin.h"

#include <cstdlib>

#include "pf/foundation/Json.h"
#include "share/OpenPlatform/OpenPlatformLog.h"
#include "share/OpenPlatform/OpenPlatformUtils.h"
#include "share/OpenPlatform/ShareConfiguration.h"

namespace {
// A reply that does not parse becomes a null value, so the lookups below read as empty.
pf::Value parse(const std::string& reply) { return pf::Json::parse(reply).value_or(pf::Value()); }
// Counts posts across all instances, for the log line only.
int gKaixinPostCounter = 0;
}  // namespace

void OpenSns_KaiXin::initializeURL() {
    const std::string api = ShareConfiguration::baseUrl("KaixinApiBase", "https://api.kaixin001.com");
    platformURLDict().set("authorizeUrl", api + "/oauth2/authorize");
    platformURLDict().set("userInfoUrl", api + "/users/me.json");
    platformURLDict().set("postContentUrl", api + "/records/add.json");
    // Text and picture posts share one endpoint; PostContentWithPic adds picurl when there is a
    // picture.
    platformURLDict().set("postContentWithPicUrl", api + "/records/add.json");
}

std::string OpenSns_KaiXin::getAuthorizeUrl() {
    auto item = getPlatformItem(platform_).value_or(agentItemInfo{});
    return urlFor("authorizeUrl") + "?display=touch&response_type=token&redirect_uri=" + item.callbackUrl +
           "&scope=basic+create_records&oauth_client=1&client_id=" + item.consumerKey;
}

std::string OpenSns_KaiXin::getGetUserInfoUrl() {
    return urlFor("userInfoUrl") + "?access_token=" + accountInfo_->accessToken.value_or("") +
           "&fields=name,ccity,logo50,hometown,status";
}

bool OpenSns_KaiXin::OnUserInfoRet(const std::string& reply) {
    pf::Value json = parse(reply);
    // imageUrl and the two cleared fields are set on every reply, while nickName keeps its earlier
    // value when name is null.
    accountInfo_->imageUrl = json["logo50"].stringValue();
    if (!json["name"].isNull()) accountInfo_->nickName = json["name"].stringValue();
    accountInfo_->tokenSecret = "";
    accountInfo_->userUrl = "";
    // Any nickname present, even an empty one, counts as success.
    return accountInfo_->nickName.has_value();
}

void OpenSns_KaiXin::PostContent(const std::optional<std::string>& text) { PostContentWithPic(text, std::nullopt); }

void OpenSns_KaiXin::PostContentWithPic(const std::optional<std::string>& text,
                                        const std::optional<std::string>& picUri) {
    OpenPlatformLog("<<<<<<<<<<<<<<<the %d PostContent or WithPic platform = %s", ++gKaixinPostCounter,
                    platformName_.c_str());
    // A missing text is rejected before the login check.
    if (!text) return notifyObserver(13, -3, "参数错误");
    if (!authorized()) return notifyObserver(13, -9, "未登录");
    ReleaseConnectionAndRequest();
    // All data travels in the query string; the POST has no body.
    std::string url = urlFor("postContentWithPicUrl") + "?access_token=" + accountInfo_->accessToken.value_or("") +
                      "&content=" + OpenPlatformUtils::stringUrlEncoded(*text);
    if (picUri) url += "&picurl=" + OpenPlatformUtils::stringUrlEncoded(*picUri);
    pf::HttpRequest request(url);
    request.setMethod("POST");
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    startRequest(std::move(request), 13);
}

void OpenSns_KaiXin::checkResponse(const std::string& reply, int32_t statusCode, int32_t& errCode,
                                   std::string& errDes) {
    OpenPlatformBase::checkResponse(reply, statusCode, errCode, errDes);
    // Only 400 and 401 are refined; other statuses keep the base's result.
    if (statusCode != 400 && statusCode != 401) return;
    pf::Value json = parse(reply);
    if (!json.isDictionary() || !json.has("error_code")) {
        OpenPlatformLog("%s", json["error"].stringValue().c_str());
        // A body that is not an object, or that lacks error_code, gives -100.
        errCode = -100;
        errDes = "其他错误";
        return;
    }
    const std::string error = json["error"].stringValue();
    const size_t colon = error.find(':');
    // The error text begins with a numeric code before a colon, e.g. "40034:..." gives 40034 and
    // then -8. Text without a colon gives -1 and keeps errDes from the base.
    if (colon == std::string::npos) {
        errCode = -1;
        return;
    }
    const long code = std::strtol(error.substr(0, colon).c_str(), nullptr, 10);
    if (code == 40034) {
        errCode = -8;
        errDes = "发送频率过快";
    } else if (code == 40037 || code == 4001909) {
        OpenPlatformLog("包含违禁词");
        errCode = -1;
        errDes = "包含违禁词";
    } else {
        errCode = -1;
        errDes = "其他错误";
    }
}
