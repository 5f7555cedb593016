/*
 * Shows two sections, private messages and comments, each with two rows: everyone, or only
 * followed people. Each section reads and writes one boolean of the shared record, where true
 * means everyone, and a tick marks the row that matches it. A tap writes the field and marks the
 * screen modified, so the base class syncs it on leaving. The tap then reloads the table.
 */
#include "app/screens/JVPopoSettingViewController.h"

#include "app/screens/SettingsLayout.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"

namespace {

const char* const kHeaderTitles[] = {"可以收到哪些人的私信", "可以收到哪些人的评论"};
const char* const kOptionTitles[] = {"所有人", "我关注的人"};

}  // namespace

// Section 0 maps to receiveAllMessage; every other section maps to receiveAllComment.
bool JVPopoSettingViewController::fieldOfSection(int32_t section) const {
    return section == 0 ? setting_->receiveAllMessage() : setting_->receiveAllComment();
}

pf::Ref<pf::View> JVPopoSettingViewController::viewForHeaderInSection(pf::TableView& table, int32_t section) {
    return SettingsLayout::titledSectionHeader(themeManager(), table.bounds().size.width, kHeaderHeight,
                                               kHeaderTitles[section == 0 ? 0 : 1]);
}

pf::Ref<pf::TableViewCell> JVPopoSettingViewController::cellForRowAtIndexPath(pf::TableView& table,
                                                                              pf::IndexPath indexPath) {
    static constexpr const char* kIdentifier = "SettingCellIdentifier";
    // Cells are reused; the title label and tick are built once and found later by their tags.
    auto cell = table.dequeueReusableCell(kIdentifier);
    if (!cell) {
        cell = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Default, kIdentifier);
        // The cell has a fixed 320-point width, and the tick sits at x 296.
        cell->setFrame(pf::Rect(0, 0, 320, kRowHeight));
        cell->setBackgroundColor(pf::Color::clear());
        auto bg = pf::make<pf::ImageView>(cell->bounds());
        bg->setImage(CustomDir::imageWithFileName("option_tablecellBg_88px"));
        cell->setBackgroundView(bg);
        auto title = pf::make<pf::Label>(pf::Rect(10, 0, 300, kRowHeight));
        title->setTag(kTitleTag);
        title->setBackgroundColor(pf::Color::clear());
        title->setTextColor(themeManager().getColorDicWithKey("kMeSettingListTextColor"));
        title->setFont(themeManager().getFontWithIdentifier("kMeSettingListTextSize"));
        cell->contentView()->addSubview(title);
        auto tick = pf::make<pf::ImageView>(pf::Rect(296, 17, 17, 14));
        tick->setTag(kTickTag);
        tick->setImage(CustomDir::imageWithFileName("home_popIconTick"));
        cell->contentView()->addSubview(tick);
    }
    if (auto title = pf::cast<pf::Label>(cell->viewWithTag(kTitleTag)))
        title->setText(kOptionTitles[indexPath.row == 0 ? 0 : 1]);
    const bool all = fieldOfSection(indexPath.section);
    // Row 0 is ticked when the field is true, row 1 when it is false. For example, with
    // receiveAllComment false, the comment section ticks its second row.
    if (auto tick = cell->viewWithTag(kTickTag)) tick->setHidden(indexPath.row == 0 ? !all : all);
    return cell;
}

void JVPopoSettingViewController::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    // A tap on the option already ticked still counts as a change.
    setModified();
    table.deselectRowAtIndexPath(indexPath, true);
    // Row 0 means everyone; any other row means followed people only.
    const bool all = indexPath.row == 0;
    if (indexPath.section == 0) setting_->setReceiveAllMessage(all);
    else setting_->setReceiveAllComment(all);
    table.reloadData();
}
