/*
 * Runs a note service over OAuth 1. The base class does the token exchange with the endpoints set
 * in initializeURL, and this class adds clock correction, notebook lookup and posting with an
 * optional picture. postNote stores the note in note_. When a picture is attached it uploads
 * first, and OnUploadRet reposts with the picture's address. A timestamp refusal fetches the
 * service's time, and OnCustomProc reposts the held note. bPostNoteHold_ and bGetNoteListHold_
 * mark work waiting for the notebook list, and authClockSynced_ and noteClockSynced_ allow one
 * clock correction per login and per note. Replies are told apart by the operation number each
 * request starts with.
 */
#include "share/OpenPlatform/Mojian/OpenNote_Mojian.h"

#include "pf/foundation/Json.h"
#include "share/OpenPlatform/OpenPlatformLog.h"
#include "share/OpenPlatform/OpenPlatformUtils.h"
#include "share/OpenPlatform/ShareConfiguration.h"

namespace {

// Counts posts only for the log line.
int32_t gMojianPostCounter = 0;

// Configurable base address, with the shown default.
std::string base() { return ShareConfiguration::baseUrl("MojianApiBase", "https://note.mojian.cn"); }

// The uploaded address goes into an attribute of the note: it must not end the attribute.
std::string attributeEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            // x"y becomes x&quot;y, so the value cannot end the src attribute early.
            case '"': out += "&quot;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

// Used when reposting, so an empty title or source is passed as absent rather than as an empty
// string.
std::optional<std::string> nonEmpty(const std::string& s) { return s.empty() ? std::nullopt : std::optional(s); }

}  // namespace

void OpenNote_Mojian::initializeURL() {
    const std::string host = base();
    auto& urls = platformURLDict();
    // Every endpoint hangs off the configured base address, so changing the base moves them all.
    urls.set("requestTokenUrl", host + "/oauth/request_token");
    urls.set("authorizeUrl", host + "/oauth/authorize");
    urls.set("accessTokenUrl", host + "/oauth/access_token");
    urls.set("userInfoUrl", host + "/yws/open/user/get.json");
    urls.set("postContentUrl", host + "/yws/open/note/create.json");
    urls.set("upload", host + "/yws/open/resource/upload.json");
    urls.set("getContentListUrl", host + "/yws/open/notebook/list.json");
    urls.set("getContent", host + "/yws/open/note/get.json");
}

void OpenNote_Mojian::authLogin() {
    // Reset so that each login attempt may correct the clock once.
    authClockSynced_ = false;
    OpenPlatform_OAuth1::authLogin();
}

void OpenNote_Mojian::onOAuthError(OAuth&, int errorCode, const std::string& errorDes) {
    OpenPlatformLog("OAuth error:%s", errorDes.c_str());
    // Error -1 is reported as a network failure.
    if (errorCode == -1) return notifyObserver(1, -10, "网络错误");
    // The first -3 in a login fetches the service's time, after which OnCustomProc asks for the
    // request token again; a second -3 is reported as an OAuth error with its code.
    if (errorCode == -3 && !authClockSynced_) {
        authClockSynced_ = true;
        return getServerTimeStamp(kClockSyncDuringAuthorisation);
    }
    notifyObserver(1, errorCode, "OAuth Error");
}

std::string OpenNote_Mojian::getAuthorizeUrl(const std::string& requestToken, const std::string& callback) {
    // Asks for the mobile form of the authorize page.
    return OpenPlatform_OAuth1::getAuthorizeUrl(requestToken, callback) + "&display=mobile";
}

bool OpenNote_Mojian::OnUserInfoRet(const std::string& reply) {
    auto json = pf::Json::parse(reply);
    // Fixed fallback nickname, used when the reply has no non-empty user.
    std::string nick = "墨笺云笔记";
    if (json && json->isDictionary()) {
        const auto& user = (*json)["user"];
        if (user.isString() && !user.stringValue().empty()) nick = user.stringValue();
        const auto& notebook = (*json)["default_notebook"];
        // The default notebook path is kept for GetList(2).
        if (notebook.isString()) defaultNotebookPath_ = notebook.stringValue();
    }
    accountInfo_->nickName = nick;
    accountInfo_->userUrl = std::string();
    accountInfo_->imageUrl = std::string();
    // Returns true even for an unreadable reply, which leaves the fallback nickname.
    return true;
}

