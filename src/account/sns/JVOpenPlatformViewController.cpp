/*
 * Lists the share platforms from a fixed row table and lets the user bind or unbind each one. A
 * cell reports its button taps through its delegate, and the screen finds the platform from the
 * row number stored in the cell's tag. Binding pushes the authorization web screen. Unbinding asks
 * first and keeps the row in unbindingRow_ until the alert answers; it then clears the
 * authorization, redraws the row and posts the change. Every appearance reloads the table, so a
 * binding made on the pushed screen shows on return.
 */
#include "account/sns/JVOpenPlatformViewController.h"

#include "account/sns/JVAuthorizeWebViewController.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "share/OpenPlatform/PlatformAccountInfo.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"

namespace {

// One table row: the share library's platform id, the logo image file, the shown name, and whether
// its buttons can be used; a disabled row still shows its bind state.
struct Row {
    int32_t platformId;
    const char* logo;
    const char* name;
    bool enabled;
};
// The array order is the table order. kRows must equal the array's length, because platformIdAtRow
// and cellForRowAtIndexPath index the array after checking only against kRows.
constexpr Row kRowTable[] = {
    {0, "logo_418weibo", "星港微博", true}, {1, "logo_weibo", "新浪微博", true},  {2, "logo_txweibo", "腾讯微博", true},
    {5, "logo_renren", "人人网", true},     {9, "logo_qqspace", "QQ空间", false},
};
constexpr pf::EdgeInsets kCaps{0, 5, 0, 5};

}  // namespace

// ---- Cell ------------------------------------------------------------------------------------------

JVOpenPlatformTableCell::JVOpenPlatformTableCell() : pf::TableViewCell(Style::Default, kReuseIdentifier) {
    // The frames assume a row 320 wide (236 + 72 leaves 12 on the right); layoutSubviews moves
    // both buttons once the real width is known.
    avatarImageView_ = pf::make<pf::ImageView>(pf::Rect(12, 12, 36, 36));
    nameLabel_ = pf::make<pf::Label>(pf::Rect(58, 0, 160, 60));
    nameLabel_->setBackgroundColor(pf::Color::clear());
    bindButton_ = pf::make<pf::Button>(pf::Rect(236, 15, 72, 30));
    bindButton_->setTitle("绑定", pf::Control::StateNormal);
    bindButton_->setBackgroundImage(CustomDir::imageWithFileName("button", kCaps), pf::Control::StateNormal);
    unbindButton_ = pf::make<pf::Button>(pf::Rect(236, 15, 72, 30));
    unbindButton_->setTitle("解除绑定", pf::Control::StateNormal);
    contentView()->addSubview(avatarImageView_);
    contentView()->addSubview(nameLabel_);
    contentView()->addSubview(bindButton_);
    // Both buttons share one frame; cellForRowAtIndexPath hides one of them according to the bind
    // state.
    contentView()->addSubview(unbindButton_);
    setBackgroundColor(pf::Color::clear());
}

