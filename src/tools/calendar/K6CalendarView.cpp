/*
 * A grid of kItemCount day items, tagged from kFirstTag, showing either a week or a month around
 * currentDate_. updateCalendarToDate dates each item relative to the given day, marks it, and
 * reapplies the event dots. Event days are kept as year-month-day integer keys. The view is each
 * item's delegate and passes presses on to its own weakly held delegate. The moving methods
 * deselect the old item while currentDate_ still points to it, then redate the grid.
 */
#include "tools/calendar/K6CalendarView.h"

#include "pf/runtime/Clock.h"
#include "pf/ui/Label.h"
#include "tools/NSDateCalendar.h"
#include "ui/ThemeManager.h"

// ---- Layout ---------------------------------------------------------------------------------------

K6CalendarView::K6CalendarView(const pf::Rect& frame) : pf::View(frame) {
    setBackgroundColor(pf::Color::white());
    // Starting at now lets initCalendarView build the items.
    currentDate_ = pf::Clock::current().now();
}

// create always starts in Week mode.
pf::Ref<K6CalendarView> K6CalendarView::create(const pf::Rect& frame) { return initCalendarViewWithFrame(frame, Week); }

pf::Ref<K6CalendarView> K6CalendarView::initCalendarViewWithFrame(const pf::Rect& frame, int type) {
    auto view = pf::make<K6CalendarView>(frame);
    view->calendarType_ = type;
    view->initCalendarView();
    return view;
}

void K6CalendarView::initCalendarView() {
    if (!currentDate_) return;
    // Iterates over a copy because removing a subview changes the list. The new items stay undated
    // until an update call.
    for (const auto& v : std::vector<pf::Ref<pf::View>>(subviews())) v->removeFromSuperview();
    auto me = self<K6CalendarView>();
    for (int i = 0; i < kItemCount; ++i) {
        // Item i sits in column i mod 7 and row i / 7, shifted 6 points right; for example, i = 9
        // is column 2, row 1.
        auto item =
            K6CalendarItem::create({6 + kItemSide * float(i % 7), kItemSide * float(i / 7), kItemSide, kItemSide});
        item->setTag(kFirstTag + i);
        item->setDelegate(std::static_pointer_cast<K6CalendarItemDelegate>(me));
        addSubview(item);
    }
}

pf::Ref<K6CalendarItem> K6CalendarView::itemWithTag(int tag) const {
    // Returns the first subview with the tag, or null if that subview is not a day item.
    for (const auto& v : subviews())
        if (v->tag() == tag) return std::dynamic_pointer_cast<K6CalendarItem>(v);
    return nullptr;
}

// ---- Dating ---------------------------------------------------------------------------------------

void K6CalendarView::reloadCalendarViewWithDate(std::optional<pf::Date> date) {
    if (!date) return;
    currentDate_ = date;
    updateCalendarToDate(*date);
}

void K6CalendarView::switchCalendarViewWithType(int type, std::optional<pf::Date> date) {
    if (!date) return;
    calendarType_ = type;
    currentDate_ = date;
    updateCalendarToDate(*date);
}

void K6CalendarView::updateCalendarToDate(pf::Date d) {
    if (calendarType_ == Month) {
        // n is the number of days in d's month and f is the weekday of its first day. Item i is in
        // the month when f ≤ i+1 < f+n. For example, with d on the 10th, f = 3 and n = 30, items 2
        // to 31 are in the month and item 11 gets offset 0, so it is selected.
        const int n = calendar::numDaysInCurrMonth(d);
        const int f = calendar::firstWeekDayInMonth(d);
        const int dayOfD = calendar::day(d);
        for (int i = 0; i < kItemCount; ++i) {
            auto item = itemWithTag(kFirstTag + i);
            if (!item) continue;
            item->markItemWithState(f <= i + 1 && i + 1 < f + n ? K6CalendarItem::InMonth : K6CalendarItem::OutOfMonth);
            const int offset = i + 2 - f - dayOfD;
            item->setDate(calendar::offsetDay(d, offset));
            if (offset == 0) item->markItemWithState(K6CalendarItem::Selected);
        }
    } else if (calendarType_ == Week) {
        // Item i gets d plus (i − w + 1) days, where w is d's weekday; for example, with w = 3,
        // items 0 to 6 cover d−2 to d+4, and item 2 is selected.
        const int w = calendar::getWeekdayFromDate(d);
        for (int i = 0; i < kItemCount; ++i) {
            auto item = itemWithTag(kFirstTag + i);
            if (!item) continue;
            item->setDate(calendar::offsetDay(d, i - w + 1));
            item->markItemWithState(K6CalendarItem::InMonth);
            if (i - w + 1 == 0) item->markItemWithState(K6CalendarItem::Selected);
        }
    }
    // The items now carry new dates, so their dots must be recomputed.
    applyEventDays();
}