void OpenNote_Mojian::PostContent(const std::optional<std::string>& content, const std::optional<std::string>& title,
                                  const std::optional<pf::Data>& fileData, const std::optional<std::string>& source) {
    // A post from the caller is fresh, so it resets the per-note clock correction.
    postNote(content, title, fileData, source, true);
}

void OpenNote_Mojian::postNote(const std::optional<std::string>& content, const std::optional<std::string>& title,
                               const std::optional<pf::Data>& fileData, const std::optional<std::string>& source,
                               bool fresh) {
    OpenPlatformLog("<<<<<<<<<<<<<<<the %d PostContentWithPic platform = %s", ++gMojianPostCounter,
                    platformName_.c_str());
    // Only a fresh post may correct the clock again; reposts keep the flag, so a second refusal
    // ends as a failure.
    if (fresh) noteClockSynced_ = false;
    // The note is stored before the content check, so that a held upload or a clock correction can
    // post it again.
    note_ = pf::make<OPF_Note>();
    note_->content = content.value_or("");
    note_->title = title.value_or("");
    note_->source = source.value_or("");
    if (fileData) note_->attachFileData = *fileData;
    // Empty or absent content is reported as error -3 for operation 14, even when a picture is
    // attached.
    if (!content || content->empty()) return notifyObserver(14, -3, "参数错误");
    if (fileData && !fileData->empty()) {
        bPostNoteHold_ = true;
        // With a picture, the upload runs first and OnUploadRet reposts the note; UploadAttachment
        // does its own authorization check.
        return UploadAttachment(fileData);
    }
    if (!authorized()) return notifyObserver(14, -9, "未登录");
    ReleaseConnectionAndRequest();
    // The fields end at the first one without a value.
    pf::Dictionary fields;
    for (const auto& [name, value] : {std::pair<const char*, const std::string*>{"content", &note_->content},
                                      {"title", &note_->title},
                                      {"source", &note_->source}}) {
        // Fields stop at the first empty one: content "x", title "" and source "s" send only
        // content.
        if (value->empty()) break;
        fields.set(name, *value);
    }
    prepareRequestWithUrl(urlFor("postContentUrl"), fields, std::nullopt, true);
    // The reply is handled as operation 13.
    startPreparedRequest(13);
}

void OpenNote_Mojian::resendHeldNote() {
    if (!note_) return;
    // A copy of the pointer, because postNote replaces note_.
    auto held = note_;
    // Reposts without the file, so the upload is not repeated.
    postNote(held->content, nonEmpty(held->title), std::nullopt, nonEmpty(held->source), false);
}

void OpenNote_Mojian::UploadAttachment(const std::optional<pf::Data>& bytes) {
    // Upload failures are reported as operation 18.
    if (!bytes || bytes->empty()) return notifyObserver(18, -3, "参数错误");
    if (!authorized()) return notifyObserver(18, -9, "未登录");
    ReleaseConnectionAndRequest();
    // The upload is a multipart request carrying the bytes and no other fields.
    prepareRequestWithUrl(urlFor("upload"), pf::Dictionary(), bytes, true);
    startPreparedRequest(18);
}

void OpenNote_Mojian::prepareRequestWithUrl(const std::string& url, const pf::Dictionary& params,
                                            const std::optional<pf::Data>& fileData, bool) {
    pf::Dictionary signing;
    // Only the OAuth parameters are signed; the multipart fields are not part of the signature.
    oAuth_->accessCompleteParametersWithMethod("POST", url, signing);
    auto request = MyUrlConnection::createMojianMultiPartRequestWithUrl(url, params, fileData);
    request.setHeader("Authorization", OAuth::generateOAuthHeader(signing));
    // Kept for startPreparedRequest, which sends it.
    urlRequest_ = std::move(request);
}

