/*
 * The calendar's event list, acting as its own data source and delegate once create has wired it.
 * Rows come from the shared eventArray_. Each row is filled by fillCell for the page's day_, so a
 * multi-day action shows the hour it runs from on that day. A tap pushes the action's detail
 * screen onto the weakly held navigation controller, if it still exists.
 */
#include "tools/calendar/K6CalendarTable.h"

#include <algorithm>
#include <cmath>

#include "model/K6ActionTime.h"
#include "tools/NSDateCalendar.h"
#include "tools/calendar/K6CalendarTableCell.h"
#include "tools/calendar/K6ToolCalendarDetailViewController.h"

K6CalendarTable::K6CalendarTable(const pf::Rect& frame) : pf::TableView(frame) {
    setSeparatorStyle(SeparatorStyle::None);
}

pf::Ref<K6CalendarTable> K6CalendarTable::create(const pf::Rect& frame) {
    auto table = pf::make<K6CalendarTable>(frame);
    // A table built with the constructor alone has no rows and ignores taps.
    table->setDataSource(pf::Ref<pf::TableViewDataSource>(table));
    table->setDelegate(pf::Ref<pf::TableViewDelegate>(table));
    return table;
}

int32_t K6CalendarTable::numberOfRowsInSection(pf::TableView&, int32_t) {
    // A null array gives zero rows.
    return eventArray_ ? int32_t(eventArray_->size()) : 0;
}

// The day is the half-open window from its midnight to the next midnight, in milliseconds. For
// example, a span from 22:00 the day before to 02:00 and a span from 09:00 to 10:00 both touch the
// day; the first is cut to midnight, so the result is the day's 00:00.
std::optional<int64_t> K6CalendarTable::startOnDay(const K6Action& action, pf::Date day) {
    if (!action.timeList()) return std::nullopt;
    const pf::Date first = calendar::dateWithYear(calendar::year(day), calendar::month(day), calendar::day(day));
    // Rounding rather than truncating keeps a fractional-second error from dropping a millisecond.
    const auto ms = [](pf::Date d) { return int64_t(std::llround(d.timeIntervalSince1970() * 1000)); };
    const int64_t from = ms(first), to = ms(calendar::offsetDay(first, 1));
    std::optional<int64_t> earliest;
    for (const auto& span : *action.timeList()) {
        if (!span) continue;
        // A span whose end is not after its start is widened to one millisecond, so it still
        // touches the day it starts on.
        const int64_t start = int64_t(span->startTime()), end = std::max(int64_t(span->endTime()), start + 1);
        // A span ending exactly at midnight does not touch the following day.
        if (start >= to || end <= from) continue;
        const int64_t onDay = std::max(start, from);
        if (!earliest || onDay < *earliest) earliest = onDay;
    }
    return earliest;
}

void K6CalendarTable::fillCell(K6CalendarTableCell& cell, const K6Action& action, std::optional<pf::Date> day) {
    // The time of day the action starts (on a later day of a long one, that day's start); a row
    // without spans shows no time.
    std::optional<double> startMs;
    if (day) {
        if (auto onDay = startOnDay(action, *day)) startMs = double(*onDay);
    } else if (const auto& spans = action.timeList(); spans && !spans->empty() && spans->front()) {
        startMs = spans->front()->startTime();
    }
    // Milliseconds are divided by 1000 because pf::Date takes seconds.
    cell.timeLabel()->setText(startMs ? calendar::dateStringFromType(pf::Date(*startMs / 1000.0), "HH:mm") : "");
    const std::string& text = action.actionDescription();
    // Types 1 and 2 get a fixed prefix tag, and any other type shows its bare description.
    switch (action.actionType()) {
        case 1: cell.descriptionLabel()->setText("[直播]" + text); break;
        case 2: cell.descriptionLabel()->setText("[活动]" + text); break;
        default: cell.descriptionLabel()->setText(text); break;  // plain, and types we do not know
    }
    cell.videoImageView()->setHidden(action.actionType() != 1);
    // The bell and the arrow always show one at a time.
    cell.bellImageView()->setHidden(!action.hasSetRemind());
    cell.arrowImageView()->setHidden(action.hasSetRemind());
}

pf::Ref<pf::TableViewCell> K6CalendarTable::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    // Colours and fonts are applied only once, when a cell is created; reused cells keep them.
    auto cell = std::dynamic_pointer_cast<K6CalendarTableCell>(table.dequeueReusableCell(kReuseIdentifier));
    if (!cell) {
        cell = pf::make<K6CalendarTableCell>(kReuseIdentifier);
        cell->setBackgroundColor(pf::Color::clear());
        cell->configView();
    }
    cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::Gray);
    // A row outside the array is returned as dequeued, without being filled.
    if (!eventArray_ || indexPath.row < 0 || size_t(indexPath.row) >= eventArray_->size()) return cell;
    // A null action leaves the cell unfilled.
    if (const auto& action = (*eventArray_)[size_t(indexPath.row)]) fillCell(*cell, *action, day_);
    return cell;
}

void K6CalendarTable::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    // A negative row converts to a very large size_t and fails this check.
    if (!eventArray_ || size_t(indexPath.row) >= eventArray_->size()) return;
    const auto& action = (*eventArray_)[size_t(indexPath.row)];
    auto nav = navC_.lock();
    if (!action || !nav) return;
    // The detail screen gets both the action's id and the action itself.
    auto detail = pf::make<K6ToolCalendarDetailViewController>();
    detail->setActionId(action->actionId());
    detail->setAction(action);
    detail->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(detail, true);
}