// Uses shared_from_this, so it must run after the cell is owned by a shared pointer, never from
// the constructor; cellForRowAtIndexPath calls it once for each new cell.
void JVOpenPlatformTableCell::configView() {
    auto& theme = ScreenServices::currentThemeManager();
    nameLabel_->setTextColor(theme.getColorDicWithKey("kMeSettingSharesetListTextColor"));
    nameLabel_->setFont(theme.getFontWithIdentifier("kMeSettingSharesetListTextSize"));
    unbindButton_->setBackgroundImage(CustomDir::imageWithFileName("button_vice", kCaps), pf::Control::StateNormal);
    unbindButton_->setBackgroundImage(CustomDir::imageWithFileName("button_vice_highlighted", kCaps),
                                      pf::Control::StateHighlighted);
    unbindButton_->setBackgroundImage(CustomDir::imageWithFileName("button_disable", kCaps),
                                      pf::Control::StateDisabled);
    bindButton_->setBackgroundImage(CustomDir::imageWithFileName("button", kCaps), pf::Control::StateNormal);
    bindButton_->setBackgroundImage(CustomDir::imageWithFileName("button_highlighted", kCaps),
                                    pf::Control::StateHighlighted);
    bindButton_->setBackgroundImage(CustomDir::imageWithFileName("button_disable", kCaps), pf::Control::StateDisabled);
    for (const auto& b : {bindButton_, unbindButton_}) {
        b->setTitleColor(theme.getColorDicWithKey("PublicButtonTextColor"), pf::Control::StateNormal);
        b->titleLabel()->setFont(theme.getBoldFontWithIdentifier("kPublicButtonTextSize"));
    }
    auto self = std::static_pointer_cast<JVOpenPlatformTableCell>(shared_from_this());
    bindButton_->addTarget(pf::Action(self, &JVOpenPlatformTableCell::bindButtonPressed), pf::Control::TouchUpInside);
    unbindButton_->addTarget(pf::Action(self, &JVOpenPlatformTableCell::unbindButtonPressed),
                             pf::Control::TouchUpInside);
}

void JVOpenPlatformTableCell::layoutSubviews() {
    pf::TableViewCell::layoutSubviews();
    // Keeps the buttons 12 from the right edge: when W is 320 they sit at x 236, as the
    // constructor placed them.
    const float W = contentView()->bounds().size.width;
    bindButton_->setFrame(pf::Rect(W - 84, 15, 72, 30));
    unbindButton_->setFrame(pf::Rect(W - 84, 15, 72, 30));
}

void JVOpenPlatformTableCell::bindButtonPressed() {
    // The delegate is weak, so taps after the screen is gone do nothing.
    if (auto d = delegate_.lock()) d->bindButtonPressedAtCell(*this);
}

void JVOpenPlatformTableCell::unbindButtonPressed() {
    if (auto d = delegate_.lock()) d->unbindButtonPressedAtCell(*this);
}

// ---- Screen ----------------------------------------------------------------------------------------

int32_t JVOpenPlatformViewController::platformIdAtRow(int32_t row) {
    // Row 3 gives 5; row 5 or row -1 gives -1.
    return row >= 0 && row < kRows ? kRowTable[row].platformId : -1;
}

pf::Ref<OpenPlatformBase> JVOpenPlatformViewController::platformAtRow(int32_t row) {
    int32_t id = platformIdAtRow(row);
    // A negative id means no platform, so the caller gets null.
    return id < 0 ? nullptr : OpenPlatformFactory::instance().getOpenPlatformInstance(id);
}

void JVOpenPlatformViewController::loadView() {
    auto root = pf::make<pf::View>(pf::Screen::main().bounds());
    openPlatformTableView_ = pf::make<pf::TableView>(root->bounds(), pf::TableView::Style::Plain);
    openPlatformTableView_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    openPlatformTableView_->setBackgroundColor(pf::Color::clear());
    openPlatformTableView_->setSeparatorStyle(pf::TableView::SeparatorStyle::None);
    root->addSubview(openPlatformTableView_);
    setView(root);
}

void JVOpenPlatformViewController::viewDidLoad() {
    ZVViewController::viewDidLoad();
    auto me = self<JVOpenPlatformViewController>();
    view()->setBackgroundColor(themeManager().getColorDicWithKey("kPublicMainBgColor"));
    JV::setCustomTitle(*navigationItem(), "分享设置");
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &JVOpenPlatformViewController::backButtonPressed));
    openPlatformTableView_->setDataSource(me);
    openPlatformTableView_->setDelegate(me);
}

void JVOpenPlatformViewController::viewWillAppear(bool animated) {
    ZVViewController::viewWillAppear(animated);
    // Reloading on every appearance picks up bindings made on the pushed web screen.
    openPlatformTableView_->reloadData();
}

