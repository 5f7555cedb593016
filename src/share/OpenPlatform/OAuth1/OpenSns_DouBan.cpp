/*
 * Builds Douban's endpoint table from two configurable hosts and handles the replies of the OAuth
 * 1.0 exchange and of posting. The access-token reply supplies the user id, which
 * getGetUserInfoUrl appends to the people address before GetUserInfo runs; OnUserInfoRet then
 * takes the nickname. Posting goes through PostContent, which has makePostRequest build a signed
 * Atom entry, and both picture overloads end there with the text alone.
 */
#include "share/OpenPlatform/OAuth1/OpenSns_DouBan.h"

#include "pf/foundation/Json.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "share/OpenPlatform/OpenPlatformLog.h"
#include "share/OpenPlatform/ShareConfiguration.h"

namespace {

// Escapes the three characters that matter in XML element content, so the text can sit inside
// <content>. For example "a<b & c" becomes "a&lt;b &amp; c". Quotes are left alone because the
// text never lands in an attribute.
std::string escapeCharacterData(const std::string& text) {
    std::string out;
    // The input size is only a lower bound; each escaped character adds three or four bytes.
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

// Counts posts across every Douban object in the process; it is read only by the log line in
// PostContent.
int gDoubanPostCounter = 0;

}  // namespace

void OpenSns_DouBan::initializeURL() {
    const std::string web = ShareConfiguration::baseUrl("DoubanWebBase", "https://www.douban.com");
    const std::string api = ShareConfiguration::baseUrl("DoubanApiBase", "https://api.douban.com");
    platformURLDict().set("requestTokenUrl", web + "/service/auth/request_token");
    platformURLDict().set("authorizeUrl", web + "/service/auth/authorize");
    platformURLDict().set("accessTokenUrl", web + "/service/auth/access_token");
    platformURLDict().set("userInfoUrl", api + "/people/");
    platformURLDict().set("postContentUrl", api + "/miniblog/saying?alt=json");
}

void OpenSns_DouBan::OnAccessTokenRet(const std::string& reply) {
    // Records version 1 for this platform in the account store.
    if (auto store = OpenDataManager::instance(OpenPlatformFactory::getUid())) store->updateOAuthVersion(platform_, 1);
    const std::string key = "douban_user_id=";
    // Takes the value after "douban_user_id=" up to the next '&' or the end of the reply. For
    // example "oauth_token=t&douban_user_id=123&oauth_token_secret=s" gives "123".
    if (auto at = reply.find(key); at != std::string::npos) {
        const size_t start = at + key.size();
        userId_ = reply.substr(
            start, reply.find('&', start) == std::string::npos ? std::string::npos : reply.find('&', start) - start);
    } else {
        // userId_ keeps its earlier value, so the profile address then ends in whatever id was
        // there before.
        OpenPlatformLog("豆瓣的令牌回应没有用户id");
    }
    authStatus_ = 3;
    GetUserInfo();
}

// Reports success with no verifier, whatever the callback address holds.
std::optional<std::string> OpenSns_DouBan::parseVerifier(const std::string&, bool& isSuccess) {
    isSuccess = true;
    return std::nullopt;
}

std::string OpenSns_DouBan::getGetUserInfoUrl() {
    std::string base = urlFor("userInfoUrl");
    // Drops any query from the configured address before the id is appended, so "…/people/" with
    // id "123" gives "…/people/123?alt=json".
    base = base.substr(0, base.find('?'));
    return base + userId_ + "?alt=json";
}

bool OpenSns_DouBan::OnUserInfoRet(const std::string& reply) {
    // An unparsable reply becomes an empty value; the nickname is then left unchanged and true is
    // still returned.
    auto json = pf::Json::parse(reply).value_or(pf::Value());
    const auto& title = json["title"]["$t"];
    if (!title.isNull()) accountInfo_->nickName = title.stringValue();
    return true;
}

void OpenSns_DouBan::PostContent(const std::optional<std::string>& text) {
    OpenPlatformLog("<<<<<<<<<<<<<<<the %d PostContent or WithPic platform = %s", ++gDoubanPostCounter,
                    platformName_.c_str());
    // The missing-text check comes before the login check, so an absent text reports -3 even when
    // not logged in.
    if (!text) return notifyObserver(13, -3, "参数错误");
    if (!authorized()) return notifyObserver(13, -9, "未登录");
    ReleaseConnectionAndRequest();
    pf::HttpRequest request;
    // A signing failure is reported the same way as not being logged in.
    if (!oAuth_ || !makePostRequest(request, *oAuth_, *text)) return notifyObserver(13, -9, "未登录");
    startRequest(std::move(request), 13);
}

void OpenSns_DouBan::PostContent(const std::optional<std::string>& text, const std::optional<pf::Data>&) {
    PostContentWithPic(text, std::nullopt);
}

void OpenSns_DouBan::PostContentWithPic(const std::optional<std::string>& text, const std::optional<std::string>&) {
    PostContent(text);
}

bool OpenSns_DouBan::makePostRequest(pf::HttpRequest& request, OAuth& oauth, const std::string& content) {
    const std::string url = urlFor("postContentUrl");
    pf::Dictionary params;
    if (!oauth.accessCompleteParametersWithMethod("POST", url, params)) return false;
    std::string header = "OAuth realm=\"\"";
    // Appends each signed parameter as key="value" in the dictionary's order. For example
    // {oauth_token: t} gives: OAuth realm="", oauth_token="t".
    for (const auto& [key, value] : params) header += ", " + key + "=\"" + value.stringValue() + "\"";
    const std::string body =
        "<?xml version='1.0' encoding='UTF-8'?><entry xmlns:ns0=\"http://www.w3.org/2005/Atom\" xmlns:db=\"" +
        ShareConfiguration::value("DoubanNamespace", "http://www.douban.com/xmlns/") + "\"><content>" +
        escapeCharacterData(content) + "</content></entry>";
    request = pf::HttpRequest(url);
    request.setMethod("POST");
    request.setHeader("Authorization", header);
    request.setHeader("Content-Type", "application/atom+xml;charset=utf-8");
    request.setBody(pf::Data::fromString(body));
    return true;
}
