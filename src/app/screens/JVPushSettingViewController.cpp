/*
 * Edits the push record with one master switch. While pushes are allowed, it also shows an event
 * section of five switches and an alert section of two. computeRows derives the section layout
 * from banPush, and fieldAt maps a detail row to the getter and setter it edits, so cell drawing
 * and switch handling share one table. Flipping the master switch inserts or deletes the two
 * detail sections with animation.
 */
#include "app/screens/JVPushSettingViewController.h"

#include "pf/foundation/ClassRegistry.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"

// Rows come from static arrays, so returned pointers stay valid. Section 0 and out-of-range rows
// give nullptr.
const JVPushSettingViewController::Field* JVPushSettingViewController::fieldAt(pf::IndexPath indexPath) {
    static const Field events[] = {
        {"新赞我", &AppSetting::praise, &AppSetting::setPraise},
        {"新@我", &AppSetting::atMe, &AppSetting::setAtMe},
        {"新评论", &AppSetting::newComment, &AppSetting::setNewComment},
        {"新私信", &AppSetting::newLetter, &AppSetting::setNewLetter},
        {"新粉丝", &AppSetting::newFans, &AppSetting::setNewFans},
    };
    static const Field alerts[] = {
        {"振动提醒", &AppSetting::shock, &AppSetting::setShock},
        {"声音提醒", &AppSetting::sound, &AppSetting::setSound},
    };
    if (indexPath.section == 1 && indexPath.row >= 0 && indexPath.row < 5) return &events[indexPath.row];
    if (indexPath.section == 2 && indexPath.row >= 0 && indexPath.row < 2) return &alerts[indexPath.row];
    return nullptr;
}

void JVPushSettingViewController::computeRows() {
    // Banned pushes give one section of one row; otherwise there are three sections of 1, 5 and 2
    // rows. A missing record counts as pushes on.
    numberOfRowInSection_ = setting_ && setting_->banPush() ? std::vector<int32_t>{1} : std::vector<int32_t>{1, 5, 2};
}

// ---- Actions --------------------------------------------------------------------------------------

void JVPushSettingViewController::switchValueDidChangeAtCell(JVSettingTableCell& cell) {
    auto path = tableView_->indexPathForCell(cell);
    // A cell with no index path, or a screen with no record, is ignored.
    if (!path || !setting_) return;
    setModified();
    const bool on = cell.swtch()->isOn();
    if (path->section == 0) {
        // An unchanged master state returns before touching sections, so the same sections are
        // never inserted or deleted twice.
        if (setting_->banPush() == !on) return;
        setting_->setBanPush(!on);
        // The counts are recomputed before the insert or delete, so the data source already
        // reports the new section count.
        computeRows();
        if (on) tableView_->insertSections({1, 2}, pf::TableView::RowAnimation::Top);
        else tableView_->deleteSections({1, 2}, pf::TableView::RowAnimation::Top);
        return;
    }
    if (const Field* field = fieldAt(*path)) ((*setting_).*(field->set))(on);
}

// ---- Table ----------------------------------------------------------------------------------------

int32_t JVPushSettingViewController::numberOfRowsInSection(pf::TableView&, int32_t section) {
    // Sections beyond the computed layout report no rows.
    return section >= 0 && size_t(section) < numberOfRowInSection_.size() ? numberOfRowInSection_[size_t(section)] : 0;
}

pf::Ref<pf::View> JVPushSettingViewController::viewForHeaderInSection(pf::TableView& table, int32_t section) {
    if (section == 0) return nullptr;
    auto header = pf::make<pf::View>(pf::Rect(0, 0, table.bounds().size.width, kHeaderHeight));
    header->setBackgroundColor(themeManager().getColorDicWithKey("SortTextBgColor"));
    return header;
}

pf::Ref<pf::TableViewCell> JVPushSettingViewController::cellForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    auto cell = pf::make<JVSettingTableCell>();
    cell->configView();
    cell->arrowImageView()->setHidden(true);
    cell->button()->setHidden(true);
    cell->descLabel()->setHidden(true);
    cell->leftDescLabel()->setHidden(true);
    cell->setDelegate(std::static_pointer_cast<JVSettingTableCellDelegate>(self<JVPushSettingViewController>()));
    cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
    const bool pushOn = !setting_->banPush();
    if (indexPath.section == 0) {
        cell->titleLabel()->setText("通知推送");
        cell->swtch()->setOn(pushOn);
    } else if (const Field* field = fieldAt(indexPath)) {
        cell->titleLabel()->setText(field->title);
        // A detail switch shows on only when both its field and pushes are on.
        cell->swtch()->setOn(((*setting_).*(field->get))() && pushOn);
    }
    return cell;
}
