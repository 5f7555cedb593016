// The login screen: how any screen asks for a signed-in user. Presented modally in its own
// portrait navigation controller (presentInContext, or the router's "JVLoginViewController" with
// "toFirstPageWhenLogined", "forceLogin", "hasSettingsButton" and "delegate"), or pushed by the
// account list. Rows open the passport and phone-number logins; four buttons start SNS logins;
// the register button opens the registration choice. Closing never leaves the application
// without a current user. Hub: the login engine (SNS and guest logins). Observes
// "NotificationOfSSOLogin" and "NotificationOfAccountDidChange"; posts the latter when closing
// switches the account.
#pragma once

#include <string>

#include "account/JVLoginBaseViewController.h"
#include "account/JVLoginPlatformTableCell.h"
#include "account/sns/ZVOpenLogin.h"
#include "pf/ui/AlertView.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/TableView.h"
#include "ui/JVLoginViewControllerDelegate.h"
#include "ui/JVRouter.h"

class JVLoginViewController : public JVLoginBaseViewController,
                              public ZVOpenLoginDelegate,
                              public pf::TableViewDataSource,
                              public pf::TableViewDelegate,
                              public pf::AlertViewDelegate,
                              public JVRoutable {
public:
    static constexpr int64_t kSwitchAlertTag = 1158;
    static constexpr int64_t kAlsoLabelTag = 999;

    static pf::Ref<JVLoginViewController> presentInContext(const pf::Ref<pf::ViewController>& context,
                                                           bool toFirstPageWhenLogined, bool forceLogin,
                                                           bool hasSettingsButton = false,
                                                           std::weak_ptr<JVLoginViewControllerDelegate> delegate = {});

    JVLoginViewController();
    ~JVLoginViewController() override;

    bool toFirstPageWhenLogined() const { return toFirstPageWhenLogined_; }
    void setToFirstPageWhenLogined(bool on) { toFirstPageWhenLogined_ = on; }
    bool forceLogin() const { return forceLogin_; }
    void setForceLogin(bool on) { forceLogin_ = on; }
    bool hasSettingsButton() const { return hasSettingsButton_; }
    void setHasSettingsButton(bool on) { hasSettingsButton_ = on; }
    void setDelegate(std::weak_ptr<JVLoginViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    bool userChanged() const { return userChanged_; }
    int32_t loginType() const { return loginType_; }
    // After the server's 101 or 102, an SNS account's profile is fetched (for the nickname screen)
    // only for these types; Renren's is known already, and no other type has one.
    static bool asksProfileWhenNeedsAccount(int32_t loginType);
    const pf::Ref<ZVOpenLogin>& login() const { return login_; }

    // ---- Parts, for tests ------------------------------------------------------------------------
    const pf::Ref<pf::TableView>& platformsTableView() const { return platformsTableView_; }
    const pf::Ref<pf::Button>& registerButton() const { return registerButton_; }
    const pf::Ref<pf::View>& tableFooter() const { return tableFooter_; }

    // ---- Layout and lifecycle --------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void applyRouteParameters(const pf::Dictionary& parameters) override;

    // ---- Actions ---------------------------------------------------------------------------------
    void registerButtonPressed();
    void PGVLogin();
    void phoneNumberLogin();
    void QQLogin() { oauthLogin(1); }
    void sinaWeiboLogin() { oauthLogin(2); }
    void tecentWeiboLogin() { oauthLogin(3); }
    void renrenLogin() { oauthLogin(4); }
    void oauthLogin(int32_t platform);
    void settingsButtonPressed();
    void closeButtonPressed();
    void backButtonPressed() { popBack(); }
    void onSSOLoginResult(const pf::Notification& notification);
    void userDidChange(const pf::Notification& notification);
    void opLogin(ZVOpenLogin& login);

    // ---- ZVOpenLoginDelegate ---------------------------------------------------------------------
    void openLoginDidSuccess(ZVOpenLogin& login) override;
    void openLoginDidFailed(ZVOpenLogin& login, const pf::Error& error) override;
    void userInfoRequestDidSuccess(ZVOpenLogin& login) override;
    void userInfoRequestDidFailed(ZVOpenLogin& login, const pf::Error& error) override;

    // ---- Login engine ----------------------------------------------------------------------------
    void loginNeedsRegister() override;
    void loginNeedsChangeNickname() override;

    // ---- Table and alert -------------------------------------------------------------------------
    int32_t numberOfRowsInSection(pf::TableView&, int32_t) override { return 2; }
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) override;

private:
    void finishClosing();
    void pushNickname(const pf::Ref<LoginModel>& model);
    pf::Ref<LoginModel> modelFromOpenLogin(bool withProfile) const;
    void handleNeedsAccount(bool registering);

    pf::Ref<ZVOpenLogin> login_;
    int32_t loginType_ = 0;
    bool userChanged_ = false;
    bool toFirstPageWhenLogined_ = false;
    bool forceLogin_ = false;
    bool hasSettingsButton_ = false;
    std::weak_ptr<JVLoginViewControllerDelegate> delegate_;
    pf::Ref<pf::TableView> platformsTableView_;
    pf::Ref<pf::Button> registerButton_;
    pf::Ref<pf::View> tableFooter_;
    pf::Ref<pf::ImageView> logoImageView_;
};
