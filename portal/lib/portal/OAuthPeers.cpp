/*
 * Serves OAuth endpoints in the shape of four SNS platforms on the portal's own HTTP server,
 * answering from the sns_accounts table of the portal store. install registers every route. Each
 * authorize route builds an allow address and a deny address from the request's redirect_uri and
 * state, then hands them to authorizePage, which renders a page with the two links. The token, me
 * and profile routes look the account up by its access_token parameter through accountWithToken,
 * so a client that followed the allow link can finish the login. For kSinaWeibo the allow link
 * carries the code "code-<uid>", which the access_token route trades for the token.
 */
#include "portal/OAuthPeers.h"

#include <cctype>
#include <cstdlib>

#include <httplib.h>

#include "pf/foundation/Json.h"

namespace portal {

namespace {

// Replaces &, <, > and " with entities so the redirect addresses can sit inside the double-quoted
// href attributes. Each input character is handled once, so an existing "&amp;" is escaped again
// rather than left alone.
std::string escapeHtml(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Percent-encodes every byte outside letters, digits and - _ . ~ as two uppercase hex digits. For
// example, "a b" becomes "a%20b" and the byte 0xE6 becomes "%E6". Iterating as unsigned char keeps
// bytes above 0x7F non-negative for isalnum and the shift.
std::string encode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += char(c);
        else out += '%', out += hex[c >> 4], out += hex[c & 15];
    }
    return out;
}

// Writes the value as the JSON body with the UTF-8 JSON content type; every JSON-answering route
// below goes through here.
void json(httplib::Response& res, const pf::Value& v) {
    res.set_content(pf::Json::write(v), "application/json; charset=utf-8");
}

// An authorize page: the redirect address must be https; "授权" and "拒绝" lead back to it.
void authorizePage(const httplib::Request& req, httplib::Response& res, const std::string& platform,
                   const std::string& allow, const std::string& deny) {
    std::string redirect = req.get_param_value("redirect_uri");
    if (redirect.rfind("https://", 0) != 0) {
        res.status = 400;
        res.set_content("redirect_uri must be https", "text/plain; charset=utf-8");
        return;
    }
    // allow and deny are escaped for their href attributes. platform is inserted as given, and
    // install only ever passes string literals for it.
    res.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + platform +
                        "授权</title></head><body><h1>" + platform + "</h1><p>K5社区 请求使用你的帐号登录</p>" +
                        "<a id=\"allow\" href=\"" + escapeHtml(allow) + "\">授权</a> <a id=\"deny\" href=\"" +
                        escapeHtml(deny) + "\">拒绝</a></body></html>",
                    "text/html; charset=utf-8");
}

}  // namespace

// Reads the sns_accounts row with the lowest rowid for the type. Every authorize route and the
// Sina code exchange therefore act as the first seeded account of that platform, whoever is
// asking.
OAuthPeers::Account OAuthPeers::firstAccount(int type) {
    auto row = store_.db().queryOne("SELECT * FROM sns_accounts WHERE type=? ORDER BY rowid LIMIT 1", {type});
    return {row["uid"].stringValue(), row["access_token"].stringValue(), row["foreign_nickname"].stringValue()};
}

OAuthPeers::Account OAuthPeers::accountWithToken(int type, const std::string& token) {
    // An empty token returns an all-empty Account before any query runs, so a request without
    // access_token can never match a row. Callers treat an empty uid as no match.
    if (token.empty()) return {};
    auto row = store_.db().queryOne("SELECT * FROM sns_accounts WHERE type=? AND access_token=?", {type, token});
    return {row["uid"].stringValue(), row["access_token"].stringValue(), row["foreign_nickname"].stringValue()};
}

