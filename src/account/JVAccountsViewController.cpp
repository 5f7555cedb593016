/*
 * Shows the device's stored accounts in a plain table whose rows are read from StoredAccounts on
 * every call. Choosing a row switches the current user, deleting a row or pressing the exit button
 * removes an account, and the add button pushes a login screen. Each switch or removal of the
 * current account logs the leaving account out with its session cookies, stores the user and the
 * list through RunInfo, posts the account-change notification and closes after kCloseDelay. If the
 * last account is removed and no guest is stored, a guest is signed in through the login engine
 * instead, and the screen closes when that succeeds.
 */
#include "account/JVAccountsViewController.h"

#include "account/AccountTypes.h"
#include "account/StoredAccounts.h"
#include "account/JVAccountTableCell.h"
#include "account/JVLoginBaseViewController.h"
#include "account/JVLoginViewController.h"
#include "api/ApiConfiguration.h"
#include "api/ApiNotifications.h"
#include "api/DataEngine.h"
#include "api/LoginEngine.h"
#include "api/RunInfo.h"
#include "app/JovaActionOnLoginManager.h"
#include "app/JovaCacheManager.h"
#include "pf/ui/NavigationController.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/net/CookieStorage.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Screen.h"
#include "ui/ImageHelpers.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"

// ---- Layout ---------------------------------------------------------------------------------------

void JVAccountsViewController::loadView() {
    // The table fills the screen-sized root and resizes with it; separators are turned off.
    auto root = pf::make<pf::View>(pf::Screen::main().bounds());
    accountsTableView_ = pf::make<pf::TableView>(root->bounds(), pf::TableView::Style::Plain);
    accountsTableView_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    accountsTableView_->setBackgroundColor(pf::Color::clear());
    accountsTableView_->setSeparatorStyle(pf::TableView::SeparatorStyle::None);
    root->addSubview(accountsTableView_);
    setView(root);
}

void JVAccountsViewController::viewDidLoad() {
    ZVViewController::viewDidLoad();
    auto& theme = themeManager();
    auto me = self<JVAccountsViewController>();
    view()->setBackgroundColor(theme.getColorDicWithKey("kPublicMainBgColor"));
    JV::setCustomTitle(*navigationItem(), "帐号管理");
    auto nav = navigationController();
    // With no navigation controller, or as its root, the screen was presented and gets a close
    // button. When pushed onto a stack, it gets a back button.
    if (!nav || nav->viewControllers().size() < 2)
        JV::setCloseButtonWithTarget(*navigationItem(), pf::Action(me, &JVAccountsViewController::closeButtonPressed));
    else JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &JVAccountsViewController::backButtonPressed));
    JV::setRightButtonWithTitle(*navigationItem(), "编辑",
                                pf::Action(me, &JVAccountsViewController::editButtonPressed));

    const float W = accountsTableView_->bounds().size.width;
    auto footer = pf::make<pf::View>(pf::Rect(0, 0, W, 60));
    footer->setBackgroundColor(pf::Color::clear());
    struct FooterButton {
        const char* title;
        float x;
        void (JVAccountsViewController::*action)();
    };
    // Two 145-point buttons sit side by side in the 60-point footer, spanning 10 to 155 and 170 to
    // 315.
    for (const FooterButton& b : {FooterButton{"退出当前帐号", 10, &JVAccountsViewController::exitButtonPressed},
                                  FooterButton{"添加帐号", 170, &JVAccountsViewController::addButtonPressed}}) {
        auto button = pf::make<pf::Button>(pf::Rect(b.x, 15, 145, 41));
        button->setTitle(b.title, pf::Control::StateNormal);
        button->setTitleColor(theme.getColorDicWithKey("kPublicBigButtonTextColor"), pf::Control::StateNormal);
        button->setBackgroundImage(CustomDir::imageWithFileName("button_big_vice"), pf::Control::StateNormal);
        button->setBackgroundImage(CustomDir::imageWithFileName("button_big_vice_highlighted"),
                                   pf::Control::StateHighlighted);
        button->addTarget(pf::Action(me, b.action), pf::Control::TouchUpInside);
        footer->addSubview(button);
    }
    accountsTableView_->setTableFooterView(footer);
    accountsTableView_->setDataSource(me);
    accountsTableView_->setDelegate(me);
}

// ---- Actions ---------------------------------------------------------------------------------------

void JVAccountsViewController::closeButtonPressed() {
    // A presented navigation controller is dismissed as a whole; otherwise the screen dismisses
    // itself.
    if (auto nav = navigationController(); nav && nav->presentingViewController()) nav->dismissViewController(true);
    else dismissModalViewControllerAnimated(true);
}

