/*
 * Runs the login screen. A two-row table opens the passport and phone-number screens, four footer
 * buttons start SNS logins through ZVOpenLogin, and the close button decides which user the
 * application keeps. An SNS login first authorises with the platform, either by single sign-on or
 * through a pushed authorize screen. opLogin then turns the platform's UID and access token into a
 * LoginModel for the shared login engine. When the engine asks for registration or a nickname, the
 * screen pushes the nickname screen, fetching the SNS profile first for some platforms.
 */
#include "account/JVLoginViewController.h"

#include "account/AccountTypes.h"
#include "account/StoredAccounts.h"
#include "account/AccountViews.h"
#include "account/JVPGVLoginViewController.h"
#include "account/JVPhoneNumLoginViewController.h"
#include "account/JVRegisterViewController.h"
#include "account/JVUpdateNicknameViewController.h"
#include "account/sns/JVAuthorizeViewController.h"
#include "api/ApiNotifications.h"
#include "api/LoginEngine.h"
#include "api/RunInfo.h"
#include "pf/ui/NavigationController.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Screen.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"
#include "ui/ZVNavigationBarDecorator.h"

namespace {

// One row of the platform table: its height, its image names, its title and whether its separator
// shows.
struct PlatformRow {
    float height;
    const char* logo;
    const char* name;
    const char* background;
    const char* pressed;
    bool separator;
};
// Row 0 is the passport login, and every other row index uses entry 1. numberOfRowsInSection
// returns 2, so both entries are used.
constexpr PlatformRow kRows[] = {
    {45.0f, "login_icon_418", "星港通行证登录", "login_bg_top", "login_bg_top_highlighted", true},
    {50.0f, "login_icon_mobile", "手机号登录", "login_bg_bottom.png", "login_bg_bottom_highlighted", false},
};

// A footer button: its image name, its caption and the member action it triggers.
struct SnsButton {
    const char* image;
    const char* title;
    void (JVLoginViewController::*action)();
};
// The buttons are laid out left to right in this order, and each entry's action calls oauthLogin
// with its own platform number.
constexpr SnsButton kSnsButtons[] = {
    {"login_icon_qq", "QQ", &JVLoginViewController::QQLogin},
    {"login_icon_sina", "新浪微博", &JVLoginViewController::sinaWeiboLogin},
    {"login_icon_tencent", "腾讯微博", &JVLoginViewController::tecentWeiboLogin},
    {"login_icon_renren", "人人网", &JVLoginViewController::renrenLogin},
};

}  // namespace

// The new screen is configured before it loads, so viewDidLoad and viewDidAppear see the flags.
// With a null context the screen is only built and returned, not shown.
pf::Ref<JVLoginViewController> JVLoginViewController::presentInContext(
    const pf::Ref<pf::ViewController>& context, bool toFirstPageWhenLogined, bool forceLogin, bool hasSettingsButton,
    std::weak_ptr<JVLoginViewControllerDelegate> delegate) {
    auto screen = pf::make<JVLoginViewController>();
    screen->setForceLogin(forceLogin);
    screen->setToFirstPageWhenLogined(toFirstPageWhenLogined);
    screen->setHasSettingsButton(hasSettingsButton);
    screen->setDelegate(std::move(delegate));
    if (context) ZVNavigationBarDecorator::presentInOwnStack(screen, *context);  // flips in, as the screen asks
    return screen;
}

// However it is opened (presentInContext or the router by class name), the login screen flips in.
JVLoginViewController::JVLoginViewController() { setModalTransitionStyle(ModalTransitionStyle::FlipHorizontal); }

JVLoginViewController::~JVLoginViewController() {
    // On destruction, the delegate hears whether userDidChange ran while the screen lived; a
    // delegate that is already gone is skipped.
    if (auto d = delegate_.lock()) d->loginDidFinish(userChanged_);
    // Detaches the SNS login so that any late callback from it finds no delegate.
    if (login_) login_->setDelegate({});
}

void JVLoginViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    pf::Value p(parameters);
    setToFirstPageWhenLogined(p["toFirstPageWhenLogined"].boolValue());
    setForceLogin(p["forceLogin"].boolValue());
    setHasSettingsButton(p["hasSettingsButton"].boolValue());
    // The delegate is taken only when the route's value is an object of the delegate type;
    // anything else leaves the current delegate unchanged.
    if (auto d = std::dynamic_pointer_cast<JVLoginViewControllerDelegate>(p["delegate"].asObject())) setDelegate(d);
}

