#include "app/screens/JVAboutViewController.h"

#include "app/screens/JVSettingsViewController.h"
#include "pf/foundation/Bundle.h"
#include "app/screens/SettingsLayout.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Text.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"
#include "ui/ZVSimpleHUD.h"

JVAboutViewController::~JVAboutViewController() {
    // The delegate is cleared so the manager keeps no link back to a screen being destroyed.
    if (appInfoManager_) appInfoManager_->setDelegate({});
}

// ---- Layout ---------------------------------------------------------------------------------------

void JVAboutViewController::loadView() {
    // tableView_ is used from viewDidLoad on, so it must be set by the time this returns.
    auto root = SettingsLayout::tableScreenView(tableView_);

    tableHeader_ = pf::make<pf::View>(pf::Rect(0, 0, 320, kHeaderBlockHeight));
    // In the 320-wide header, the 80-wide logo at x 120 is centred: 120 + 40 = 160.
    auto logo = pf::make<pf::ImageView>(pf::Rect(120, 10, 80, 80));
    logo->setImage(CustomDir::imageWithFileName("about_logo"));
    tableHeader_->addSubview(logo);
    nameLabel_ = pf::make<pf::Label>(pf::Rect(0, 100, 320, 28));
    label1_ = pf::make<pf::Label>(pf::Rect(0, 130, 320, 20));
    label2_ = pf::make<pf::Label>(pf::Rect(0, 152, 320, 20));
    // Only the shared layout is set here; the colours and fonts come from the theme in configView.
    for (const auto& l : {nameLabel_, label1_, label2_}) {
        l->setBackgroundColor(pf::Color::clear());
        l->setTextAlignment(pf::TextAlignment::Center);
        tableHeader_->addSubview(l);
    }
    tableFooter_ = pf::make<pf::View>(pf::Rect(0, 0, 320, 60));
    auto copyright = pf::make<pf::Label>(pf::Rect(0, 30, 320, 20));
    copyright->setTag(kCopyrightTag);
    copyright->setBackgroundColor(pf::Color::clear());
    copyright->setTextAlignment(pf::TextAlignment::Center);
    copyright->setText("© 星港互动 版权所有");
    tableFooter_->addSubview(copyright);
    setView(root);
}

void JVAboutViewController::viewDidLoad() {
    ZVViewController::viewDidLoad();
    auto me = self<JVAboutViewController>();
    view()->setBackgroundColor(themeManager().getColorDicWithKey("kPublicMainBgColor"));
    JV::setCustomTitle(*navigationItem(), "关于");
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &JVAboutViewController::pressBack));
    appInfoManager_ = pf::make<AppInfoManager>();
    appInfoManager_->setDelegate(std::static_pointer_cast<AppInfoManagerDelegate>(me));
    // The answer comes back through appInfoManagerHasNewVersion, which reloads the row.
    appInfoManager_->requestRomteInfoWithDeviceType(1, false);
    tableView_->setTableFooterView(tableFooter_);

    const pf::Bundle& bundle = pf::Bundle::main();
    nameLabel_->setText(bundle.objectForInfoDictionaryKey("InAppName").stringValue());
    const std::string version = "V" + bundle.bundleVersion();
    const std::string channel =
        pf::text::trimWhitespaceAndNewlines(bundle.objectForInfoDictionaryKey("Channel Description").stringValue());
    // With a channel, label1 shows the channel and label2 shows "V" plus the bundle version;
    // without one, the version moves up into label1 and label2 stays empty.
    if (!channel.empty()) {
        label1_->setText(channel);
        label2_->setText(version);
    } else {
        label1_->setText(version);
    }
    configView();
    tableView_->setDataSource(me);
    tableView_->setDelegate(me);
}

void JVAboutViewController::configView() {
    auto& theme = themeManager();
    nameLabel_->setTextColor(theme.getColorDicWithKey("kMeSettingAboutNameColor"));
    nameLabel_->setFont(theme.getFontWithIdentifier("kMeSettingAboutNameSize"));
    for (const auto& l : {label1_, label2_}) {
        l->setTextColor(theme.getColorDicWithKey("kMeSettingAboutNameColor"));
        l->setFont(theme.getFontWithIdentifier("kMeSettingAboutVersionSize"));
    }
    if (auto copyright = pf::cast<pf::Label>(tableFooter_->viewWithTag(kCopyrightTag))) {
        copyright->setTextColor(theme.getColorDicWithKey("kMeSettingAboutCopyrightColor"));
        copyright->setFont(theme.getFontWithIdentifier("kMeSettingAboutCopyrightSize"));
    }
}

// ---- Lifecycle ------------------------------------------------------------------------------------

void JVAboutViewController::viewWillAppear(bool animated) {
    ZVViewController::viewWillAppear(animated);
    // The header block sits at a height that follows the screen's; the table's own header
    // reserves its room above the row.
    pf::Rect frame = tableHeader_->frame();
    // For a view 568 high, the origin is (568 - 328) / 2 - 44 = 76; for a view shorter than 416,
    // it becomes negative.
    frame.origin.y = (view()->bounds().size.height - 328) / 2 - 44;
    tableHeader_->setFrame(frame);
    // The holder's height covers the offset, the block and 10 more below it; this is rebuilt on
    // each appearance for the current bounds.
    auto holder =
        pf::make<pf::View>(pf::Rect(0, 0, view()->bounds().size.width, frame.origin.y + frame.size.height + 10));
    holder->addSubview(tableHeader_);
    tableView_->setTableHeaderView(holder);
    // The reload also redraws the new-version badge if that state changed while the screen was
    // away.
    tableView_->reloadData();
}

void JVAboutViewController::pressBack() {
    // willPopToPrevious runs before the pop, while the screen is still on the stack.
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Results --------------------------------------------------------------------------------------

void JVAboutViewController::appInfoManagerHasNewVersion(const pf::Ref<AppInfo>&) { tableView_->reloadData(); }

// ---- Table ----------------------------------------------------------------------------------------

pf::Ref<pf::TableViewCell> JVAboutViewController::cellForRowAtIndexPath(pf::TableView&, pf::IndexPath) {
    // Every row gets a fresh cell, with no reuse, and the index path is ignored, so every row is
    // the version-update row.
    auto cell = pf::make<JVSettingTableCell>();
    cell->configView();
    cell->setDelegate(std::static_pointer_cast<JVSettingTableCellDelegate>(self<JVAboutViewController>()));
    cell->titleLabel()->setText("版本更新");
    cell->arrowImageView()->setHidden(false);
    cell->swtch()->setHidden(true);
    cell->button()->setHidden(true);
    cell->descLabel()->setHidden(true);
    cell->leftDescLabel()->setHidden(true);
    // The cell is new each time, so the badge is never added twice to the same cell.
    if (AppInfoManager::isHasNewVersion()) cell->contentView()->addSubview(JVSettingsViewController::newVersionBadge());
    return cell;
}

void JVAboutViewController::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    // Without a known new version, a short "already the latest version" tip is shown in the HUD.
    if (!AppInfoManager::isHasNewVersion()) ZVSimpleHUD::showWithTitle("已经是最新版本啦！", "");
    else appInfoManager_->showUpgrateTips();
}