void OpenNote_Mojian::GetList(int32_t kind) {
    if (!authorized()) return notifyObserver(17, -9, "未登录");
    if (kind != 1 && kind != 2) return notifyObserver(17, -3, "参数错误");
    // Listing notes needs the default notebook. Without it, the notebook list is fetched first,
    // and OnListRet calls GetList(2) with the first notebook's path.
    if (kind == 2 && defaultNotebookPath_.empty()) {
        bGetNoteListHold_ = true;
        kind = 1;
    }
    std::string url = kind == 1 ? base() + "/yws/open/notebook/all.json" : urlFor("getContentListUrl");
    pf::Dictionary form;
    if (kind == 2) form.set("notebook", defaultNotebookPath_);  // encoded once, by the parameter string
    pf::Dictionary signing;
    // As with uploads and posts, only the OAuth parameters are signed, not the form field.
    oAuth_->accessCompleteParametersWithMethod("POST", url, signing);
    ReleaseConnectionAndRequest();
    pf::HttpRequest request(url);
    request.setMethod("POST");
    request.setHeader("Authorization", OAuth::generateOAuthHeader(signing));
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setBody(pf::Data::fromString(OpenPlatformUtils::genParametersString(form).value_or("")));
    // The reply is handled as operation 17.
    startRequest(std::move(request), 17);
}

bool OpenNote_Mojian::OnListRet(const std::string& reply) {
    auto json = pf::Json::parse(reply).value_or(pf::Value());
    const pf::Array* list = json.asArray();
    // An empty or non-array reply is reported as error -1 for operation 17.
    if (!list || list->empty()) {
        notifyObserver(17, -1, "返回结果解析错误");
        return false;
    }
    // A list that nothing waits for is logged and ignored.
    if (!bPostNoteHold_ && !bGetNoteListHold_) {
        OpenPlatformLog("notebook list for operation %d with nothing waiting", int(replyOperation_));
        return false;
    }
    // The first notebook's path becomes the default.
    const auto& path = json[0]["path"];
    if (!path.isString() || path.stringValue().empty()) {
        notifyObserver(17, -1, "参数错误");
        return false;
    }
    defaultNotebookPath_ = path.stringValue();
    // A held post goes before a held list; when both wait, only the post resumes here.
    if (bPostNoteHold_) {
        bPostNoteHold_ = false;
        resendHeldNote();
    } else if (bGetNoteListHold_) {
        bGetNoteListHold_ = false;
        GetList(2);
    }
    return true;
}

bool OpenNote_Mojian::OnUploadRet(const std::string& reply) {
    auto json = pf::Json::parse(reply).value_or(pf::Value());
    const auto& url = json["url"];
    // A reply without a url makes the upload fail with false.
    if (!url.isString() || url.stringValue().empty()) return false;
    uploadFileRetUri_ = url.stringValue();
    // A picture uploaded without a held note only has its address stored.
    if (!bPostNoteHold_ || !note_) return true;
    bPostNoteHold_ = false;
    auto held = note_;
    // The picture goes before the content: address u gives <img src="u"alt="1.jpg" /><br />
    // followed by the note's text.
    std::string content =
        "<img src=\"" + attributeEscaped(uploadFileRetUri_) + "\"alt=\"1.jpg\" /><br />" + held->content;
    postNote(content, nonEmpty(held->title), std::nullopt, nonEmpty(held->source), false);
    return true;
}

