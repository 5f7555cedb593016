/*
 * Builds the requests and reads the JSON replies of one microblog platform on top of the OAuth 2.0
 * base. Endpoint addresses come from configuration, with built-in defaults, and the authorisation
 * page asks for the token directly. Replies either fill the shared account record or go to the
 * observer. A picture post takes two requests: PostContent keeps the text in holdContent_, the
 * upload sends only the picture, and OnPostPicContentRet posts the kept text with the uploaded
 * picture's address appended. checkResponse turns the HTTP status and the reply's error fields
 * into the error codes the base reports.
 */
#include "share/OpenPlatform/OAuth2/OpenMB_ZV2.h"

#include <algorithm>

#include "pf/foundation/Json.h"
#include "share/OpenPlatform/OPF_User.h"
#include "share/OpenPlatform/OpenPlatformLog.h"
#include "share/OpenPlatform/OpenPlatformUtils.h"
#include "share/OpenPlatform/ShareConfiguration.h"

namespace {
// Only a JSON object counts. A parse failure, an array or a scalar all give nullopt, so callers
// can index the result freely.
std::optional<pf::Value> jsonObject(const std::string& reply) {
    auto v = pf::Json::parse(reply);
    if (!v || !v->isDictionary()) return std::nullopt;
    return v;
}
}  // namespace

std::string OpenMB_ZV2::userPage(const std::string& key) {
    return ShareConfiguration::baseUrl("ZVMicroblogSite", kDefaultSite) + "/" + key;
}

void OpenMB_ZV2::initializeURL() {
    std::string api = ShareConfiguration::baseUrl("ZVMicroblogApiBase", kDefaultApiBase);
    platformURLDict().set("authorizeUrl", api + "/oauth2/authorize");
    platformURLDict().set("accessTokenUrl", api + "/oauth/access_token");
    platformURLDict().set("userInfoUrl", api + "/account/verify_credentials.json");
    platformURLDict().set("postContentUrl", api + "/statuses/update.json");
    platformURLDict().set("postContentWithPicUrl", api + "/statuses/upload.json");
    platformURLDict().set("getFollowsUrl", api + "/statuses/friends.json");
}

std::string OpenMB_ZV2::getAuthorizeUrl() {
    // A platform with no configured item gives an empty client id and callback here instead of
    // failing.
    auto item = getPlatformItem(platform_).value_or(agentItemInfo{});
    return urlFor("authorizeUrl") + "?client_id=" + item.consumerKey +
           "&response_type=token&display=mobile&redirect_uri=" + OpenPlatformUtils::stringUrlEncoded(item.callbackUrl) +
           "&format=json";
}

bool OpenMB_ZV2::OnUserInfoRet(const std::string& reply) {
    auto json = jsonObject(reply);
    // On a reply that is not an object, uid, nickname and picture are cleared and the call fails;
    // userUrl keeps its earlier value.
    if (!json) {
        accountInfo_->uid.reset();
        accountInfo_->nickName.reset();
        accountInfo_->imageUrl.reset();
        return false;
    }
    const pf::Value& v = *json;
    if (!v["id"].isNull()) accountInfo_->uid = v["id"].stringValue();
    if (!v["name"].isNull()) accountInfo_->nickName = v["name"].stringValue();
    // The own user page is built from screen_name, e.g. "alice" gives the configured site plus
    // "/alice".
    if (!v["screen_name"].isNull()) accountInfo_->userUrl = userPage(v["screen_name"].stringValue());
    if (!v["profile_image_url"].isNull()) accountInfo_->imageUrl = v["profile_image_url"].stringValue();
    // Success needs a non-empty nickname; the other fields may stay unset.
    return accountInfo_->nickName && !accountInfo_->nickName->empty();
}

pf::Data OpenMB_ZV2::packagePostBodyData(const std::string& text) {
    pf::Dictionary fields{{"status", text}, {"access_token", accountInfo_->accessToken.value_or("")}};
    // If the parameters cannot be encoded, the body is empty rather than an error.
    return pf::Data::fromString(OpenPlatformUtils::genParametersString(fields).value_or(""));
}

// The status text is not sent with the upload; OnPostPicContentRet posts it once the upload's
// reply arrives.
void OpenMB_ZV2::packagePostPicRequest(pf::HttpRequest& request, const pf::Data& jpeg, const std::string&) {
    request = MyUrlConnection::createMultiPartRequestWithUrl(
        urlFor("postContentWithPicUrl"), pf::Dictionary{{"access_token", accountInfo_->accessToken.value_or("")}},
        jpeg);
}

