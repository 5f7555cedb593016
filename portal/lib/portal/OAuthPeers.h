// Stand-ins for the four SNS platforms the SNS logins talk to (QQ Connect, Sina Weibo, Tencent
// Weibo, Renren), served by the portal beside its API at the origin root: authorize pages whose
// "授权" link redirects with a token (or, for Sina Weibo, a code) and the request's "state", and
// "拒绝" with an error; and the token, user-id and profile calls. They know the SNS accounts of
// the portal's seed, so a login through them reaches the portal's own SNS users. The client is
// pointed at them by its SNS host settings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "portal/PortalStore.h"

namespace httplib {
class Server;
}

namespace portal {

class OAuthPeers {
public:
    // The login types of the platforms in the portal's store.
    static constexpr int kTencentWeibo = 1, kSinaWeibo = 2, kRenren = 3, kQQ = 6;
    static constexpr int64_t kTokenLifetime = 7776000;

    explicit OAuthPeers(PortalStore& store) : store_(store) {}
    // `origin` answers the portal's own origin (for avatar addresses).
    void install(httplib::Server& server, std::function<std::string()> origin);

    // The first seeded account of a platform: uid and token ("" when none).
    struct Account {
        std::string uid, token, nickname;
    };
    Account firstAccount(int type);
    Account accountWithToken(int type, const std::string& token);

private:
    PortalStore& store_;
};

}  // namespace portal
