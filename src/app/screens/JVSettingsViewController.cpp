/*
 * Drives the settings table of four fixed sections, whose rows come from rowTitles. rowTitles
 * reads RunInfo on every call, so row counts, titles and cell kinds follow the current account and
 * flags. cellForRowAtIndexPath returns a new account cell for a signed-in, non-guest user.
 * Otherwise it takes a reused JVSettingTableCell, resets it and then tailors it to the row.
 * didSelectRowAtIndexPath sends taps to login, pushed screens, the feedback modal, the store page
 * or cache cleaning. cleaning_ is shared by cleanCache, the finish-notification handler and cell
 * building, so a row rebuilt during a clean still shows its spinner.
 */
#include "app/screens/JVSettingsViewController.h"

#include "ZVKits/ZVViewController/ZVNavigationController.h"
#include "account/JVAccountTableCell.h"
#include "account/StoredAccounts.h"
#include "api/ApiNotifications.h"
#include "api/RunInfo.h"
#include "app/AppInfoManager.h"
#include "app/AppNotifications.h"
#include "app/AppServiceConfiguration.h"
#include "app/AppShow.h"
#include "app/JovaCacheManager.h"
#include "app/screens/JVViewControllerSwitch.h"
#include "app/screens/SettingsLayout.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/Screen.h"
#include "ui/ImageHelpers.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"
#include "ui/ZVNavigationBarDecorator.h"

namespace {

// Indexed by Section; viewForHeaderInSection checks the index, so only 0 to 3 ever read it.
const char* const kSectionTitles[] = {"当前帐号", "阅读设置", "通知设置", "其它"};
// Indexed by RunInfo::imageQuality() from 0 to 2; any other value shows an empty right-hand text.
const char* const kQualityTexts[] = {"高质量", "普通", "低画质"};

// The account kinds this row names; other login types keep the cell's own text.
std::string loginTypeName(int32_t loginType) {
    switch (loginType) {
        case 0: return "星港通行证";
        case 4: return "手机号登录";
        case 2: return "新浪微博";
        case 1: return "腾讯微博";
        case 3: return "人人";
        default: return "";
    }
}

}  // namespace

// ---- Layout ---------------------------------------------------------------------------------------

void JVSettingsViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    // Only "fromLoginVC" is read. When no accounts are stored, it decides whether showLogin flips
    // back to the login screen or opens a new one.
    setFromLoginVC(pf::Value(parameters)["fromLoginVC"].boolValue());
}

void JVSettingsViewController::loadView() {
    // All later table code goes through settingsTableView_, which is handed to the layout helper
    // here before viewDidLoad sets its data source and delegate.
    auto root = SettingsLayout::tableScreenView(settingsTableView_);
    setView(root);
}

void JVSettingsViewController::viewDidLoad() {
    setHideAudioBar(true);
    JovaBaseViewController::viewDidLoad();
    auto me = self<JVSettingsViewController>();
    view()->setBackgroundColor(themeManager().getColorDicWithKey("kPublicMainBgColor"));
    JV::setCustomTitle(*navigationItem(), "设置");
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &JVSettingsViewController::backButtonPressed));
    // Both observers are bound to lifetime(). The user-info one refreshes only the account row;
    // the cache one ends the spinner state that cleanCache started.
    lifetime().observe(kNotificationOfUpdateUserInfo, {}, [this](const pf::Notification&) { userInfoUpdated(); });
    lifetime().observe(kCleanCacheAnimateFinish, {}, [this](const pf::Notification&) { cacheCleanFinished(); });
    settingsTableView_->setDataSource(me);
    settingsTableView_->setDelegate(me);
}

// ---- Lifecycle ------------------------------------------------------------------------------------

void JVSettingsViewController::viewWillAppear(bool animated) {
    JovaBaseViewController::viewWillAppear(animated);
    // The account, the picture quality and the badge may have changed elsewhere.
    settingsTableView_->reloadData();
}

// ---- Actions --------------------------------------------------------------------------------------