// ---- Layout ---------------------------------------------------------------------------------------

void JVLoginViewController::loadView() {
    auto root = pf::make<pf::View>(pf::Screen::main().bounds());
    const float W = root->bounds().size.width;
    // The 180-wide logo is centred horizontally, so on a 320-wide screen it starts at x 70.
    logoImageView_ = pf::make<pf::ImageView>(pf::Rect((W - 180) / 2, 20, 180, 60));
    root->addSubview(logoImageView_);

    platformsTableView_ = pf::make<pf::TableView>(pf::Rect(10, 95, W - 20, 300), pf::TableView::Style::Plain);
    platformsTableView_->setBackgroundColor(pf::Color::clear());
    platformsTableView_->setSeparatorStyle(pf::TableView::SeparatorStyle::None);
    // The table shows its two fixed rows and its footer without scrolling.
    platformsTableView_->setScrollEnabled(false);
    root->addSubview(platformsTableView_);

    tableFooter_ = pf::make<pf::View>(pf::Rect(0, 0, W - 20, 150));
    auto also = pf::make<pf::Label>(pf::Rect(0, 20, W - 20, 20));
    // The tag lets viewDidLoad find this label again to apply the theme.
    also->setTag(kAlsoLabelTag);
    also->setText("你也可以使用以下帐号登录");
    also->setBackgroundColor(pf::Color::clear());
    tableFooter_->addSubview(also);
    // Four 50-point buttons share the footer width with five equal gaps. For W 320 the footer is
    // 300 wide and gap is (300 - 200) / 5 = 20, so the buttons start at x 20, 90, 160 and 230.
    const float side = 50, gap = (W - 20 - 4 * side) / 5;
    float x = gap;
    for (const auto& b : kSnsButtons) {
        auto button = pf::make<pf::Button>(pf::Rect(x, 52, side, side));
        button->setImage(CustomDir::imageWithFileName(b.image), pf::Control::StateNormal);
        // Each button calls, on this screen, the member function stored in its kSnsButtons entry.
        button->addTarget(pf::Action(self<JVLoginViewController>(), b.action), pf::Control::TouchUpInside);
        tableFooter_->addSubview(button);
        // The caption is 20 points wider than its button and shifted 10 to the left, so it stays
        // centred under the button.
        auto name = pf::make<pf::Label>(pf::Rect(x - 10, 104, side + 20, 18));
        name->setText(b.title);
        name->setTextAlignment(pf::TextAlignment::Center);
        name->setFont(pf::Font::systemFont(11));
        name->setTextColor(pf::Color::rgb(0x88, 0x88, 0x88));
        name->setBackgroundColor(pf::Color::clear());
        tableFooter_->addSubview(name);
        x += side + gap;
    }

    // The button is pinned 10 points from the right edge; on a 480-high screen its top is at 480 -
    // 64 - 60 = 356.
    registerButton_ = pf::make<pf::Button>(pf::Rect(W - 110, root->bounds().size.height - 64 - 60, 100, 34));
    registerButton_->setTitle("注册新帐号", pf::Control::StateNormal);
    registerButton_->addTarget(pf::Action(self<JVLoginViewController>(), &JVLoginViewController::registerButtonPressed),
                               pf::Control::TouchUpInside);
    root->addSubview(registerButton_);
    setView(root);
}