void OpenNote_Mojian::checkResponse(const std::string& reply, int32_t statusCode, int32_t& errCode,
                                    std::string& errDes) {
    // Only status 500 is mapped further; other statuses keep the base class's result.
    OpenPlatform_OAuth1::checkResponse(reply, statusCode, errCode, errDes);
    if (statusCode != 500) return;
    auto json = pf::Json::parse(reply).value_or(pf::Value());
    // The error may come as a number or a string; anything else counts as 0.
    const int64_t error = json["error"].isNumber() || json["error"].isString() ? json["error"].longLongValue() : 0;
    if (error == 0) {
        errCode = -1, errDes = "返回结果解析错误";
    } else if (error == 225) {
        errCode = -3, errDes = "参数错误";
        // 225 clears the default notebook, so the next note listing fetches the notebook list
        // again.
        defaultNotebookPath_.clear();
    } else if (error == 1004) {
        // Only the first 1004 for a held note's post (operation 13) corrects the clock; it gives
        // -50 while OnCustomProc reposts.
        if (!noteClockSynced_ && note_ && replyOperation_ == 13) {
            noteClockSynced_ = true;
            errCode = -50, errDes = "时间戳错误";
            getServerTimeStamp(kClockSyncDuringNote);
        } else {
            // Refused again with the service's own clock: a failure, not another round.
            errCode = -1, errDes = "时间戳错误";
        }
    } else if (error >= 1001 && error <= 1999) {
        // E.g. 1050 gives -4 and 250 gives -5; 225 and 1004 are caught above.
        errCode = -4, errDes = "OAuth Error";
    } else if (error >= 201 && error <= 399) {
        errCode = -5, errDes = "操作错误";
    } else {
        errCode = -1, errDes = "其他错误";
    }
}

void OpenNote_Mojian::getServerTimeStamp(int32_t operation) {
    ReleaseConnectionAndRequest();
    // The operation number tells OnCustomProc which work to resume.
    pf::HttpRequest request(base() + "/oauth/time");
    request.setCachePolicy(pf::HttpCachePolicy::ReloadIgnoringLocalCacheData);
    startRequest(std::move(request), operation);
}

bool OpenNote_Mojian::OnCustomProc(MyUrlConnection& connection) {
    const int32_t operation = connection.flag;
    // Only the two clock-sync operations are handled here; any other returns true with no action.
    if (operation != kClockSyncDuringAuthorisation && operation != kClockSyncDuringNote) return true;
    auto json = pf::Json::parse(std::string(connection.responseData.view())).value_or(pf::Value());
    const auto& stamp = json["oauth_timestamp"];
    // Without the service's time the clock is left alone: a zero would set it to 1970.
    if (!stamp.isNumber() && !(stamp.isString() && !stamp.stringValue().empty())) {
        notifyObserver(operation == kClockSyncDuringAuthorisation ? 1 : 13, -1, "返回结果解析错误");
        return true;
    }
    // The service's time is passed, as whole seconds, to the OAuth object's clock adjustment.
    oAuth_->adjustTimeStamp(double(stamp.longLongValue()));
    // A clock sync during login asks for the request token again; one during a post reposts the
    // held note.
    if (operation == kClockSyncDuringAuthorisation) oAuth_->asyncRequestRequestTokenWithCallbackUrl(callbackUrl());
    else resendHeldNote();
    return true;
}

std::string OpenNote_Mojian::prepareAuthedUrlWithUrl(const std::string& url) {
    OAuth& o = *oAuth_;
    // Each address gets a fresh nonce and timestamp.
    o.fillNonceTimeAndStamp();
    // The parameters are in alphabetical order, as an OAuth 1 signature base requires; their
    // values are not encoded here.
    std::string address = url + "?oauth_consumer_key=" + o.oauth_consumer_key + "&oauth_nonce=" + o.oauth_nonce +
                          "&oauth_signature_method=" + o.oauth_signature_method +
                          "&oauth_timestamp=" + o.oauth_timestamp + "&oauth_token=" + o.oauth_token +
                          "&oauth_version=" + o.oauth_version;
    o.fillSignature(address);
    // Only the signature is URL-encoded before it is appended.
    return address + "&oauth_signature=" + OpenPlatformUtils::stringUrlEncoded(o.oauth_signature);
}
