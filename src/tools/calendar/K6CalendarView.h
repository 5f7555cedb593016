// The calendar tool's grid: 42 day items (tags 1101 to 1142, seven a row, Monday first) showing
// one month (six weeks from the Monday on or before its first day) or one week in their first
// row. It keeps the selected day, lets the user pick another and tells its delegate. The
// calendar screen (K6ToolCalendarViewController) holds three of them side by side.
#pragma once

#include <optional>
#include <set>
#include <vector>

#include "pf/foundation/Date.h"
#include "pf/ui/View.h"
#include "tools/calendar/K6CalendarItem.h"

class K6CalendarView;

class K6CalendarViewDelegate {
public:
    virtual ~K6CalendarViewDelegate() = default;
    virtual void calendarViewSwitchToDate(K6CalendarView& view, pf::Date date) = 0;
};

class K6CalendarView : public pf::View, public K6CalendarItemDelegate {
public:
    enum Type { Month = 0, Week = 1 };
    static constexpr int kFirstTag = 1101;
    static constexpr int kItemCount = 42;
    static constexpr float kItemSide = 44;

    // A week view of now.
    static pf::Ref<K6CalendarView> create(const pf::Rect& frame);
    static pf::Ref<K6CalendarView> initCalendarViewWithFrame(const pf::Rect& frame, int type);
    explicit K6CalendarView(const pf::Rect& frame);

    void initCalendarView();
    // A missing date changes nothing.
    void reloadCalendarViewWithDate(std::optional<pf::Date> date);
    void switchCalendarViewWithType(int type, std::optional<pf::Date> date);
    void updateCalendarToDate(pf::Date date);
    void markSelectedItemToNoSelected();
    // The tag of the item that shows the date in the current type; 0 for an unknown type.
    int getTagOfItemWithDate(pf::Date date) const;
    void calendarDayPressed(K6CalendarItem& item) override;
    void showNextMonthWithDay(int day);
    void showPreviousMonthWithDay(int day);
    void showNextWeek();
    void showPreviousWeek();
    // The days that have events (any time of each): their items show a dot, now and whenever
    // the grid is dated again.
    void markEventDays(const std::vector<pf::Date>& days);
    bool isEventDay(pf::Date date) const;

    void setDelegate(std::weak_ptr<K6CalendarViewDelegate> delegate) { delegate_ = std::move(delegate); }
    int calendarType() const { return calendarType_; }
    void setCalendarType(int type) { calendarType_ = type; }
    std::optional<pf::Date> currentDate() const { return currentDate_; }
    void setCurrentDate(std::optional<pf::Date> date) { currentDate_ = date; }
    pf::Ref<K6CalendarItem> itemWithTag(int tag) const;

private:
    void moveTo(pf::Date date);
    void applyEventDays();

    std::weak_ptr<K6CalendarViewDelegate> delegate_;
    int calendarType_ = Week;
    std::optional<pf::Date> currentDate_;
    std::set<int> eventDays_;  // year * 10000 + month * 100 + day
};

// The row of weekday names above the grid.
class K6CalendarHeadView : public pf::View, protected ScreenServices {
public:
    explicit K6CalendarHeadView(const pf::Rect& frame);
};
