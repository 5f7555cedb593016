// What the account screen tests share: a clean session (no user, no stored accounts, no stored
// guest, no API cookies), accounts made by hand or signed in at the portal, the HUD's texts, and
// the login screen presented the way the application presents it.
#pragma once

#include <string>

#include "account/JVLoginViewController.h"
#include "account/StoredAccounts.h"
#include "api/ApiConfiguration.h"
#include "api/LoginEngine.h"
#include "api/RunInfo.h"
#include "pf/net/CookieStorage.h"
#include "support/screens/ScreenTest.h"
#include "ui/ZVSimpleHUD.h"

namespace accounttest {

inline void clearSession() {
    RunInfo& info = ScreenServices::currentRunInfo();
    LoginEngine::sharedInstance().reset();
    info.setUser(nullptr);
    StoredAccounts::setUsers(info, {});
    info.storeCurrentUser();
    info.storeUserList();
    RunInfo::storeUserRecord(pf::Value(), RunInfo::kKeyOfGuestUser);
    pf::CookieStorage::shared().deleteCookiesForUrl(APIBaseURL());
    info.setForceLoginReason("");
}

inline pf::Ref<JVUser> user(const std::string& id, const std::string& nickname, int32_t loginType = 0) {
    auto u = pf::make<JVUser>();
    u->setUserId(id);
    u->setNickname(nickname);
    u->setLoginType(loginType);
    return u;
}

// The HUD on screen: its title and message, or empty texts.
struct Hud {
    std::string title, message;
};
inline Hud hud() {
    auto h = ZVSimpleHUD::currentHUD();
    if (!h || h->isHiding() || h->isHidden()) return {};
    return {h->labelText(), h->detailsLabelText()};
}

class LoginDelegate : public pf::Object, public JVLoginViewControllerDelegate {
public:
    void loginDidFinish(bool changed) override { finishes.push_back(changed); }
    std::vector<bool> finishes;
};

}  // namespace accounttest
