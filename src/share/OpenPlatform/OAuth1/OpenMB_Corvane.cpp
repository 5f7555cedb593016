/*
 * The service's OAuth 1.0a binding, which has no verifier step. It also parses the profile and
 * maps error replies. A picture post first uploads the picture alone, then posts the held text
 * with the picture's address: PostContent keeps the text in holdContent_, and OnPostPicContentRet
 * takes and clears it once the upload answers.
 */
#include "share/OpenPlatform/OAuth1/OpenMB_Corvane.h"

#include "pf/foundation/FileManager.h"
#include "share/OpenPlatform/OpenPlatformLog.h"
#include "share/OpenPlatform/OpenPlatformUtils.h"
#include "share/OpenPlatform/ShareConfiguration.h"

void OpenMB_Corvane::initializeURL() {
    fillEndpoints(ShareConfiguration::baseUrl("CorvaneApiBase", "https://api.corvane.k5community.example"),
                  {"/oauth/request_token", "/oauth/authenticate", "/oauth/access_token",
                   "/account/verify_credentials.json", "/statuses/update.json", "/statuses/upload.json"});
}

std::string OpenMB_Corvane::getAuthorizeUrl(const std::string& requestToken, const std::string& callbackUrl) {
    // The mobile flag is appended after the base URL's query, which already begins with
    // "?oauth_token".
    return OpenPlatform_OAuth1::getAuthorizeUrl(requestToken, callbackUrl) + "&client_type=mobile";
}

// Every callback counts as parsed with no verifier, so the access-token exchange runs without one.
std::optional<std::string> OpenMB_Corvane::parseVerifier(const std::string&, bool& isSuccess) {
    isSuccess = true;
    return std::nullopt;
}

// Fields missing from the reply leave earlier values in place. A nick name kept from an earlier
// reply therefore still counts as success.
bool OpenMB_Corvane::OnUserInfoRet(const std::string& reply) {
    pf::Value json = parse(reply);
    if (!json["name"].isNull()) accountInfo_->nickName = json["name"].stringValue();
    if (!json["screen_name"].isNull())
        accountInfo_->userUrl = ShareConfiguration::baseUrl("CorvaneSite", "https://corvane.k5community.example") +
                                "/" + json["screen_name"].stringValue();
    accountInfo_->imageUrl = json["profile_image_url"].stringValue();
    return accountInfo_->nickName.has_value();
}

pf::Data OpenMB_Corvane::packagePostBodyData(const std::string& text) {
    return signedFormBody("postContentUrl", {{"status", OpenPlatformUtils::stringUrlEncoded(text)}});
}

void OpenMB_Corvane::PostContent(const std::optional<std::string>& text, const std::optional<pf::Data>& picData) {
    OpenPlatformLog("<<<<<<<<<<<<<<<PostContent WithPic platform = %s content = %s", platformName_.c_str(),
                    text ? text->c_str() : "(null)");
    // Operation 14 reports -3 when the text or the picture is missing, and -9 before
    // authorisation, without touching the current connection.
    if (!text || !picData) return notifyObserver(14, -3, "参数错误");
    if (!authorized()) return notifyObserver(14, -9, "未登录");
    ReleaseConnectionAndRequest();
    packPostPicRequest(*picData, *text);
    startPreparedRequest(14);
    holdContent_ = *text;
}

void OpenMB_Corvane::PostContentWithPic(const std::optional<std::string>& text,
                                        const std::optional<std::string>& picPath) {
    OpenPlatformLog("<<<<<<<<<<<<<<<PostContentWithPic platform = %s", platformName_.c_str());
    // Only pictures the application wrote into its share folder are read.
    if (!picPath || !OpenPlatformUtils::isInsideShareFolder(*picPath)) return notifyObserver(14, -3, "参数错误");
    PostContent(text, pf::FileManager::readFile(*picPath));
}

void OpenMB_Corvane::packPostPicRequest(const pf::Data& jpeg, const std::string&) {
    // There are no form fields, so the signature covers only the OAuth values, which travel in the
    // Authorization header.
    prepareRequestWithUrl(urlFor("postContentWithPicUrl"), {}, jpeg, true);
}

bool OpenMB_Corvane::OnPostPicContentRet(const std::string& reply) {
    std::string text;
    if (holdContent_) {
        text = *holdContent_;
    } else {
        OpenPlatformLog("_holdContent 为nil");
    }
    holdContent_.reset();
    pf::Value json = parse(reply);
    // The reply's image address joins the text on a new line. Without it the held text is posted
    // alone, and the result is true either way.
    if (json["upload_image_url"].isString()) text += "\r\n" + json["upload_image_url"].stringValue();
    OpenPlatformBase::PostContent(text);
    return true;
}

void OpenMB_Corvane::checkResponse(const std::string& reply, int32_t statusCode, int32_t& errCode,
                                   std::string& errDes) {
    OpenPlatformBase::checkResponse(reply, statusCode, errCode, errDes);
    // Status 200 keeps the base class's verdict. Any other status starts as -1, and a reply that
    // is not a dictionary becomes -3. Example: a 403 with message_code 40306 gives -12.
    if (statusCode == 200) return;
    errCode = -1;
    pf::Value json = parse(reply);
    if (!json.isDictionary()) {
        OpenPlatformLog("未知的返回结果");
        errCode = -3;
        errDes = "其他错误";
        return;
    }
    if (statusCode == 400 || statusCode == 403) {
        OpenPlatformLog("%s", json["error"].stringValue().c_str());
        const int64_t code = json["message_code"].longLongValue();
        errCode = code == 40324 ? -7 : code == 40306 ? -12 : -1;
        errDes = "操作错误";
    } else if (statusCode == 401) {
        errCode = json["error_code"].longLongValue() == 401 ? -6 : -1;
    }
}