void JVLoginViewController::viewDidLoad() {
    JVLoginBaseViewController::viewDidLoad();
    auto& theme = themeManager();
    view()->setBackgroundColor(theme.getColorDicWithKey("kPublicMainBgColor"));
    JV::setCustomTitle(*navigationItem(), "登录");
    auto me = self<JVLoginViewController>();
    auto nav = navigationController();
    // As the only screen of its navigation controller, the login screen offers close. When it is
    // pushed onto another stack it offers back, which only pops.
    if (nav && nav->viewControllers().size() == 1)
        JV::setCloseButtonWithTarget(*navigationItem(), pf::Action(me, &JVLoginViewController::closeButtonPressed));
    else JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &JVLoginViewController::backButtonPressed));
    if (hasSettingsButton_)
        JV::setRightButtonWithTitle(*navigationItem(), "设置",
                                    pf::Action(me, &JVLoginViewController::settingsButtonPressed));
    logoImageView_->setImage(CustomDir::imageWithFileName("login_logo"));

    // The caps keep 5 points at the left and right of the button images from stretching.
    const pf::EdgeInsets caps{0, 5, 0, 5};
    registerButton_->setBackgroundImage(CustomDir::imageWithFileName("button_editor", caps), pf::Control::StateNormal);
    registerButton_->setBackgroundImage(CustomDir::imageWithFileName("button_editor_highlighted", caps),
                                        pf::Control::StateHighlighted);
    TitleLabelInit::customInitTitleLabelWithColorId(*registerButton_, "kSourceEditorButtonColor",
                                                    pf::Control::StateNormal);
    TitleLabelInit::customInitTitleLabelWithColorId(*registerButton_, "kSourceEditorButtonColor",
                                                    pf::Control::StateHighlighted);
    registerButton_->titleLabel()->setFont(theme.getFontWithIdentifier("kSourceEditorButtonSize"));

    if (auto also = pf::cast<pf::Label>(tableFooter_->viewWithTag(kAlsoLabelTag))) {
        also->setTextColor(theme.getColorDicWithKey("kLoginAlsoTextColor"));
        also->setFont(theme.getFontWithIdentifier("kLoginAlsoTextSize"));
    }
    platformsTableView_->setTableFooterView(tableFooter_);
    platformsTableView_->setDataSource(me);
    platformsTableView_->setDelegate(me);

    // SSO results arrive as a notification and are forwarded to the current SNS login. Every
    // account-change notification sets userChanged_ for the destructor's report.
    lifetime().observe(kNotificationOfSSOLogin, {}, [this](const pf::Notification& n) { onSSOLoginResult(n); });
    lifetime().observe(kNotificationOfAccountDidChange, {}, [this](const pf::Notification& n) { userDidChange(n); });
}

// ---- Lifecycle -------------------------------------------------------------------------------------

void JVLoginViewController::viewDidAppear(bool animated) {
    JVLoginBaseViewController::viewDidAppear(animated);
    if (forceLogin_) {
        // The flag is cleared first so the alert appears once, even when the screen appears again
        // after a pushed screen is popped.
        forceLogin_ = false;
        std::string reason = runInfo().forceLoginReason();
        // The reason is consumed: it is read and then cleared, so a later forced login does not
        // repeat it.
        runInfo().setForceLoginReason("");
        // An empty reason gets a generic title and message; a given reason becomes the title, with
        // an empty message.
        auto alert = reason.empty() ? pf::make<pf::AlertView>("当前账号出现异常", "请使用其它账号登录",
                                                              pf::Weak<pf::AlertViewDelegate>(), std::nullopt,
                                                              std::vector<std::string>{"确定"})
                                    : pf::make<pf::AlertView>(reason, "", pf::Weak<pf::AlertViewDelegate>(),
                                                              std::nullopt, std::vector<std::string>{"确定"});
        alert->show();
    }
    // A row left selected by a tap before a screen was pushed is deselected on return, which also
    // restores its normal background.
    for (const auto& cell : platformsTableView_->visibleCells())
        if (cell->isSelected()) cell->setSelected(false, true);
}

// ---- Actions ---------------------------------------------------------------------------------------

void JVLoginViewController::registerButtonPressed() {
    navigationController()->pushViewController(pf::make<JVRegisterViewController>(), true);
}

void JVLoginViewController::PGVLogin() {
    auto screen = pf::make<JVPGVLoginViewController>();
    screen->setToFirstPageWhenLogined(toFirstPageWhenLogined_);
    navigationController()->pushViewController(screen, true);
}

void JVLoginViewController::phoneNumberLogin() {
    navigationController()->pushViewController(pf::make<JVPhoneNumLoginViewController>(), true);
}

void JVLoginViewController::settingsButtonPressed() {
    JVRouter::shared()->openScreen("JVSettingsViewController", {{"fromLoginVC", true}}, self<pf::ViewController>(),
                                   JVRouter::Presentation::Push);
}

