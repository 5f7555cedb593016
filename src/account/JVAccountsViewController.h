// The accounts stored on this device ("帐号管理"), newest first, the current one ticked: switch
// to another, add one through a new login, log accounts out (which removes their local data).
// Presented modally by the settings screen (router: "JVAccountsViewController"). Hub:
// logoutWithSessionCookies (the server's switch-logout, sent with the session of the account
// being left, whose API cookies are gone before anything else is sent). Posts
// "NotificationOfAccountDidChange" {"toFirstPage": true} after a switch or a logout. Logging out
// the last account with no guest stored signs a guest in (the login engine) before it closes.
#pragma once

#include "ZVKits/ZVViewController/ZVViewController.h"
#include "api/LoginEngineDelegate.h"
#include "model/JVUser.h"
#include "pf/ui/AlertView.h"
#include "pf/ui/Button.h"
#include "pf/ui/TableView.h"
#include "ui/JVRouter.h"
#include "ui/ScreenServices.h"
#include "ui/ZVSimpleHUD.h"

class JVAccountsViewController : public ZVViewController,
                                 public pf::TableViewDataSource,
                                 public pf::TableViewDelegate,
                                 public pf::AlertViewDelegate,
                                 public LoginEngineDelegate,
                                 public ZVSimpleHUDDelegate,
                                 public JVRoutable,
                                 protected ScreenServices {
public:
    static constexpr double kCloseDelay = 0.1;

    void applyRouteParameters(const pf::Dictionary&) override {}

    void loadView() override;
    void viewDidLoad() override;

    void closeButtonPressed();
    void backButtonPressed();
    void editButtonPressed();
    void exitButtonPressed();
    void addButtonPressed();
    void deleteAccount(const pf::Ref<JVUser>& user);
    void doDeleteAccount();
    // Sends the switch-logout with the session of the account being left, then deletes the API
    // host's cookies, so the next account's requests start clean.
    void logoutAndRemoveCookies();

    int32_t numberOfRowsInSection(pf::TableView&, int32_t) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath) override { return 44; }
    bool canEditRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void commitEditingStyle(pf::TableView& table, pf::TableViewCell::EditingStyle, pf::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) override;

    // The guest sign-in after the last account was logged out.
    void loginDidSuccess() override;
    void loginDidFail(const pf::Error& error) override;
    // A guest has no account to register or rename: either answer ends the sign-in as a failure,
    // not with the spinner left turning.
    void loginNeedsRegister() override;
    void loginNeedsChangeNickname() override { loginNeedsRegister(); }
    void hudWasCanceled(const pf::Value& context) override;

    const pf::Ref<pf::TableView>& accountsTableView() const { return accountsTableView_; }
    const pf::Ref<JVUser>& userToDelete() const { return userToDelete_; }

private:
    void announceChange();
    void signInGuest();
    bool isCurrent(const pf::Ref<JVUser>& user) const;

    pf::Ref<JVUser> userToDelete_;
    pf::Ref<pf::TableView> accountsTableView_;
};