void JVAccountsViewController::backButtonPressed() {
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void JVAccountsViewController::editButtonPressed() {
    bool editing = !accountsTableView_->isEditing();
    accountsTableView_->setEditing(editing, true);
    if (auto button = JV::rightButton(*navigationItem()))
        button->setTitle(editing ? "完成" : "编辑", pf::Control::StateNormal);
    // The kind labels and the tick follow the mode on every visible row.
    for (const auto& path : accountsTableView_->indexPathsForVisibleRows())
        canEditRowAtIndexPath(*accountsTableView_, path);
}

void JVAccountsViewController::exitButtonPressed() { deleteAccount(runInfo().user()); }

void JVAccountsViewController::addButtonPressed() {
    auto login = pf::make<JVLoginViewController>();
    login->setToFirstPageWhenLogined(true);
    navigationController()->pushViewController(login, true);
}

// Matched by user id rather than by reference, so an entry from the stored list counts. Answers
// false when either side is null.
bool JVAccountsViewController::isCurrent(const pf::Ref<JVUser>& user) const {
    auto current = runInfo().user();
    return user && current && user->userId() == current->userId();
}

void JVAccountsViewController::deleteAccount(const pf::Ref<JVUser>& user) {
    if (!user) return;
    // Kept for doDeleteAccount, which the alert's confirm button calls later.
    userToDelete_ = user;
    // Accounts other than the current one are removed without confirmation.
    if (!isCurrent(user)) {
        doDeleteAccount();
        return;
    }
    // With fewer than two stored accounts, the confirmation warns of browsing as a guest;
    // otherwise it warns of switching to the next account.
    bool last = StoredAccounts::users(runInfo()).size() < 2;
    auto alert = pf::make<pf::AlertView>(
        "确定退出当前帐号吗？", last ? "退出后, 你将以游客身份浏览" : "退出后, 将自动切换到下一帐号",
        self<JVAccountsViewController>(), std::optional<std::string>("取消"), std::vector<std::string>{"确定"});
    alert->show();
}

void JVAccountsViewController::alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) {
    // Any button but cancel confirms. Cancel leaves userToDelete_ set, and the next deleteAccount
    // call replaces it.
    if (index != alert.cancelButtonIndex()) doDeleteAccount();
}

void JVAccountsViewController::doDeleteAccount() {
    if (!userToDelete_) return;
    auto& info = runInfo();
    const std::string userId = userToDelete_->userId();
    const bool wasCurrent = isCurrent(userToDelete_);
    // Cleared first, so a second call without a new deleteAccount does nothing.
    userToDelete_.reset();

    auto users = StoredAccounts::users(info);
    // Only the first entry with that user id is removed.
    for (auto it = users.begin(); it != users.end(); ++it)
        if ((*it)->userId() == userId) {
            users.erase(it);
            break;
        }
    StoredAccounts::setUsers(info, users);
    if (wasCurrent) {
        // The successor is the list's new first entry: removing current A from [A, B, C] makes B
        // current. An empty list falls back to the stored guest record, which may be absent.
        pf::Ref<JVUser> next =
            users.empty() ? RunInfo::storedUserRecord(RunInfo::kKeyOfGuestUser).as<JVUser>() : users.front();
        // Logging out before setUser sends the leaving account's session, since the cookies read
        // there still belong to it.
        logoutAndRemoveCookies();
        info.setUser(next);
        info.storeCurrentUser();
    }
    info.storeUserList();
    accountsTableView_->reloadData();
    if (!wasCurrent) pf::CookieStorage::shared().deleteCookiesForUrl(APIBaseURL());
    announceChange();
    // A null user here means no guest was stored. A guest is signed in, and the screen closes from
    // loginDidSuccess instead of after the delay.
    if (wasCurrent && !info.user()) signInGuest();
    else if (wasCurrent) lifetime().performAfterDelay(kCloseDelay, [this] { closeButtonPressed(); });
    // The removed account's local data is dropped last, after the list is stored and the
    // notification is posted.
    JovaActionOnLoginManager::services()->removeAccountData(userId);
}

void JVAccountsViewController::signInGuest() {
    // Nothing stored to fall back on: a guest is signed in, as the login screen's close does, so
    // the application never runs without a current user; the list closes once it is.
    ZVSimpleHUD::showProgressWithMessage(
        "登录中...", pf::Value("login"),
        std::static_pointer_cast<ZVSimpleHUDDelegate>(self<JVAccountsViewController>()));
    JVLoginBaseViewController::startLogin(
        std::static_pointer_cast<LoginEngineDelegate>(self<JVAccountsViewController>()),
        LoginModel::modelWithType(JVUser::kLoginTypeGuest), true);
}

void JVAccountsViewController::loginDidSuccess() {
    ZVSimpleHUD::hideAnimated(true);
    lifetime().performAfterDelay(kCloseDelay, [this] { closeButtonPressed(); });
}