void JVLoginViewController::oauthLogin(int32_t platform) {
    // Any earlier SNS login is detached before it is replaced, so its callbacks stop reaching this
    // screen.
    if (login_) login_->setDelegate({});
    login_ = ZVOpenLogin::loginWithPlatform(platform);
    // When loginWithPlatform gives no object, the tap does nothing.
    if (!login_) return;
    login_->setDelegate(std::static_pointer_cast<ZVOpenLoginDelegate>(self<JVLoginViewController>()));
    // When ssoLogin reports true, no authorize screen is pushed, and onSSOLoginResult later passes
    // the observed URL to this same login_. Otherwise authorisation runs in a pushed
    // JVAuthorizeViewController that shares login_.
    if (login_->ssoLogin()) return;
    auto authorize = pf::make<JVAuthorizeViewController>();
    authorize->setOpenLogin(login_);
    navigationController()->pushViewController(authorize, true);
}

void JVLoginViewController::onSSOLoginResult(const pf::Notification& notification) {
    // A notification that arrives with no SNS login in progress is ignored.
    if (!login_) return;
    pf::Value info(notification.userInfo());
    login_->handleOpenURL(pf::Url(info["url"].stringValue()), info["sourceApplication"].stringValue());
}

void JVLoginViewController::userDidChange(const pf::Notification&) { userChanged_ = true; }

void JVLoginViewController::closeButtonPressed() {
    auto& info = runInfo();
    // Closing must leave a current user. An existing user allows an immediate close; otherwise the
    // first stored account is offered, then a stored guest record is tried, and as a last resort a
    // fresh guest login starts.
    if (info.user()) {
        close();
        return;
    }
    auto users = StoredAccounts::users(info);
    if (!users.empty()) {
        // Only the first stored account is named. The alert's single button confirms the switch
        // through alertViewClickedButtonAtIndex.
        auto alert =
            pf::make<pf::AlertView>("你还有其他帐号可以使用", "切换到 " + users.front()->nickname() + " 帐号",
                                    self<JVLoginViewController>(), std::nullopt, std::vector<std::string>{"确定"});
        alert->setTag(kSwitchAlertTag);
        alert->show();
        return;
    }
    auto guest = RunInfo::storedUserRecord(RunInfo::kKeyOfGuestUser).as<JVUser>();
    if (guest) {
        info.setUser(guest);
        finishClosing();
        return;
    }
    // Nothing stored to fall back on: sign a guest in before the flow may close, so the
    // application never runs without a current user.
    ZVSimpleHUD::showProgressWithMessage("登录中...", pf::Value("login"), hudDelegate());
    // The delegate is this screen, so a successful guest login closes the flow through
    // loginDidSuccess after kCloseDelay. Cancelling the HUD resets the engine and leaves the
    // screen open.
    startLogin(LoginModel::modelWithType(JVUser::kLoginTypeGuest), true);
}

void JVLoginViewController::finishClosing() {
    // The newly set user is stored before the notification goes out, and the notification carries
    // toFirstPage true.
    runInfo().storeCurrentUser();
    pf::Dictionary userInfo{{"toFirstPage", true}};
    pf::NotificationCenter::defaultCenter().post(kNotificationOfAccountDidChange, pf::Value(), userInfo);
    close();
}

void JVLoginViewController::alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t) {
    // The tag tells the switch alert apart from any other alert that calls back here.
    if (alert.tag() != kSwitchAlertTag) return;
    auto users = StoredAccounts::users(runInfo());
    // The stored list is read again at click time. If it is empty by then, nothing happens and the
    // screen stays open.
    if (users.empty()) return;
    runInfo().setUser(users.front());
    finishClosing();
}

// ---- SNS login -------------------------------------------------------------------------------------

void JVLoginViewController::openLoginDidSuccess(ZVOpenLogin& login) { opLogin(login); }

void JVLoginViewController::opLogin(ZVOpenLogin& login) {
    ZVSimpleHUD::showProgressWithMessage("登录中...", pf::Value("login"), hudDelegate());
    // loginType_ keeps its previous value (0 at first) when the platform number has no login type,
    // and the model below uses whatever value it holds.
    if (auto type = AccountTypes::loginTypeForPlatformNumber(login.platform())) loginType_ = int32_t(*type);
    auto model = LoginModel::modelWithType(uint32_t(loginType_));
    // For SNS logins, the platform's open UID serves as the username and its access token as the
    // password.
    model->setUsername(login.openUID());
    model->setPassword(login.accessToken());
    startLogin(model, toFirstPageWhenLogined_);
}

void JVLoginViewController::openLoginDidFailed(ZVOpenLogin&, const pf::Error& error) {
    // A user cancel passes silently; any other failure shows a generic failure title.
    if (error.code() == ZVOpenLogin::kErrorUserCancelled) return;
    ZVSimpleHUD::showWithTitle("登录失败", "");
}

