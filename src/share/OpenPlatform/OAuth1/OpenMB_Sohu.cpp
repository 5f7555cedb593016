/*
 * Sohu Weibo's OAuth 1.0a binding: endpoints, profile parsing, text and picture post bodies, and
 * the mapping of its error replies onto the platform's codes.
 */
#include "share/OpenPlatform/OAuth1/OpenMB_Sohu.h"

#include <cstdio>

#include "share/OpenPlatform/OpenPlatformLog.h"
#include "share/OpenPlatform/OpenPlatformUtils.h"
#include "share/OpenPlatform/ShareConfiguration.h"

void OpenMB_Sohu::initializeURL() {
    fillEndpoints(ShareConfiguration::baseUrl("SohuApiBase", "https://api.t.sohu.com"),
                  {"/oauth/request_token", "/oauth/authorize", "/oauth/access_token",
                   "/account/verify_credentials.json", "/statuses/update.json", "/statuses/upload.json"});
}

bool OpenMB_Sohu::OnUserInfoRet(const std::string& reply) {
    pf::Value json = parse(reply);
    const auto& name = json["screen_name"];
    // A missing screen_name keeps any earlier nick name, which still counts as success.
    if (!name.isNull()) accountInfo_->nickName = name.stringValue();
    accountInfo_->userUrl =
        ShareConfiguration::baseUrl("SohuSite", "https://t.sohu.com") + "/u/" + json["id"].stringValue();
    accountInfo_->imageUrl = json["profile_image_url"].stringValue();
    return accountInfo_->nickName.has_value();
}

pf::Data OpenMB_Sohu::packagePostBodyData(const std::string& text) {
    return signedFormBody("postContentUrl", {{"status", OpenPlatformUtils::stringUrlEncoded(text)}});
}

void OpenMB_Sohu::packagePostPicRequest(pf::HttpRequest&, const pf::Data& jpeg, const std::string& text) {
    // The text is encoded here, and prepareRequestWithUrl encodes it again for the signature only.
    prepareRequestWithUrl(urlFor("postContentWithPicUrl"), {{"status", OpenPlatformUtils::stringUrlEncoded(text)}},
                          jpeg, false);
}

void OpenMB_Sohu::checkResponse(const std::string& reply, int32_t statusCode, int32_t& errCode, std::string& errDes) {
    OpenPlatformBase::checkResponse(reply, statusCode, errCode, errDes);
    // Any status other than 200 is -5. A 200 reply without a code field keeps the base class's
    // result.
    if (statusCode != 200) {
        errCode = -5;
        errDes = "操作错误";
        return;
    }
    pf::Value json = parse(reply);
    if (!json.isDictionary() || !json.asDictionary()->has("code")) return;
    // The service's error text is logged before the code is mapped. Example: code 400 gives -7 and
    // 489 gives -100; an unknown code is also printed to standard output.
    OpenPlatformLog("%s", json["error"].stringValue().c_str());
    const int64_t code = json["code"].longLongValue();
    if (code == 400) {
        errCode = -7;
        errDes = "操作错误";
    } else if (code == 489) {
        errCode = -100;
        errDes = "其他错误";
    } else {
        // A code the service does not document is a failure, not a success.
        std::printf("-----caution!!!\nsohu返回未知错误:%lld,%s\n", static_cast<long long>(code),
                    json["error"].stringValue().c_str());
        errCode = -1;
        errDes = "其他错误";
    }
}
