/*
 * Builds the 24-point summary strip of three labels and, below it, one item view per bet record,
 * each with a share button. getCellWithRecordList themes the cell and keeps the list. It then
 * rebuilds the records area from scratch on every call, reusing the container view if there is
 * one. getCellHeightWithRecordList gives the matching height so the table's row height agrees with
 * this layout. A share tap finds its record by the button's tag in the kept list and passes that
 * record to the delegate.
 */
#include "betting/matches/JVGuessBriefInfoCell.h"

#include "betting/BettingAccess.h"
#include "betting/matches/JVBetRecordItemView.h"
#include "pf/foundation/Text.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"

JVGuessBriefInfoCell::JVGuessBriefInfoCell() : pf::TableViewCell(Style::Default, "JVGuessBriefInfoCell") {
    // The summary strip is fixed at 24 points, and the records area always starts at y 24.
    setFrame(pf::Rect(0, 0, 320, 24));
    endTimeLabel_ = pf::make<pf::Label>(pf::Rect(15, 3, 140, 18));
    oddsTypeLabel_ = pf::make<pf::Label>(pf::Rect(160, 3, 70, 18));
    countLabel_ = pf::make<pf::Label>(pf::Rect(230, 3, 75, 18));
    countLabel_->setTextAlignment(pf::TextAlignment::Right);
    for (const auto& l : {endTimeLabel_, oddsTypeLabel_, countLabel_}) {
        l->setBackgroundColor(pf::Color::clear());
        contentView()->addSubview(l);
    }
    setSelectionStyle(SelectionStyle::None);
}

pf::Ref<JVGuessBriefInfoCell> JVGuessBriefInfoCell::create() { return pf::make<JVGuessBriefInfoCell>(); }

void JVGuessBriefInfoCell::configView() {
    // The theme is applied on every fill, so a cell rebuilt after a theme change picks up the new
    // colours.
    ThemeManager& theme = themeManager();
    contentView()->setBackgroundColor(theme.getColorDicWithKey("kGuessDetailStopBetBGColor"));
    setBackgroundColor(theme.getColorDicWithKey("kGuessDetailStopBetBGColor"));
    for (const auto& l : {endTimeLabel_, oddsTypeLabel_, countLabel_}) {
        ThemedText::styleLabel(l, "kGuessDetailEventInfoTextColor", "kGuessDetailEventInfoTextSize");
    }
}

float JVGuessBriefInfoCell::getCellHeightWithRecordList(const JVList<BetRecord>& records) {
    if (!records) return 24;
    // Items sit at 10 + 40 × i and are 40 tall, so the extra 20 leaves 10 points above and below
    // them. Three records give 24 + 20 + 120 = 164.
    return 24 + 20 + 40.f * float(records->size());
}

void JVGuessBriefInfoCell::getCellWithRecordList(const JVList<BetRecord>& records) {
    configView();
    voteRecordList_ = records;
    size_t n = records ? records->size() : 0;
    // With no records the container is removed and released, so the cell shows only the summary
    // strip.
    if (n == 0) {
        if (betRecordsView_) betRecordsView_->removeFromSuperview();
        betRecordsView_ = nullptr;
        return;
    }
    const float width = frame().size.width;
    if (betRecordsView_) {
        // The subviews are copied into a local vector first, because removing them one by one
        // would change the list being walked.
        std::vector<pf::Ref<pf::View>> old = betRecordsView_->subviews();
        for (const auto& sub : old) sub->removeFromSuperview();
        // The container is resized to the new count, using the same 20 + 40 × n formula as the
        // height method.
        betRecordsView_->setFrame(pf::Rect(0, 24, width, 20 + 40.f * float(n)));
    } else {
        betRecordsView_ = pf::make<pf::View>(pf::Rect(0, 24, width, 20 + 40.f * float(n)));
        contentView()->addSubview(betRecordsView_);
    }
    const float w = betRecordsView_->frame().size.width;
    // A 1-point divider sits at the top of the records area, inset 16 points on each side.
    auto line = pf::make<pf::View>(pf::Rect(16, 0, w - 32, 1));
    line->setBackgroundColor(themeManager().getColorDicWithKey("kGuessDetailStopBetLineColor"));
    betRecordsView_->addSubview(line);
    auto me = self<JVGuessBriefInfoCell>();
    for (size_t i = 0; i < n; ++i) {
        const auto& record = (*records)[i];
        // Record i is placed at y 10 + 40 × i, so the third record sits at y 90.
        auto item = pf::make<JVBetRecordItemView>(pf::Rect(0, 10 + 40.f * float(i), w, 40));
        item->configView();
        item->betItemLabel()->setText(pf::format("已投注 %s %lld积分",
                                                 BettingAccess::shortSideName(record->voteTeam()).c_str(),
                                                 (long long)record->betPoints()));
        // The tag is the record's position in voteRecordList_, which shareBetItem uses to find it.
        item->shareBtn()->setTag(int64_t(i));
        if (auto image = themeManager().themedImageNamed("button"))
            item->shareBtn()->setBackgroundImage(image->resizable({0, 4, 0, 4}), pf::Control::StateNormal);
        item->shareBtn()->addTarget(pf::Action(me, &JVGuessBriefInfoCell::shareBetItem), pf::Control::TouchUpInside);
        betRecordsView_->addSubview(item);
    }
}

void JVGuessBriefInfoCell::shareBetItem(const pf::Ref<pf::Object>& sender) {
    auto button = pf::cast<pf::View>(sender);
    auto d = delegate_.lock();
    // The tap is dropped if the delegate is gone or the tag no longer fits the current list, for
    // example after a shorter list has replaced it.
    if (!button || !d || !voteRecordList_ || size_t(button->tag()) >= voteRecordList_->size()) return;
    d->shareBetItem((*voteRecordList_)[size_t(button->tag())]);
}
