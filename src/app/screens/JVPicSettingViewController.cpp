/*
 * Edits two upload settings: which of three picture qualities is used, and whether Wi-Fi uploads
 * go in high quality. Each tap or switch change writes both the screen's copy of the record and
 * RunInfo at once. The table draws its ticks and its switch from RunInfo. When the screen
 * disappears, the stored record is reloaded and only these two fields are copied into it before
 * saving.
 */
#include "app/screens/JVPicSettingViewController.h"

#include "api/RunInfo.h"
#include "app/screens/SettingsLayout.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"

namespace {

// Indexed by the quality value: row 0 is quality 0, and so on up to quality 2.
const char* const kQualityTitles[] = {"高清（建议WiFi或3G使用）", "普通", "低画质（上传速度最快）"};

}  // namespace

// ---- Layout ---------------------------------------------------------------------------------------

void JVPicSettingViewController::loadView() {
    auto root = SettingsLayout::tableScreenView(tableView_);
    setView(root);
}

void JVPicSettingViewController::viewDidLoad() {
    ZVViewController::viewDidLoad();
    auto me = self<JVPicSettingViewController>();
    JV::setCustomTitle(*navigationItem(), "上传图片质量");
    view()->setBackgroundColor(themeManager().getColorDicWithKey("kPublicMainBgColor"));
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &JVPicSettingViewController::pressBack));
    appSetting_ = AppSetting::loadFromLocalData();
    // With no stored record, a fresh default one is edited.
    if (!appSetting_) appSetting_ = pf::make<AppSetting>();
    tableView_->setDataSource(me);
    tableView_->setDelegate(me);
    tableView_->reloadData();
}

// ---- Lifecycle ------------------------------------------------------------------------------------

void JVPicSettingViewController::viewWillDisappear(bool animated) {
    ZVViewController::viewWillDisappear(animated);
    // The notification switches may have moved on (a push answered meanwhile): only the two
    // upload settings of this screen go into the stored record.
    pf::Ref<AppSetting> stored = AppSetting::loadFromLocalData();
    if (!stored) stored = pf::make<AppSetting>();
    stored->setUploadPictureQuality(appSetting_->uploadPictureQuality());
    stored->setIsHighQualityUploadWhenWIFI(appSetting_->isHighQualityUploadWhenWIFI());
    stored->saveToLocalData();
}

void JVPicSettingViewController::pressBack() {
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Actions --------------------------------------------------------------------------------------

void JVPicSettingViewController::switchValueDidChangeAtCell(JVSettingTableCell& cell) {
    const bool on = cell.swtch()->isOn();
    appSetting_->setIsHighQualityUploadWhenWIFI(on);
    runInfo().setIsHighQualityOnWifi(on);
}

// ---- Table ----------------------------------------------------------------------------------------

pf::Ref<pf::View> JVPicSettingViewController::viewForHeaderInSection(pf::TableView& table, int32_t section) {
    // Section 0 has no header (its height is 0); section 1 gets a clear 10-point spacer.
    if (section == 0) return nullptr;
    auto header = pf::make<pf::View>(pf::Rect(0, 0, table.bounds().size.width, kHeaderHeight));
    header->setBackgroundColor(pf::Color::clear());
    return header;
}

pf::Ref<pf::TableViewCell> JVPicSettingViewController::cellForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    // A new cell is built for every row; cells are not reused.
    auto cell = pf::make<JVSettingTableCell>();
    cell->configView();
    cell->button()->setHidden(true);
    cell->descLabel()->setHidden(true);
    cell->leftDescLabel()->setHidden(true);
    auto title = cell->titleLabel();
    pf::Rect frame = title->frame();
    // Widened to 280 points for the long quality titles.
    frame.size.width = 280;
    title->setFrame(frame);
    if (indexPath.section == 0) {
        // Rows outside 0 to 2 fall back to row 0 rather than reading past the title array.
        const int32_t row = indexPath.row < 0 || indexPath.row > 2 ? 0 : indexPath.row;
        title->setText(kQualityTitles[row]);
        cell->swtch()->setHidden(true);
        cell->arrowImageView()->setImage(CustomDir::imageWithFileName("home_popIconTick"));
        cell->arrowImageView()->setFrame(pf::Rect(290, 15, 17, 14));
        // The tick follows RunInfo, not appSetting_: with imageQuality 1, only the second row
        // shows it.
        cell->arrowImageView()->setHidden(runInfo().imageQuality() != row);
    } else {
        title->setText("WiFi时以高清画质上传");
        title->setFont(pf::Font::systemFont(17));
        cell->arrowImageView()->setHidden(true);
        cell->swtch()->setHidden(false);
        cell->swtch()->setOn(runInfo().isHighQualityOnWifi());
        cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
        // Only the switch row reports to this screen as its delegate.
        cell->setDelegate(std::static_pointer_cast<JVSettingTableCellDelegate>(self<JVPicSettingViewController>()));
    }
    return cell;
}

void JVPicSettingViewController::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    // Taps on the switch row, or on rows outside 0 to 2, only deselect.
    if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row > 2) return;
    appSetting_->setUploadPictureQuality(indexPath.row);
    runInfo().setImageQuality(indexPath.row);
    // Reloading redraws every row, so the tick moves to the chosen quality.
    table.reloadData();
}