// origin is called inside each handler at request time rather than read once here, so avatar
// addresses follow whatever origin() answers at that moment.
void OAuthPeers::install(httplib::Server& server, std::function<std::string()> origin) {
    // Implicit grants: the token comes back in the redirect's fragment.
    auto implicitGrant = [this](int type, const char* platform, bool withOpenId) {
        return [this, type, platform, withOpenId](const httplib::Request& req, httplib::Response& res) {
            std::string redirect = req.get_param_value("redirect_uri"), state = req.get_param_value("state");
            Account a = firstAccount(type);
            std::string allow = redirect + "#access_token=" + encode(a.token) +
                                "&expires_in=" + std::to_string(kTokenLifetime) +
                                (withOpenId ? "&openid=" + encode(a.uid) : "") + "&state=" + encode(state);
            // The deny address uses a query string, not a fragment, and carries
            // error=access_denied.
            std::string deny = redirect + "?error=access_denied&state=" + encode(state);
            authorizePage(req, res, platform, allow, deny);
        };
    };
    server.Get("/oauth2.0/authorize", implicitGrant(kQQ, "QQ", false));
    server.Get("/cgi-bin/oauth2/authorize", implicitGrant(kTencentWeibo, "腾讯微博", true));
    server.Get("/oauth/authorize", implicitGrant(kRenren, "人人网", false));
    // kSinaWeibo uses the code flow instead of a fragment token: allow carries code=code-<uid>,
    // and deny adds error_code 21330 and an encoded description.
    server.Get("/2/oauth2/authorize", [this](const httplib::Request& req, httplib::Response& res) {
        std::string redirect = req.get_param_value("redirect_uri"), state = req.get_param_value("state");
        Account a = firstAccount(kSinaWeibo);
        authorizePage(req, res, "新浪微博", redirect + "?code=" + encode("code-" + a.uid) + "&state=" + encode(state),
                      redirect + "?error=access_denied&error_code=21330&error_description=" + encode("user denied") +
                          "&state=" + encode(state));
    });

    server.Post("/2/oauth2/access_token", [this](const httplib::Request& req, httplib::Response& res) {
        std::string code = req.get_param_value("code");
        Account a = firstAccount(kSinaWeibo);
        pf::Value answer;
        // The grant succeeds only when code equals "code-" plus the first kSinaWeibo uid, some
        // client_secret is present (its value is never compared) and grant_type is
        // authorization_code. Anything else answers invalid_grant with error_code 21325.
        if (code.empty() || code != "code-" + a.uid || req.get_param_value("client_secret").empty() ||
            req.get_param_value("grant_type") != "authorization_code") {
            answer.set("error", "invalid_grant");
            answer.set("error_code", 21325);
        } else {
            answer.set("access_token", a.token);
            answer.set("uid", a.uid);
            answer.set("expires_in", kTokenLifetime);
        }
        json(res, answer);
    });
    server.Get("/2/users/show.json", [this, origin](const httplib::Request& req, httplib::Response& res) {
        Account a = accountWithToken(kSinaWeibo, req.get_param_value("access_token"));
        pf::Value answer;
        // The token must belong to a kSinaWeibo account, and the uid parameter must be that same
        // account's uid. On a mismatch the answer holds only error_code 21332.
        if (a.uid.empty() || a.uid != req.get_param_value("uid")) {
            answer.set("error_code", 21332);
        } else {
            answer.set("screen_name", a.nickname);
            answer.set("profile_image_url", origin() + "/static/avatars/a3.png");
            answer.set("description", "爱玩卡牌的微博用户");
            answer.set("url", "");
        }
        json(res, answer);
    });

    // Answers plain-text key=value pairs rather than JSON: either the token owner's uid as openid,
    // or error=100016 when the token matches no kQQ account.
    server.Get("/moc2/me", [this](const httplib::Request& req, httplib::Response& res) {
        Account a = accountWithToken(kQQ, req.get_param_value("access_token"));
        res.set_content(a.uid.empty() ? "error=100016" : "client_id=k5&openid=" + encode(a.uid),
                        "text/plain; charset=utf-8");
    });
    server.Get("/user/get_simple_userinfo", [this, origin](const httplib::Request& req, httplib::Response& res) {
        Account a = accountWithToken(kQQ, req.get_param_value("access_token"));
        pf::Value answer;
        // The token and the openid must name the same kQQ account. ret 0 marks success and 1002 a
        // failure.
        if (a.uid.empty() || a.uid != req.get_param_value("openid")) {
            answer.set("ret", 1002);
        } else {
            answer.set("ret", 0);
            answer.set("nickname", a.nickname);
            answer.set("figureurl_qq_2", origin() + "/static/avatars/a3.png");
        }
        json(res, answer);
    });

    server.Get("/api/user/info", [this, origin](const httplib::Request& req, httplib::Response& res) {
        Account a = accountWithToken(kTencentWeibo, req.get_param_value("access_token"));
        pf::Value answer;
        // errcode 0 with a nested data object on success, or 37 when token and openid differ. head
        // is the avatar folder address, with no file name.
        if (a.uid.empty() || a.uid != req.get_param_value("openid")) {
            answer.set("errcode", 37);
        } else {
            pf::Value data;
            data.set("nick", a.nickname);
            data.set("head", origin() + "/static/avatars/");
            data.set("introduction", "腾讯微博的老朋友");
            data.set("homepage", "");
            answer.set("errcode", 0);
            answer.set("data", data);
        }
        json(res, answer);
    });

    server.Get("/v2/user/login/get", [this, origin](const httplib::Request& req, httplib::Response& res) {
        Account a = accountWithToken(kRenren, req.get_param_value("access_token"));
        pf::Value answer;
        // Only the token is checked here; on failure the answer is an error object carrying an
        // expired-token code.
        if (a.uid.empty()) {
            pf::Value error;
            error.set("code", "invalid_authorization.EXPIRED-TOKEN");
            answer.set("error", error);
        } else {
            pf::Value response;
            // strtoll parses the uid's leading decimal digits: "12ab" gives 12, and a uid with no
            // leading digits gives 0.
            response.set("id", int64_t(std::strtoll(a.uid.c_str(), nullptr, 10)));
            response.set("name", a.nickname);
            pf::Array avatars;
            // Three avatar entries point at the same image, each differing only in its size query
            // parameter.
            for (const char* size : {"TINY", "HEAD", "LARGE"}) {
                pf::Value entry;
                entry.set("size", size);
                entry.set("url", origin() + "/static/avatars/a3.png?size=" + std::string(size));
                avatars.push_back(entry);
            }
            response.set("avatar", pf::Value(avatars));
            answer.set("response", response);
        }
        json(res, answer);
    });
}

}  // namespace portal