void JVAccountsViewController::loginDidFail(const pf::Error& error) {
    ZVSimpleHUD::showWithTitle("登录失败", error.localizedDescription());
}

void JVAccountsViewController::loginNeedsRegister() { ZVSimpleHUD::showWithTitle("登录失败", ""); }

// Cancelling the progress HUD abandons the guest login by resetting the shared engine.
void JVAccountsViewController::hudWasCanceled(const pf::Value&) { LoginEngine::sharedInstance().reset(); }

void JVAccountsViewController::logoutAndRemoveCookies() {
    auto& cookies = pf::CookieStorage::shared();
    // The session cookies are copied out before they are deleted, so the logout request can still
    // carry them.
    auto session = cookies.cookiesForUrl(APIBaseURL());
    cookies.deleteCookiesForUrl(APIBaseURL());
    dataEngine().logoutWithSessionCookies(session, {}, {});
}

void JVAccountsViewController::announceChange() {
    pf::NotificationCenter::defaultCenter().post(kNotificationOfAccountDidChange, pf::Value(),
                                                 pf::Dictionary{{"toFirstPage", true}});
}

// ---- Table -----------------------------------------------------------------------------------------

int32_t JVAccountsViewController::numberOfRowsInSection(pf::TableView&, int32_t) {
    // Counted from the stored list on each call, so reloadData after a change shows the new count.
    return int32_t(StoredAccounts::users(runInfo()).size());
}

pf::Ref<pf::TableViewCell> JVAccountsViewController::cellForRowAtIndexPath(pf::TableView& table,
                                                                           pf::IndexPath indexPath) {
    auto cell = pf::cast<JVAccountTableCell>(table.dequeueReusableCell(JVAccountTableCell::kReuseIdentifier));
    if (!cell) cell = pf::make<JVAccountTableCell>();
    auto users = StoredAccounts::users(runInfo());
    // A row past the end of the list answers the cell unfilled.
    if (size_t(indexPath.row) >= users.size()) return cell;
    const auto& user = users[size_t(indexPath.row)];
    JVAvatar::setAccountAvatar(cell->avatarImageView(), user->avatar());
    cell->nicknameLabel()->setText(user->nickname());
    // The tick shows only on the current user, and never while editing.
    cell->stateImageView()->setHidden(table.isEditing() || !isCurrent(user));
    std::string kind = AccountTypes::accountKindText(user->loginType());
    // For an empty kind, the label keeps whatever text it already had.
    if (!kind.empty()) cell->usernameLabel()->setText(kind);
    cell->usernameLabel()->setHidden(table.isEditing());
    cell->vipImageView()->setHidden(!user->isVIP());
    cell->contentView()->setBackgroundColor(pf::Color::clear());
    return cell;
}

// The table calls this for each row, and editButtonPressed calls it for every visible row. Besides
// answering, it shows or hides the kind label of all visible rows and the tick of this row to
// match the editing mode. It answers false only for an empty list.
bool JVAccountsViewController::canEditRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    auto users = StoredAccounts::users(runInfo());
    if (users.empty()) return false;
    auto rows = table.indexPathsForVisibleRows();
    for (const auto& path : rows)
        if (auto cell = pf::cast<JVAccountTableCell>(table.cellForRowAtIndexPath(path)))
            cell->usernameLabel()->setHidden(table.isEditing());
    if (auto cell = pf::cast<JVAccountTableCell>(table.cellForRowAtIndexPath(indexPath)))
        cell->stateImageView()->setHidden(table.isEditing() || size_t(indexPath.row) >= users.size() ||
                                          !isCurrent(users[size_t(indexPath.row)]));
    return true;
}

void JVAccountsViewController::commitEditingStyle(pf::TableView&, pf::TableViewCell::EditingStyle,
                                                  pf::IndexPath indexPath) {
    auto users = StoredAccounts::users(runInfo());
    if (size_t(indexPath.row) < users.size()) deleteAccount(users[size_t(indexPath.row)]);
}

void JVAccountsViewController::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    auto& info = runInfo();
    auto users = StoredAccounts::users(info);
    if (size_t(indexPath.row) >= users.size()) return;
    auto chosen = users[size_t(indexPath.row)];
    if (isCurrent(chosen)) return;
    logoutAndRemoveCookies();
    info.setUser(chosen);
    info.storeCurrentUser();
    // The chosen account moves to the front by swapping with the first, so choosing C in [A, B, C]
    // gives [C, B, A].
    if (indexPath.row != 0) std::swap(users[0], users[size_t(indexPath.row)]);
    StoredAccounts::setUsers(info, users);
    info.storeUserList();
    announceChange();
    lifetime().performAfterDelay(kCloseDelay, [this] { closeButtonPressed(); });
}