namespace {

// Year·10000 + month·100 + day, so month 5, day 9 adds 509 to year·10000, and keys for different
// days never collide.
int dayKey(pf::Date d) { return calendar::year(d) * 10000 + calendar::month(d) * 100 + calendar::day(d); }

}  // namespace

void K6CalendarView::markEventDays(const std::vector<pf::Date>& days) {
    // Replaces the previous set rather than adding to it.
    eventDays_.clear();
    for (const auto& d : days) eventDays_.insert(dayKey(d));
    applyEventDays();
}

bool K6CalendarView::isEventDay(pf::Date date) const { return eventDays_.count(dayKey(date)) > 0; }

void K6CalendarView::applyEventDays() {
    for (int i = 0; i < kItemCount; ++i)
        if (auto item = itemWithTag(kFirstTag + i)) item->setHasEvent(isEventDay(item->date()));
}

int K6CalendarView::getTagOfItemWithDate(pf::Date date) const {
    // Week: tag 1100 plus the weekday. Month: 1099 plus the day plus the first day's weekday, so
    // day 10 with first weekday 3 gives 1112. Any other type gives 0, which matches no item.
    if (calendarType_ == Week) return 1100 + calendar::getWeekdayFromDate(date);
    if (calendarType_ == Month) return 1099 + calendar::day(date) + calendar::firstWeekDayInMonth(date);
    return 0;
}

void K6CalendarView::markSelectedItemToNoSelected() {
    // Deselects the item that shows currentDate_; nothing happens if no item has that tag.
    if (!currentDate_) return;
    if (auto item = itemWithTag(getTagOfItemWithDate(*currentDate_)))
        item->markItemWithState(K6CalendarItem::Deselected);
}

// ---- Actions --------------------------------------------------------------------------------------

void K6CalendarView::calendarDayPressed(K6CalendarItem& item) {
    // The pressed item marked itself already; marking the old one first keeps a re-press selected.
    markSelectedItemToNoSelected();
    // The date is stored at midnight, so currentDate_ and the delegate see the day without its
    // time.
    item.markItemWithState(K6CalendarItem::Selected);
    const pf::Date d =
        calendar::dateWithYear(calendar::year(item.date()), calendar::month(item.date()), calendar::day(item.date()));
    currentDate_ = d;
    if (auto delegate = delegate_.lock()) delegate->calendarViewSwitchToDate(*this, d);
}

void K6CalendarView::moveTo(pf::Date date) {
    markSelectedItemToNoSelected();
    // The old item must be deselected before currentDate_ changes, because its tag is computed
    // from currentDate_.
    currentDate_ = date;
    updateCalendarToDate(date);
}

void K6CalendarView::showNextMonthWithDay(int day) {
    if (!currentDate_) return;
    // December rolls over to January of the next year; the day number is passed on unchanged.
    int y = calendar::year(*currentDate_), m = calendar::month(*currentDate_) + 1;
    if (m > 12) m = 1, ++y;
    moveTo(calendar::dateWithYear(y, m, day));
}

void K6CalendarView::showPreviousMonthWithDay(int day) {
    if (!currentDate_) return;
    int y = calendar::year(*currentDate_), m = calendar::month(*currentDate_) - 1;
    if (m < 1) m = 12, --y;
    moveTo(calendar::dateWithYear(y, m, day));
}

void K6CalendarView::showNextWeek() {
    if (!currentDate_) return;
    // 1 − w days from d is what item 0 shows in Week mode, so 8 − w is that day plus seven; for
    // example, w = 3 moves five days.
    moveTo(calendar::offsetDay(*currentDate_, 8 - calendar::getWeekdayFromDate(*currentDate_)));
}

void K6CalendarView::showPreviousWeek() {
    if (!currentDate_) return;
    // (1 − w) − 7 days: the day item 0 shows, one week earlier.
    moveTo(calendar::offsetDay(*currentDate_, -6 - calendar::getWeekdayFromDate(*currentDate_)));
}

// ---- Weekday names --------------------------------------------------------------------------------

K6CalendarHeadView::K6CalendarHeadView(const pf::Rect& frame) : pf::View(frame) {
    // Seven fixed weekday labels in 44-point columns that start at x 6, like the grid's items.
    static const char* const kNames[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
    ThemeManager& theme = themeManager();
    for (int i = 0; i < 7; ++i) {
        // A line of the weekday font needs more than 12 points; the row keeps its 16.
        auto label = pf::make<pf::Label>(pf::Rect(6 + 44 * float(i), 1, 44, 15));
        label->setText(kNames[i]);
        label->setTextAlignment(pf::TextAlignment::Center);
        label->setBackgroundColor(pf::Color::white());
        label->setFont(theme.getFontWithIdentifier("kToolCalWeekSize"));
        label->setTextColor(theme.getColorDicWithKey("kToolCalWeekColor"));
        addSubview(label);
    }
}
