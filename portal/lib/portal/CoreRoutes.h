// The portal's core API calls, which the area files of Endpoints.h leave to it: a device's key,
// sign-in, registration, verification codes and logout, which start and end the session that
// every call needing one is checked against; and the unread counts, the daily points, a tool's
// detail and an info's short link.
//
//   CoreRoutes core(store, accounts, shares, options, [this] { return origin(); });
//   if (core.serve(ex)) return;                                    // a core call, answered
//   if (endpoint->needsSession && !core.authenticate(ex)) return;  // an area's call
#pragma once

#include <functional>
#include <map>
#include <string>

#include "portal/AccountService.h"
#include "portal/Portal.h"
#include "portal/PortalRequest.h"
#include "portal/ShareService.h"

namespace portal {

class CoreRoutes {
public:
    CoreRoutes(PortalStore& store, AccountService& accounts, ShareService& shares, const Options& options,
               std::function<std::string()> origin);

    // Answers the exchange when its path is a core call, after checking the session of one that
    // needs it; false for any other path, which is left unanswered.
    bool serve(Exchange& ex);
    // A session from the "K5-Authorization" re-login header, or from the session cookie with its
    // anti-CSRF header; otherwise the exchange is answered with the failure and false returned.
    bool authenticate(Exchange& ex);

private:
    using Handler = void (CoreRoutes::*)(Exchange&);
    struct Route {
        Handler handler;
        bool needsSession;
    };

    void startSession(Exchange& ex, const AccountService::Outcome& who);
    void replyUser(Exchange& ex, const AccountService::Outcome& who);
    bool openBody(Exchange& ex, AccountService::Opened& opened);

    void deviceKey(Exchange& ex);
    void login(Exchange& ex);
    void registerPassport(Exchange& ex);
    void registerPhone(Exchange& ex);
    void registerSns(Exchange& ex);
    void verifyCode(Exchange& ex);
    void validateCode(Exchange& ex);
    void updateMobilePassword(Exchange& ex);
    void logout(Exchange& ex);
    void infoShortUrl(Exchange& ex);
    void unreadInfoCount(Exchange& ex);
    void unreadMessageCount(Exchange& ex);
    void toolDetail(Exchange& ex);
    void givePoints(Exchange& ex);

    PortalStore& store_;
    AccountService& accounts_;
    ShareService& shares_;
    const Options& options_;
    std::function<std::string()> origin_;
    std::map<std::string, Route> routes_;
};

}  // namespace portal
