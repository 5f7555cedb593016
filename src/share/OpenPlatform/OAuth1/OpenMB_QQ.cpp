/*
 * Tencent Weibo's OAuth 1.0a endpoints, profile parsing, and text and picture post bodies. It also
 * maps the service's ret and errcode fields onto the platform's error codes.
 */
#include "share/OpenPlatform/OAuth1/OpenMB_QQ.h"

#include "share/OpenPlatform/OpenPlatformUtils.h"
#include "share/OpenPlatform/ShareConfiguration.h"

void OpenMB_QQ::initializeURL() {
    fillEndpoints(ShareConfiguration::baseUrl("TencentOAuth1ApiBase", "https://open.t.qq.com"),
                  {"/cgi-bin/request_token", "/cgi-bin/authorize", "/cgi-bin/access_token",
                   "/api/user/info?format=json", "/api/t/add", "/api/t/add_pic"});
}

bool OpenMB_QQ::OnUserInfoRet(const std::string& reply) {
    pf::Value json = parse(reply);
    const auto& data = json["data"];
    // A reply without a data dictionary fails outright. With no nick, the user page ends in a bare
    // "/".
    if (!data.isDictionary()) return false;
    if (!data["nick"].isNull()) accountInfo_->nickName = data["nick"].stringValue();
    accountInfo_->userUrl =
        ShareConfiguration::baseUrl("TencentSite", "https://t.qq.com") + "/" + accountInfo_->nickName.value_or("");
    accountInfo_->imageUrl = data["Head"].stringValue();
    return accountInfo_->nickName.has_value();
}

pf::Data OpenMB_QQ::packagePostBodyData(const std::string& text) {
    return signedFormBody(
        "postContentUrl",
        {{"format", "json"}, {"content", OpenPlatformUtils::stringUrlEncoded(text)}, {"clientip", "127.0.0.1"}});
}

void OpenMB_QQ::packagePostPicRequest(pf::HttpRequest&, const pf::Data& jpeg, const std::string& text) {
    // The text goes in unencoded; prepareRequestWithUrl encodes a copy only for the signature.
    prepareRequestWithUrl(urlFor("postContentWithPicUrl"),
                          {{"content", text}, {"format", "json"}, {"clientip", "127.0.0.1"}}, jpeg, false);
}

void OpenMB_QQ::checkResponse(const std::string& reply, int32_t statusCode, int32_t& errCode, std::string& errDes) {
    OpenPlatformBase::checkResponse(reply, statusCode, errCode, errDes);
    // Any status other than 200 is -5, before the body is read.
    if (statusCode != 200) {
        errCode = -5;
        errDes = "参数错误";
        return;
    }
    pf::Value json = parse(reply);
    // Example: ret 2 with errcode 10 gives -8. Ret 0 resets to 0 whatever error the base class
    // set.
    switch (json["ret"].longLongValue()) {
        case 0: errCode = 0; return;
        case 1:
            errCode = -5;
            errDes = "参数错误";
            return;
        case 2:
            switch (json["errcode"].longLongValue()) {
                case 13:
                    errCode = -7;
                    errDes = "不能重复发表相同微博";
                    return;
                case 10:
                    errCode = -8;
                    errDes = "微博发表频率过快";
                    return;
                case 4:
                case 9:
                    errCode = -12;
                    errDes = "内容不合法";
                    return;
                // An unlisted errcode under ret 2 is -1 with an empty description.
                default:
                    errCode = -1;
                    errDes.clear();
                    return;
            }
        case 3:
            errCode = -6;
            errDes = "认证失败";
            return;
        case 4:
            errCode = -1;
            errDes = "服务器内部错误";
            return;
        default:
            // An answer without a known "ret" did not post anything.
            errCode = -1;
            errDes = "其他错误";
            return;
    }
}