void JVSettingsViewController::backButtonPressed() {
    // willPopToPrevious runs before the pop, the same order customPopToLoginViewController keeps
    // inside its flip block.
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void JVSettingsViewController::showLogin(bool toFirstPageWhenLogined) {
    // Stored accounts win over fromLoginVC_, so a settings screen opened from the login screen
    // still shows the account list whenever any account is saved.
    if (!StoredAccounts::users(runInfo()).empty()) {
        auto accounts = JVViewControllerSwitch::makeScreen("JVAccountsViewController", {});
        accounts->setModalTransitionStyle(pf::ViewController::ModalTransitionStyle::FlipHorizontal);
        ZVNavigationBarDecorator::presentInOwnStack(accounts, *this);
        return;
    }
    if (fromLoginVC_) {
        customPopToLoginViewController();
        return;
    }
    // forceLogin is always false here. toFirstPageWhenLogined is true from the account row and
    // false from the notice rows.
    JVRouter::shared()->openScreen("JVLoginViewController",
                                   {{"toFirstPageWhenLogined", toFirstPageWhenLogined}, {"forceLogin", false}},
                                   self<pf::ViewController>(), JVRouter::Presentation::Modal);
}

void JVSettingsViewController::customPopToLoginViewController() {
    auto nav = navigationController();
    if (!nav) return;
    // keep holds the controller strongly until the flip block has run, so willPopToPrevious can
    // still reach it even though the pop releases the screen.
    auto keep = self<JVSettingsViewController>();
    pf::View::transitionWithView(nav->view(), kFlipDuration,
                                 pf::View::AnimationCurveEaseInOut | pf::View::TransitionFlipFromRight, [nav, keep] {
                                     keep->willPopToPrevious();
                                     // The pop is unanimated because the flip on the navigation
                                     // view already animates it. A ZVNavigationController pops
                                     // through originalPopViewControllerAnimated; any other stack
                                     // uses the plain pop.
                                     if (auto zv = std::dynamic_pointer_cast<ZVNavigationController>(nav))
                                         zv->originalPopViewControllerAnimated(false);
                                     else nav->popViewControllerAnimated(false);
                                 });
}

void JVSettingsViewController::userInfoUpdated() {
    // Only row 0 of the account section is reloaded. cellForRowAtIndexPath then chooses the
    // account cell or the login row again from RunInfo.
    settingsTableView_->reloadRowsAtIndexPaths({pf::IndexPath::forRow(0, AccountSection)},
                                               pf::TableView::RowAnimation::None);
}

void JVSettingsViewController::cleanCache() {
    // A tap while cleaning_ is set returns at once. Only cacheCleanFinished, on the finish
    // notification, clears the flag.
    if (cleaning_) return;
    cleaning_ = true;
    // Only a visible row is updated here. If row 0 is off screen, cellForRowAtIndexPath shows the
    // spinner from cleaning_ when it builds the row.
    if (auto cell = settingsTableView_->cellForRowAtIndexPath(pf::IndexPath::forRow(0, OtherSection))) {
        if (auto spinner = pf::cast<pf::ActivityIndicatorView>(cell->viewWithTag(kSpinnerTag))) {
            spinner->setHidden(false);
            spinner->startAnimating();
        }
        if (auto settingCell = pf::cast<JVSettingTableCell>(cell)) settingCell->arrowImageView()->setHidden(true);
    }
    // Nothing after this call clears cleaning_; only the kCleanCacheAnimateFinish observer does.
    if (auto cache = JovaCacheManager::sharedInstance()) cache->removeCacheAndDoCleanAfterDelay(0, true);
}

void JVSettingsViewController::cacheCleanFinished() {
    // The flag is cleared even when the row is off screen, so a later rebuild shows the arrow
    // instead of the spinner.
    cleaning_ = false;
    auto cell =
        pf::cast<JVSettingTableCell>(settingsTableView_->cellForRowAtIndexPath(pf::IndexPath::forRow(0, OtherSection)));
    if (!cell) return;
    cell->arrowImageView()->setHidden(false);
    if (auto spinner = pf::cast<pf::ActivityIndicatorView>(cell->viewWithTag(kSpinnerTag))) {
        spinner->stopAnimating();
        spinner->setHidden(true);
    }
}

void JVSettingsViewController::pushScreen(const std::string& className) {
    JVRouter::shared()->openScreen(className, {}, self<pf::ViewController>(), JVRouter::Presentation::Push);
}

pf::Ref<pf::View> JVSettingsViewController::newVersionBadge() {
    // At x 250 and 44 wide, the badge ends just left of the arrow at x 296. The tag lets
    // cellForRowAtIndexPath remove it from a reused row.
    auto badge = pf::make<pf::ImageView>(pf::Rect(250, 14, 44, 18));
    badge->setTag(kNewVersionBadgeTag);
    badge->setImage(CustomDir::imageWithFileName("newver", pf::EdgeInsets{0, 10, 0, 10}));
    auto label = pf::make<pf::Label>(badge->bounds());
    auto& theme = ScreenServices::currentThemeManager();
    label->setFont(pf::Font::systemFont(12));
    label->setTextColor(theme.getColorDicWithKey("kMeSettingListNotificationTextColor"));
    label->setBackgroundColor(pf::Color::clear());
    label->setTextAlignment(pf::TextAlignment::Center);
    label->setText("新版本");
    badge->addSubview(label);
    return badge;
}

void JVSettingsViewController::switchValueDidChangeAtCell(JVSettingTableCell& cell) {
    // Only the text-only switch reports here; it acts at once.
    runInfo().setInTextOnlyMode(cell.swtch()->isOn());
}

// ---- Table ----------------------------------------------------------------------------------------

std::vector<std::string> JVSettingsViewController::rowTitles(int32_t section) const {
    RunInfo& info = runInfo();
    switch (section) {
        case AccountSection: {
            auto user = info.user();
            // A signed-in, non-guest user gets one row holding the nickname. Otherwise the single
            // row reads "请登录" when no accounts are stored, else "切换帐号".
            if (user && !info.isGuestUser()) return {user->nickname()};
            return {StoredAccounts::users(info).empty() ? "请登录" : "切换帐号"};
        }
        case ReadingSection: return {"纯文字阅读模式", "上传图片质量"};
        case NoticeSection: return {"消息泡提醒", "通知推送"};
        case OtherSection: {
            std::vector<std::string> rows{"清理缓存", "意见反馈", "评分", "关于"};
            // The optional fifth row raises the section from 4 rows to 5. didSelectRowAtIndexPath
            // opens it as row 4, so it must stay last.
            if (info.showMoreApps()) rows.push_back("精品推荐");
            return rows;
        }
        default: return {};
    }
}

int32_t JVSettingsViewController::numberOfRowsInSection(pf::TableView&, int32_t section) {
    // Counts come from the same titles that label the rows, so the count and the titles cannot
    // disagree.
    return int32_t(rowTitles(section).size());
}

pf::Ref<pf::View> JVSettingsViewController::viewForHeaderInSection(pf::TableView& table, int32_t section) {
    return SettingsLayout::titledSectionHeader(themeManager(), table.bounds().size.width, kHeaderHeight,
                                               section >= 0 && section < 4 ? kSectionTitles[section] : "");
}

pf::Ref<pf::TableViewCell> JVSettingsViewController::accountCell() {
    auto cell = pf::make<JVAccountTableCell>();
    auto user = runInfo().user();
    // Precondition: runInfo().user() is set; the only caller checks for a signed-in, non-guest
    // user first.
    JVAvatar::setAccountAvatar(cell->avatarImageView(), user->avatar());
    cell->nicknameLabel()->setText(user->nickname());
    std::string kind = loginTypeName(int32_t(user->loginType()));
    if (!kind.empty()) cell->usernameLabel()->setText(kind);
    cell->stateImageView()->setHidden(true);
    cell->arrowImageView()->setHidden(false);
    cell->vipImageView()->setHidden(!user->isVIP());
    cell->contentView()->setBackgroundColor(pf::Color::clear());
    return cell;
}

pf::Ref<pf::TableViewCell> JVSettingsViewController::cellForRowAtIndexPath(pf::TableView& table,
                                                                           pf::IndexPath indexPath) {
    RunInfo& info = runInfo();
    // The account cell is built new on each call, never dequeued; every other row reuses a
    // JVSettingTableCell.
    if (indexPath.section == AccountSection && info.user() && !info.isGuestUser()) return accountCell();

    auto cell = pf::cast<JVSettingTableCell>(table.dequeueReusableCell(JVSettingTableCell::kReuseIdentifier));
    if (!cell) cell = pf::make<JVSettingTableCell>();
    // The delegate is set again on each use; only the text-only switch reports through it.
    cell->setDelegate(std::static_pointer_cast<JVSettingTableCellDelegate>(self<JVSettingsViewController>()));
    // A dequeued row keeps the previous row's state, so every part is reset: arrow shown; switch,
    // texts and button hidden; blue selection; old badge and spinner removed by tag. Without this,
    // the switch row reused for "评分" would still show its switch.
    cell->arrowImageView()->setHidden(false);
    cell->configView();
    cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::Blue);
    cell->leftDescLabel()->setHidden(true);
    cell->swtch()->setHidden(true);
    cell->descLabel()->setHidden(true);
    cell->button()->setHidden(true);
    if (auto old = cell->viewWithTag(kNewVersionBadgeTag)) old->removeFromSuperview();
    if (auto old = cell->viewWithTag(kSpinnerTag)) old->removeFromSuperview();

    auto titles = rowTitles(indexPath.section);
    // A row index past the titles gets an empty title.
    cell->titleLabel()->setText(size_t(indexPath.row) < titles.size() ? titles[size_t(indexPath.row)] : "");
    if (indexPath.section == ReadingSection && indexPath.row == 0) {
        cell->swtch()->setHidden(false);
        // The switch mirrors RunInfo on each build, and toggling it writes back at once through
        // switchValueDidChangeAtCell; the row itself is not selectable.
        cell->swtch()->setOn(info.inTextOnlyMode());
        cell->arrowImageView()->setHidden(true);
        cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
    } else if (indexPath.section == ReadingSection && indexPath.row == 1) {
        int32_t quality = info.imageQuality();
        cell->descLabel()->setHidden(false);
        cell->descLabel()->setText(quality >= 0 && quality <= 2 ? kQualityTexts[quality] : "");
    } else if (indexPath.section == OtherSection && indexPath.row == 0) {
        // A new spinner is added on each build, since the old one was removed above; cleaning_
        // decides whether it spins in place of the arrow.
        auto spinner = pf::make<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::White);
        spinner->setFrame(pf::Rect(288, 12, 25, 25));
        spinner->setTag(kSpinnerTag);
        spinner->setHidden(!cleaning_);
        if (cleaning_) spinner->startAnimating();
        cell->arrowImageView()->setHidden(cleaning_);
        cell->contentView()->addSubview(spinner);
    } else if (indexPath.section == OtherSection && indexPath.row == 3 && AppInfoManager::isHasNewVersion()) {
        cell->contentView()->addSubview(newVersionBadge());
    }
    return cell;
}

