/*
 * Serves fixed answers for the SNS services "tencent", "mojian" and "evernote". handle picks the
 * service, and each service method matches the path. Accepted posts and uploads are appended to
 * posts_ under mutex_, and posts() returns a snapshot of them. Tokens and verifiers are fixed
 * strings that later calls check. For "evernote", evernoteCallback_ is shared between calls, so
 * the request-token call with oauth_callback must come before /OAuth.action.
 */
#include "portal/SnsPeers.h"

#include <ctime>

#include "pf/foundation/Json.h"
#include "pf/foundation/Text.h"

namespace portal {

namespace {

// Every JSON answer is HTTP 200. Refusals signal failure through fields in the body.
SnsPeers::Answer json(const pf::Value& value) { return {200, pf::Json::write(value)}; }

// Percent-encodes for a query value. Echoed state and tokens or URLs containing ':' and '/' would
// otherwise break the redirect or form text.
std::string encoded(const std::string& s) {
    return pf::text::percentEncode(s, pf::text::AllowedCharacters::urlQueryValue());
}

}  // namespace

SnsPeers::Answer SnsPeers::handle(const std::string& service, const std::string& path, const pf::Dictionary& params,
                                  size_t pictureBytes, const std::string& origin) {
    if (service == "tencent") return tencent(path, params, pictureBytes, origin);
    if (service == "mojian") return mojian(path, params, pictureBytes, origin);
    if (service == "evernote") return evernote(path, params, origin);
    // Unknown service: the default Answer, which is 404 with an empty JSON body.
    return {};
}

// Returns a copy taken under the lock, so a test can read while requests keep appending.
std::vector<SnsPost> SnsPeers::posts() const {
    std::lock_guard lock(mutex_);
    return posts_;
}

SnsPeers::Answer SnsPeers::tencent(const std::string& path, const pf::Dictionary& params, size_t pictureBytes,
                                   const std::string& origin) {
    // The redirect carries the token in the fragment after '#', not in a query. "state" is echoed
    // back percent-encoded. A missing redirect_uri answers 400 and sends no redirect.
    if (path == "/cgi-bin/oauth2/authorize") {
        const std::string callback = params["redirect_uri"].stringValue();
        if (callback.empty()) return {400, "{}"};
        Answer a{302, ""};
        a.location = callback + "#access_token=tencent-token-1&expires_in=604800&refresh_token=tencent-refresh" +
                     "&openid=TENCENTOPENID1&openkey=K1&state=" + encoded(params["state"].stringValue());
        return a;
    }
    if (path == "/api/user/info") {
        // A missing token is refused with errcode 36 inside an HTTP 200 body.
        if (params["access_token"].stringValue().empty())
            return json(pf::Dictionary{{"errcode", 36}, {"msg", "no token"}});
        return json(pf::Dictionary{{"errcode", 0},
                                   {"data", pf::Dictionary{{"nick", "腾讯卡友"},
                                                           {"openid", "TENCENTOPENID1"},
                                                           {"name", "k5friend"},
                                                           {"head", origin + "/static/avatars/a2"}}}});
    }
    if (path == "/api/t/add" || path == "/api/t/add_pic") {
        if (params["access_token"].stringValue().empty())
            return json(pf::Dictionary{{"errcode", 36}, {"msg", "no token"}});
        // The repeated-post check runs before recording, so a refused post never appears in
        // posts().
        if (params["content"].stringValue().find("#重复#") != std::string::npos)
            return json(pf::Dictionary{{"errcode", 13}, {"msg", "repeated"}});
        {
            std::lock_guard lock(mutex_);
            posts_.push_back({"tencent", path, params, pictureBytes});
        }
        return json(pf::Dictionary{{"errcode", 0}, {"msg", "ok"}, {"data", pf::Dictionary{{"id", "1"}}}});
    }
    return {};
}

void SnsPeers::record(const std::string& service, const std::string& path, const pf::Dictionary& params, size_t bytes) {
    std::lock_guard lock(mutex_);
    posts_.push_back({service, path, params, bytes});
}

SnsPeers::Answer SnsPeers::mojian(const std::string& path, const pf::Dictionary& params, size_t fileBytes,
                                  const std::string& origin) {
    // OAuth 1 token replies are form-encoded text, so they override the JSON content type.
    auto form = [](const std::string& body) { return Answer{200, body, "text/plain; charset=utf-8"}; };
    if (path == "/oauth/request_token")
        return form(
            "oauth_token=mojian-request&oauth_token_secret=mojian-request-secret&oauth_callback_confirmed=true");
    if (path == "/oauth/authorize") {
        const std::string callback = params["oauth_callback"].stringValue();
        if (callback.empty()) return {400, "{}"};
        Answer a{302, ""};
        a.location = callback + (callback.find('?') == std::string::npos ? "?" : "&") +
                     "oauth_token=mojian-request&oauth_verifier=mojian-verifier";
        return a;
    }
    if (path == "/oauth/access_token") return form("oauth_token=mojian-token&oauth_token_secret=mojian-secret");
    // Current server time in whole seconds since the epoch.
    if (path == "/oauth/time") return json(pf::Dictionary{{"oauth_timestamp", int64_t(std::time(nullptr))}});
    if (path == "/yws/open/user/get.json")
        return json(pf::Dictionary{{"user", "墨笺卡友"}, {"default_notebook", "/nb/1"}});
    if (path == "/yws/open/notebook/all.json")
        return json(pf::Array{pf::Dictionary{{"path", "/nb/1"}, {"name", "我的笔记本"}}});
    if (path == "/yws/open/notebook/list.json") return json(pf::Array{pf::Value("/nb/1/note-1")});
    if (path == "/yws/open/resource/upload.json") {
        // An empty file part is refused with HTTP 500 and error 207, and nothing is recorded.
        if (fileBytes == 0) return {500, pf::Json::write(pf::Dictionary{{"error", 207}})};
        record("mojian", path, params, fileBytes);
        return json(pf::Dictionary{{"url", origin + "/static/avatars/a1"}});
    }
    if (path == "/yws/open/note/create.json") {
        // Empty note content is refused with HTTP 500 and error 225, and nothing is recorded.
        if (params["content"].stringValue().empty()) return {500, pf::Json::write(pf::Dictionary{{"error", 225}})};
        record("mojian", path, params, fileBytes);
        return json(pf::Dictionary{{"path", "/nb/1/note-1"}});
    }
    return {};
}

SnsPeers::Answer SnsPeers::evernote(const std::string& path, const pf::Dictionary& params, const std::string& origin) {
    const std::string host = origin.substr(origin.find("://") + 3) + "/sns/evernote";
    if (path == "/oauth") {
        auto form = [](const std::string& body) { return Answer{200, body, "text/plain; charset=utf-8"}; };
        // One path serves both token steps. The presence of oauth_callback selects the
        // request-token step, which stores the callback for /OAuth.action. Without it, the call is
        // the access-token step.
        if (params.has("oauth_callback")) {
            std::lock_guard lock(mutex_);
            evernoteCallback_ = params["oauth_callback"].stringValue();
            return form("oauth_token=evernote-request&oauth_token_secret=&oauth_callback_confirmed=true");
        }
        // The access token is given only for the exact verifier that /OAuth.action put into its
        // redirect.
        if (params["oauth_verifier"].stringValue() != "evernote-verifier") return {401, "oauth_problem=verifier"};
        // The note store and web API URLs point back at this service over https, under the host
        // computed above.
        return form("oauth_token=" + encoded("S=s1:U=2a:evernote-token") + "&oauth_token_secret=&edam_shard=s1" +
                    "&edam_userId=42&edam_noteStoreUrl=" + encoded("https://" + host + "/edam/note/s1") +
                    "&edam_webApiUrlPrefix=" + encoded("https://" + host + "/shard/s1/"));
    }
    // Needs a callback stored by an earlier request-token call. It is copied under the lock
    // because another request may replace it.
    if (path == "/OAuth.action") {
        std::string callback;
        {
            std::lock_guard lock(mutex_);
            callback = evernoteCallback_;
        }
        if (callback.empty() || params["oauth_token"].stringValue() != "evernote-request") return {400, "{}"};
        Answer a{302, ""};
        // Always joins with "?", so a callback that already has a query gets a second "?".
        a.location = callback + "?oauth_token=evernote-request&oauth_verifier=evernote-verifier";
        return a;
    }
    // Both store calls accept only the exact token issued by the access-token step. Any other
    // token gets 401 with errorCode 9.
    const bool tokenOk = params["authenticationToken"].stringValue() == "S=s1:U=2a:evernote-token";
    auto refused = [] {
        return Answer{401, pf::Json::write(pf::Dictionary{{"errorCode", 9}, {"message", "AUTH_EXPIRED"}})};
    };
    // Store calls are matched on both the path and the "method" parameter. Any other combination
    // falls through to 404.
    if (path == "/edam/user" && params["method"].stringValue() == "getUser") {
        if (!tokenOk) return refused();
        return json(pf::Dictionary{{"username", "k5cardfan"}, {"id", 42}});
    }
    if (path == "/edam/note/s1" && params["method"].stringValue() == "createNote") {
        if (!tokenOk) return refused();
        // The token is checked first, then the content must contain an "<en-note" element, or the
        // call gets 400 with errorCode 5.
        if (params["content"].stringValue().find("<en-note") == std::string::npos)
            return {400, pf::Json::write(pf::Dictionary{{"errorCode", 5}, {"message", "ENML_VALIDATION"}})};
        // A created note has no file part, so it is recorded with 0 bytes.
        record("evernote", path, params, 0);
        return json(pf::Dictionary{{"guid", "note-1"}});
    }
    return {};
}

}  // namespace portal