void JVOpenPlatformViewController::backButtonPressed() {
    // willPopToPrevious runs first; with no navigation controller nothing is popped.
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

pf::Ref<pf::TableViewCell> JVOpenPlatformViewController::cellForRowAtIndexPath(pf::TableView& table,
                                                                               pf::IndexPath indexPath) {
    // A cell's delegate, theme, targets and background are set once when it is created; for reused
    // cells only the row content below is reset.
    auto cell = pf::cast<JVOpenPlatformTableCell>(table.dequeueReusableCell(JVOpenPlatformTableCell::kReuseIdentifier));
    if (!cell) {
        cell = pf::make<JVOpenPlatformTableCell>();
        cell->configView();
        cell->setDelegate(
            std::static_pointer_cast<JVOpenPlatformTableCellDelegate>(self<JVOpenPlatformViewController>()));
        cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
        auto bg = pf::make<pf::ImageView>(cell->bounds());
        bg->setImage(CustomDir::imageWithFileName("option_tablecellBg_120px"));
        cell->setBackgroundView(bg);
    }
    // Both buttons are re-enabled first, because a reused cell may come from the disabled row.
    cell->bindButton()->setEnabled(true);
    cell->unbindButton()->setEnabled(true);
    int32_t row = indexPath.row;
    if (row < 0 || row >= kRows) return cell;
    const Row& r = kRowTable[row];
    cell->avatarImageView()->setImage(CustomDir::imageWithFileName(r.logo));
    cell->nameLabel()->setText(r.name);
    // The disabled row (id 9) keeps both buttons unusable but still shows which of them applies.
    if (!r.enabled) {
        cell->bindButton()->setEnabled(false);
        cell->unbindButton()->setEnabled(false);
    }
    auto platform = platformAtRow(row);
    // A missing platform counts as unbound: bind is shown and unbind is hidden.
    bool bound = platform && platform->authorized();
    cell->bindButton()->setHidden(bound);
    cell->unbindButton()->setHidden(!bound);
    // When the bound account has a nickname, it replaces the row's name.
    if (bound && platform->accountInfo() && platform->accountInfo()->nickName)
        cell->nameLabel()->setText(*platform->accountInfo()->nickName);
    // The tag carries the row to the button handlers, which receive only the cell.
    cell->setTag(row);
    return cell;
}

void JVOpenPlatformViewController::bindButtonPressedAtCell(JVOpenPlatformTableCell& cell) {
    auto screen = pf::make<JVAuthorizeWebViewController>();
    screen->setShareText("");
    // No delegate is set here, so the web screen's success or cancel report reaches no one; the
    // table refreshes through viewWillAppear instead.
    screen->setPlatformType(platformIdAtRow(int32_t(cell.tag())));
    navigationController()->pushViewController(screen, true);
}

void JVOpenPlatformViewController::unbindButtonPressedAtCell(JVOpenPlatformTableCell& cell) {
    // Stored because the alert's answer arrives later and carries only the button index.
    unbindingRow_ = int32_t(cell.tag());
    auto platform = platformAtRow(unbindingRow_);
    std::string name = platform ? platform->platformName() : "";
    auto alert = pf::make<pf::AlertView>("解绑" + name, "解绑后，您将无法分享内容至" + name + "。",
                                         self<JVOpenPlatformViewController>(), std::optional<std::string>("取消"),
                                         std::vector<std::string>{"解除绑定"});
    alert->show();
}

void JVOpenPlatformViewController::alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) {
    // Cancel leaves the binding in place; the one other button unbinds.
    if (index == alert.cancelButtonIndex()) return;
    // With no platform for the row nothing is cleared, but the row still reloads and the change is
    // still posted.
    if (auto platform = platformAtRow(unbindingRow_)) platform->clearAuthInfo();
    // Section 0 at the remembered row is redrawn, so unbind is hidden and bind is shown again.
    openPlatformTableView_->reloadRowsAtIndexPaths({{0, unbindingRow_}}, pf::TableView::RowAnimation::None);
    pf::NotificationCenter::defaultCenter().post(kNotificationOfOPAccountDidChange);
}
