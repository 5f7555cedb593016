#include "tools/calendar/K6CalendarTable.h"

#include "model/K6ActionTime.h"
#include "tools/NSDateCalendar.h"
#include "tools/calendar/K6CalendarTableCell.h"
#include "tools/calendar/K6ToolCalendarDetailViewController.h"

K6CalendarTable::K6CalendarTable(const pf::Rect& frame) : pf::TableView(frame) {
    setSeparatorStyle(SeparatorStyle::None);
}

pf::Ref<K6CalendarTable> K6CalendarTable::create(const pf::Rect& frame) {
    auto table = pf::make<K6CalendarTable>(frame);
    table->setDataSource(pf::Ref<pf::TableViewDataSource>(table));
    table->setDelegate(pf::Ref<pf::TableViewDelegate>(table));
    return table;
}

int32_t K6CalendarTable::numberOfRowsInSection(pf::TableView&, int32_t) {
    return eventArray_ ? int32_t(eventArray_->size()) : 0;
}

void K6CalendarTable::fillCell(K6CalendarTableCell& cell, const K6Action& action) {
    // The time of day the action starts; a row without spans shows no time.
    const auto& spans = action.timeList();
    if (spans && !spans->empty() && spans->front())
        cell.timeLabel()->setText(calendar::dateStringFromType(pf::Date(spans->front()->startTime() / 1000.0), "HH:mm"));
    else
        cell.timeLabel()->setText("");
    const std::string& text = action.actionDescription();
    switch (action.actionType()) {
        case 1: cell.descriptionLabel()->setText("[直播]" + text); break;
        case 2: cell.descriptionLabel()->setText("[活动]" + text); break;
        default: cell.descriptionLabel()->setText(text); break;   // plain, and types we do not know
    }
    cell.videoImageView()->setHidden(action.actionType() != 1);
    cell.bellImageView()->setHidden(!action.hasSetRemind());
    cell.arrowImageView()->setHidden(action.hasSetRemind());
}

pf::Ref<pf::TableViewCell> K6CalendarTable::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<K6CalendarTableCell>(table.dequeueReusableCell(kReuseIdentifier));
    if (!cell) {
        cell = pf::make<K6CalendarTableCell>(kReuseIdentifier);
        cell->setBackgroundColor(pf::Color::clear());
        cell->configView();
    }
    cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::Gray);
    if (!eventArray_ || indexPath.row < 0 || size_t(indexPath.row) >= eventArray_->size()) return cell;
    if (const auto& action = (*eventArray_)[size_t(indexPath.row)]) fillCell(*cell, *action);
    return cell;
}

void K6CalendarTable::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    if (!eventArray_ || size_t(indexPath.row) >= eventArray_->size()) return;
    const auto& action = (*eventArray_)[size_t(indexPath.row)];
    auto nav = navC_.lock();
    if (!action || !nav) return;
    auto detail = pf::make<K6ToolCalendarDetailViewController>();
    detail->setActionId(action->actionId());
    detail->setAction(action);
    detail->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(detail, true);
}
