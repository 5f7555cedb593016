#include "portal/SnsPeers.h"

#include "pf/foundation/Json.h"
#include "pf/foundation/Text.h"

namespace portal {

namespace {

SnsPeers::Answer json(const pf::Value& value) { return {200, pf::Json::write(value)}; }

std::string encoded(const std::string& s) {
    return pf::text::percentEncode(s, pf::text::AllowedCharacters::urlQueryValue());
}

}  // namespace

SnsPeers::Answer SnsPeers::handle(const std::string& service, const std::string& path, const pf::Dictionary& params,
                                  size_t pictureBytes, const std::string& origin) {
    if (service == "tencent") return tencent(path, params, pictureBytes, origin);
    return {};
}

std::vector<SnsPost> SnsPeers::posts() const {
    std::lock_guard lock(mutex_);
    return posts_;
}

SnsPeers::Answer SnsPeers::tencent(const std::string& path, const pf::Dictionary& params, size_t pictureBytes,
                                   const std::string& origin) {
    if (path == "/cgi-bin/oauth2/authorize") {
        const std::string callback = params["redirect_uri"].stringValue();
        if (callback.empty()) return {400, "{}"};
        Answer a{302, ""};
        a.location = callback + "#access_token=tencent-token-1&expires_in=604800&refresh_token=tencent-refresh" +
                     "&openid=TENCENTOPENID1&openkey=K1&state=" + encoded(params["state"].stringValue());
        return a;
    }
    if (path == "/api/user/info") {
        if (params["access_token"].stringValue().empty()) return json(pf::Dictionary{{"errcode", 36}, {"msg", "no token"}});
        return json(pf::Dictionary{{"errcode", 0},
                                   {"data", pf::Dictionary{{"nick", "腾讯卡友"},
                                                           {"openid", "TENCENTOPENID1"},
                                                           {"name", "k5friend"},
                                                           {"head", origin + "/static/avatars/a2"}}}});
    }
    if (path == "/api/t/add" || path == "/api/t/add_pic") {
        if (params["access_token"].stringValue().empty()) return json(pf::Dictionary{{"errcode", 36}, {"msg", "no token"}});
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

}  // namespace portal