pf::Ref<LoginModel> JVLoginViewController::modelFromOpenLogin(bool withProfile) const {
    auto model = LoginModel::modelWithType(uint32_t(loginType_));
    // Without an SNS login, the model carries only the login type.
    if (!login_) return model;
    model->setUsername(login_->openUID());
    model->setPassword(login_->accessToken());
    // The profile fields prefill the nickname screen, and the SNS nickname fills both the open
    // nickname and the proposed nickname.
    if (withProfile) {
        model->setOpenNickname(login_->nickname());
        model->setNickname(login_->nickname());
        model->setHeadImageUrl(login_->headImageUrl());
        model->setSignature(login_->signature());
        model->setHomepage(login_->homepage());
    }
    return model;
}

// This is reached after handleNeedsAccount requested the profile, so the model now carries the
// fetched profile.
void JVLoginViewController::userInfoRequestDidSuccess(ZVOpenLogin&) { pushNickname(modelFromOpenLogin(true)); }

void JVLoginViewController::userInfoRequestDidFailed(ZVOpenLogin&, const pf::Error&) {
    ZVSimpleHUD::showWithTitle("登录失败", "");
}

void JVLoginViewController::pushNickname(const pf::Ref<LoginModel>& model) {
    auto screen = pf::make<JVUpdateNicknameViewController>();
    screen->setLoginModel(model);
    navigationController()->pushViewController(screen, true);
}

bool JVLoginViewController::asksProfileWhenNeedsAccount(int32_t loginType) {
    // Example: TencentWeibo gives true. Renren gives false, because handleNeedsAccount sends
    // Renren straight to the nickname screen.
    return loginType == int32_t(LoginType::TencentWeibo) || loginType == int32_t(LoginType::SinaWeibo);
}

void JVLoginViewController::handleNeedsAccount(bool registering) {
    ZVSimpleHUD::hideAnimated(true);
    // Renren pushes the nickname screen at once, with profile fields only on the register path.
    // The two Weibo types first fetch the profile and push from userInfoRequestDidSuccess. For any
    // other type, only the HUD is hidden.
    if (loginType_ == int32_t(LoginType::Renren)) {
        pushNickname(modelFromOpenLogin(registering));
    } else if (asksProfileWhenNeedsAccount(loginType_)) {
        if (login_) login_->requestUserInfo();
    }
}

void JVLoginViewController::loginNeedsRegister() { handleNeedsAccount(true); }
void JVLoginViewController::loginNeedsChangeNickname() { handleNeedsAccount(false); }

// ---- Table -----------------------------------------------------------------------------------------

pf::Ref<pf::TableViewCell> JVLoginViewController::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    auto cell =
        pf::cast<JVLoginPlatformTableCell>(table.dequeueReusableCell(JVLoginPlatformTableCell::kReuseIdentifier));
    if (!cell) {
        cell = pf::make<JVLoginPlatformTableCell>();
        // The selection style and the theme are applied only when a cell is created; reused cells
        // keep them.
        cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
        cell->configView();
    }
    // Any row other than 0 maps to entry 1, so kRows is never indexed out of range.
    const auto& row = kRows[indexPath.row == 0 ? 0 : 1];
    cell->logoImageView()->setImage(CustomDir::imageWithFileName(row.logo));
    cell->nameLabel()->setText(row.name);
    // The pressed image is set before the normal one, because setImage shows the pressed image at
    // once if the cell is already highlighted or selected.
    cell->setSelectedImage(CustomDir::imageWithFileName(row.pressed, pf::EdgeInsets{10, 10, 10, 10}));
    cell->setImage(CustomDir::imageWithFileName(row.background, pf::EdgeInsets{10, 10, 10, 10}));
    cell->separatorLineView()->setHidden(!row.separator);
    // Clear backgrounds let the row's images and the screen colour show through.
    cell->setBackgroundColor(pf::Color::clear());
    cell->contentView()->setBackgroundColor(pf::Color::clear());
    return cell;
}

float JVLoginViewController::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    return kRows[indexPath.row == 0 ? 0 : 1].height;
}

void JVLoginViewController::didSelectRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    // Row 0 opens the passport login; any other row opens the phone-number login.
    if (indexPath.row == 0) PGVLogin();
    else phoneNumberLogin();
}