void JVSettingsViewController::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    // Deselecting first lets the highlight fade whichever branch runs.
    table.deselectRowAtIndexPath(indexPath, true);
    RunInfo& info = runInfo();
    const bool signedIn = info.user() && !info.isGuestUser();
    switch (indexPath.section) {
        case AccountSection: showLogin(true); break;
        case ReadingSection:
            // Row 0 holds the switch and does nothing when tapped.
            if (indexPath.row == 1) pushScreen("JVPicSettingViewController");
            break;
        case NoticeSection:
            // Notification settings need a signed-in, non-guest user; otherwise the login path
            // opens with toFirstPageWhenLogined false.
            if (!signedIn) showLogin(false);
            else pushScreen(indexPath.row == 0 ? "JVPopoSettingViewController" : "JVPushSettingViewController");
            break;
        case OtherSection:
            switch (indexPath.row) {
                case 0: cleanCache(); break;
                case 1:
                    JVRouter::shared()->openScreen("JVFeedbackViewController", {}, self<pf::ViewController>(),
                                                   JVRouter::Presentation::Modal);
                    break;
                case 2: AppShow::showInAppStoreWithAppId(AppServiceConfiguration::appStoreId(), 1); break;
                case 3: pushScreen("JVAboutViewController"); break;
                // Row 4 exists only when showMoreApps added the fifth row.
                case 4: pushScreen("JVMoreAppsViewController"); break;
                default: break;
            }
            break;
        default: break;
    }
}
