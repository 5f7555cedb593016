// The calendar tool: weekday names, a calendar of one week or one month that pages sideways, and
// under it a pager of the calendar's actions (events and live broadcasts), one day a page: the
// selected day in the middle, its neighbours at the sides, each day's actions in time order at
// the hours they run that day, then the actions without hours. The list is asked for the span the
// calendar shows (again when paging leaves it; a failure there shows over the list with its
// retry), and the shown days that have actions carry a dot. Starts in week view on today; the
// right button and vertical swipes switch the view, the title returns to today.
// Opened by the tool opener for native code 7 through the router. Hub: requestActionsWithStartTime.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "pf/foundation/Date.h"
#include "pf/ui/ScrollView.h"
#include "pf/ui/ScrollViewDelegate.h"
#include "tools/calendar/K6CalendarTable.h"
#include "tools/calendar/K6CalendarView.h"
#include "ui/JVLoadingView.h"
#include "ui/JovaBaseViewController.h"

class ZVTaskFacade;
class ZVTaskResult;

class K6ToolCalendarViewController : public JovaBaseViewController,
                                     public pf::ScrollViewDelegate,
                                     public K6CalendarViewDelegate {
public:
    static constexpr int kYearLabelTag = 1000, kMonthLabelTag = 1001;
    static constexpr int kCalendarStripTag = 1002, kEventPagerTag = 1003;
    static constexpr int kFirstCalendarTag = 1010, kFirstTableTag = 1020;
    static constexpr float kWeekHeight = 44, kMonthHeight = 264, kHeadHeight = 16, kPageWidth = 320;
    static constexpr double kSwitchDuration = 0.4, kScrollDuration = 0.3;

    K6ToolCalendarViewController();
    ~K6ToolCalendarViewController() override;

    void viewDidLoad() override;
    void loadCalendarInfo();
    void canlendarInfoReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void retryLoad();
    void initCalendarScrollViewWithDate(pf::Date date);
    void initTableScrollView();
    void reloadCalendarScrollViewWithDate(pf::Date date);
    void reloadTableViewWithDate(pf::Date date);
    void setNavTitleViewWithDate(std::optional<pf::Date> date);
    void revertToToday();
    void refreshButtonPressed();
    void swipeHandle(uint32_t direction);
    void switchCalendarTypeAnimationWithType(int type);
    void calendarViewSwitchToDate(K6CalendarView& view, pf::Date date) override;
    void scrollViewWillBeginDragging(pf::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(pf::ScrollView& scrollView) override;
    void scrollViewScrollToPositionX(pf::ScrollView& scrollView, float x);
    void backButtonPressed();

    pf::Date currentDate() const { return currentDate_; }
    void setCurrentDate(pf::Date date) { currentDate_ = date; }
    int calendarType() const { return calendarType_; }
    const pf::Ref<pf::ScrollView>& calendarStrip() const { return calendarScrollView_; }
    const pf::Ref<pf::ScrollView>& eventPager() const { return tableScrollView_; }
    pf::Ref<K6CalendarView> calendarPage(int i) const;
    pf::Ref<K6CalendarTable> tablePage(int i) const;
    const pf::Ref<JVLoadingView>& loadingView() const { return loadingView_; }
    const pf::Ref<pf::View>& titleView() const { return titleView_; }
    const std::shared_ptr<K6CalendarTable::EventArray>& eventArray() const { return eventArray_; }
    // The span of the three calendar pages in server milliseconds, [start, end).
    std::pair<int64_t, int64_t> shownSpan() const;
    // The actions running on the day, by when they run from that day, then those without spans.
    K6CalendarTable::EventArray actionsOnDay(pf::Date day) const;
    // The days the calendar shows on which an action has a time span.
    std::vector<pf::Date> eventDays() const;

private:
    float stripHeight(int type) const { return type == K6CalendarView::Month ? kMonthHeight : kWeekHeight; }
    float pagerHeight(int type) const;
    // The date page i (0, 1, 2) shows around d in a type.
    pf::Date pageDate(pf::Date d, int i, int type) const;
    // After the calendar was dated again: the shown days' dots; a span outside the list asks for
    // the list again.
    void calendarRedated();

    pf::Date currentDate_;
    int calendarType_ = K6CalendarView::Week;
    std::shared_ptr<K6CalendarTable::EventArray> eventArray_ = std::make_shared<K6CalendarTable::EventArray>();
    pf::Ref<ZVTaskFacade> requestCalendarInfo_;
    std::optional<std::pair<int64_t, int64_t>> loadedSpan_, askedSpan_;
    pf::Ref<JVLoadingView> loadingView_;
    pf::Ref<pf::ScrollView> calendarScrollView_;
    pf::Ref<pf::ScrollView> tableScrollView_;
    pf::Ref<pf::View> titleView_;
    bool isDragging_ = false;
};