void OpenMB_ZV2::PostContent(const std::optional<std::string>& text, const std::optional<pf::Data>& picData) {
    OpenPlatformBase::PostContent(text, picData);
    // The text is kept, after the base call, only for an authorised post that has both text and
    // picture, so that OnPostPicContentRet can find it.
    if (text && picData && authorized()) holdContent_ = *text;
}

bool OpenMB_ZV2::OnPostPicContentRet(const std::string& reply) {
    std::string text;
    if (holdContent_) text = *holdContent_;
    else OpenPlatformLog("_holdContent 为nil");
    // The kept text is cleared before posting, so a later upload reply cannot reuse it; with no
    // kept text the post carries only the picture address.
    holdContent_.reset();
    if (auto json = jsonObject(reply); json && (*json)["upload_image_url"].isString())
        text += "\r\n" + (*json)["upload_image_url"].stringValue();
    OpenPlatformBase::PostContent(std::optional<std::string>(text));
    return true;
}

void OpenMB_ZV2::GetFriendList(uint32_t count, uint32_t page) {
    if (!authorized()) return notifyObserver(19, -9, "未登录");
    ReleaseConnectionAndRequest();
    // Page numbers become a 1-based cursor with at most 30 per page: count 20, page 3 gives 20*2+1
    // = 41; count 50, page 2 gives 30*1+1 = 31.
    uint32_t cursor = std::min<uint32_t>(count, 30) * (page - 1) + 1;
    pf::HttpRequest request(urlFor("getFollowsUrl") + "?access_token=" + accountInfo_->accessToken.value_or("") +
                            "&uid=" + accountInfo_->uid.value_or("") + "&cursor=" + std::to_string(cursor));
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    startRequest(std::move(request), 19);
}

bool OpenMB_ZV2::OnFriendListRet(const std::string& reply) {
    // A reply that does not parse becomes a null value, which yields no users and hasNext false,
    // and is still reported as success.
    auto json = pf::Json::parse(reply).value_or(pf::Value());
    bool hasNext = json["next_cursor"].intValue() > 0;
    pf::Array users;
    if (const pf::Array* list = json["users"].asArray()) {
        for (const auto& u : *list) {
            auto user = pf::make<OPF_User>();
            user->uid = u["id"].stringValue();
            user->nickname = u["name"].stringValue();
            user->atName = u["name"].stringValue();
            // Friends' pages are built from the id, while the own profile page uses screen_name.
            user->profileUrl = userPage(u["id"].stringValue());
            user->headImageUrl = u["profile_image_url"].stringValue();
            users.push_back(pf::Value(pf::Ref<pf::Object>(user)));
        }
    }
    pf::Dictionary result{{"hasNext", hasNext}, {"array", users}};
    // The observer is held weakly; if it is gone the list is dropped, but the reply still counts
    // as handled.
    if (auto observer = observer_.lock()) observer->onOPSuccess(*this, 19, pf::Value(result));
    return true;
}

void OpenMB_ZV2::checkResponse(const std::string& reply, int32_t statusCode, int32_t& errCode, std::string& errDes) {
    // The base fills errCode and errDes first. A 200 keeps that result untouched; the branches
    // below override it for other statuses.
    OpenPlatformBase::checkResponse(reply, statusCode, errCode, errDes);
    if (statusCode == 200) return;
    auto json = jsonObject(reply);
    // Any status other than 200 with a body that is not a JSON object becomes -3.
    if (!json) {
        OpenPlatformLog("未知的返回结果");
        errCode = -3;
        errDes = "其他错误";
        return;
    }
    const pf::Value& v = *json;
    if (statusCode == 400 || statusCode == 403) {
        OpenPlatformLog("%s", v["error"].stringValue().c_str());
        // For 400 and 403, the reply's message_code picks the code and text; any code not listed
        // falls back to -1.
        switch (v["message_code"].intValue()) {
            case 40324:
                errCode = -7;
                errDes = "操作错误";
                break;
            case 40306:
                errCode = -12;
                errDes = "操作错误";
                break;
            case 40320:
                errCode = -12;
                errDes = "微博长度超过限制";
                break;
            default:
                errCode = -1;
                errDes = "操作错误";
                break;
        }
    } else if (statusCode == 401) {
        // A 401 becomes -6 only when the body's error_code is also 401. In this branch and the
        // next, errDes keeps what the base set.
        errCode = v["error_code"].intValue() == 401 ? -6 : -1;
    } else {
        errCode = -1;
    }
}
