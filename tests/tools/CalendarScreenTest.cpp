// The calendar tool in a fixed time zone: the grid's dating and marks, paging the calendar and the
// event pager, the week/month switch, day picks, the rows of the event list, and the screen against
// the in-process portal.
#include <gtest/gtest.h>

#include <ctime>

#include "model/K6Action.h"
#include "model/K6ActionTime.h"
#include "pf/foundation/DateFormat.h"
#include "pf/ui/Label.h"
#include "pf/ui/NavigationItem.h"
#include "pf/ui/SwipeGestureRecognizer.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"
#include "tools/NSDateCalendar.h"
#include "tools/calendar/K6CalendarTable.h"
#include "tools/calendar/K6CalendarTableCell.h"
#include "tools/calendar/K6CalendarView.h"
#include "tools/calendar/K6ToolCalendarDetailViewController.h"
#include "tools/calendar/K6ToolCalendarViewController.h"
#include "ui/JVLoadingView.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"

namespace {

constexpr const char* kTz = "Asia/Shanghai";

pf::Date at(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    pf::DateComponents c;
    c.year = y; c.month = m; c.day = d; c.hour = hh; c.minute = mm; c.second = ss;
    return pf::DateFormat::dateFromComponents(c, kTz);
}

pf::Rect frameOf(const pf::Ref<pf::View>& v) { return v->frame(); }

std::string ymd(pf::Date d) { return calendar::dateStringFromType(d, "yyyy-MM-dd HH:mm"); }

class CalendarTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        pf::DateFormat::setDefaultTimeZone(kTz);
        pftest::ScreenTest::SetUp();
    }
    void TearDown() override {
        pftest::ScreenTest::TearDown();
        pf::DateFormat::setDefaultTimeZone("");
    }
    pf::Color color(const char* key) { return ThemeManager::sharedInstance().getColorDicWithKey(key); }
    // The look an item shows: 1 in the month, 2 outside, 3 selected.
    int look(const K6CalendarItem& item) {
        if (!item.selectionMarker()->isHidden()) return 3;
        return item.titleColorForState(pf::Control::StateNormal) == color("kToolCalDayOutColor") ? 2 : 1;
    }
    static std::string day(const pf::Ref<K6CalendarItem>& item) { return calendar::dateStringFromType(item->date(), "M-d"); }
};

// ---- The grid -------------------------------------------------------------------------------------

TEST_F(CalendarTest, GridDatesMonthsAndWeeks) {
    const struct {
        const char* name;
        int type;
        pf::Date date;
        int firstTag, lastTag;
        const char* firstDay;
        const char* lastDay;
        int look;
    } cases[] = {
        {"Feb 2010", K6CalendarView::Month, at(2010, 2, 20), 1101, 1128, "2-1", "2-28", 1},
        {"Feb 2010 tail", K6CalendarView::Month, at(2010, 2, 20), 1129, 1142, "3-1", "3-14", 2},
        {"Jun 2014 head", K6CalendarView::Month, at(2014, 6, 15), 1101, 1106, "5-26", "5-31", 2},
        {"Jun 2014 first", K6CalendarView::Month, at(2014, 6, 15), 1107, 1107, "6-1", "6-1", 1},
        {"Jun 2014 tail", K6CalendarView::Month, at(2014, 6, 15), 1137, 1142, "7-1", "7-6", 2},
        {"week of 18 Jun", K6CalendarView::Week, at(2014, 6, 18, 9, 30), 1101, 1107, "6-16", "6-22", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = K6CalendarView::initCalendarViewWithFrame({0, 0, 320, 264}, c.type);
        view->reloadCalendarViewWithDate(c.date);
        ASSERT_EQ(view->subviews().size(), 42u);
        int selected = 0;
        for (int tag = 1101; tag <= 1142; ++tag) selected += look(*view->itemWithTag(tag)) == 3;
        EXPECT_EQ(selected, 1);
        for (int tag = c.firstTag; tag <= c.lastTag; ++tag) {
            auto item = view->itemWithTag(tag);
            if (tag == c.firstTag) { EXPECT_EQ(day(item), c.firstDay); }
            if (tag == c.lastTag) { EXPECT_EQ(day(item), c.lastDay); }
            if (look(*item) != 3) { EXPECT_EQ(look(*item), c.look) << tag; }
            EXPECT_EQ(ymd(item->date()).substr(11), "00:00");
        }
        // Items stand seven a row, Monday first.
        EXPECT_EQ(view->itemWithTag(1109)->frame(), pf::Rect(6 + 44, 44, 44, 44));
    }
    auto june = K6CalendarView::initCalendarViewWithFrame({0, 0, 320, 264}, K6CalendarView::Month);
    EXPECT_EQ(june->getTagOfItemWithDate(at(2014, 6, 15)), 1121);
    june->setCalendarType(K6CalendarView::Week);
    EXPECT_EQ(june->getTagOfItemWithDate(at(2014, 6, 15)), 1107);
    june->setCalendarType(5);
    EXPECT_EQ(june->getTagOfItemWithDate(at(2014, 6, 15)), 0);

    auto week = K6CalendarView::initCalendarViewWithFrame({0, 0, 320, 264}, K6CalendarView::Week);
    week->reloadCalendarViewWithDate(at(2014, 6, 18, 9, 30));
    EXPECT_EQ(look(*week->itemWithTag(1103)), 3);
    EXPECT_EQ(day(week->itemWithTag(1108)), "6-23");   // the rows below run on
}

TEST_F(CalendarTest, StepsAcrossTheYearEndAndBackAWeek) {
    auto view = K6CalendarView::initCalendarViewWithFrame({0, 0, 320, 264}, K6CalendarView::Month);
    view->reloadCalendarViewWithDate(at(2014, 12, 27, 15));
    view->showNextMonthWithDay(10);
    EXPECT_EQ(ymd(*view->currentDate()), "2015-01-10 00:00");
    view->showPreviousMonthWithDay(10);
    EXPECT_EQ(ymd(*view->currentDate()), "2014-12-10 00:00");
    EXPECT_EQ(look(*view->itemWithTag(view->getTagOfItemWithDate(*view->currentDate()))), 3);

    view->switchCalendarViewWithType(K6CalendarView::Week, at(2014, 6, 16, 8));   // a Monday
    view->showPreviousWeek();
    EXPECT_EQ(ymd(*view->currentDate()), "2014-06-09 08:00");
    view->reloadCalendarViewWithDate(at(2014, 6, 22, 8));   // a Sunday
    view->showPreviousWeek();
    EXPECT_EQ(ymd(*view->currentDate()), "2014-06-09 08:00");
    view->showNextWeek();
    EXPECT_EQ(ymd(*view->currentDate()), "2014-06-16 08:00");

    // No date: nothing changes.
    view->reloadCalendarViewWithDate(std::nullopt);
    view->switchCalendarViewWithType(K6CalendarView::Month, std::nullopt);
    EXPECT_EQ(view->calendarType(), K6CalendarView::Week);
    EXPECT_EQ(ymd(*view->currentDate()), "2014-06-16 08:00");
    EXPECT_EQ(day(view->itemWithTag(1101)), "6-16");
}

TEST_F(CalendarTest, DeselectingDimsOnlyToday) {
    clock().set(at(2014, 6, 18, 10));
    auto view = K6CalendarView::initCalendarViewWithFrame({0, 0, 320, 264}, K6CalendarView::Week);
    view->reloadCalendarViewWithDate(at(2014, 6, 18, 10));
    view->markSelectedItemToNoSelected();
    EXPECT_FLOAT_EQ(view->itemWithTag(1103)->alpha(), 0.6f);
    EXPECT_EQ(view->itemWithTag(1103)->titleColorForState(pf::Control::StateNormal), color("kToolCalTodayColor"));
    view->reloadCalendarViewWithDate(at(2014, 6, 19));
    view->markSelectedItemToNoSelected();
    EXPECT_FLOAT_EQ(view->itemWithTag(1104)->alpha(), 1.0f);
    EXPECT_TRUE(view->itemWithTag(1104)->selectionMarker()->isHidden());
}

// ---- The event list's rows -----------------------------------------------------------------------

pf::Ref<K6Action> action(int type, const std::string& text, std::optional<pf::Date> start, bool remind) {
    auto a = pf::make<K6Action>();
    a->setActionId("a" + std::to_string(type));
    a->setActionType(type);
    a->setActionDescription(text);
    a->setHasSetRemind(remind);
    a->setTimeList(std::make_shared<std::vector<pf::Ref<K6ActionTime>>>());
    if (start) {
        auto span = pf::make<K6ActionTime>();
        span->setStartTime(start->secondsSince1970 * 1000.0);
        span->setEndTime(start->secondsSince1970 * 1000.0 + 3600e3);
        a->timeList()->push_back(span);
    }
    return a;
}

TEST_F(CalendarTest, ARowShowsItsOwnActionOnlyWhenReused) {
    auto cell = pf::make<K6CalendarTableCell>(K6CalendarTable::kReuseIdentifier);
    cell->configView();
    const struct {
        int type;
        std::optional<pf::Date> start;
        bool remind;
        const char* time;
        const char* text;
        bool liveMark;
    } sequence[] = {
        {1, at(2014, 6, 18, 10, 7, 5), true, "10:07", "[直播]决赛", true},
        {7, std::nullopt, false, "", "决赛", false},   // a type we do not know: plain text
        {2, at(2014, 6, 18, 21, 30), false, "21:30", "[活动]决赛", false},
        {0, std::nullopt, true, "", "决赛", false},
        {1, at(2014, 6, 18, 0, 5), false, "00:05", "[直播]决赛", true},
    };
    for (const auto& s : sequence) {
        SCOPED_TRACE(s.text);
        K6CalendarTable::fillCell(*cell, *action(s.type, "决赛", s.start, s.remind));
        EXPECT_EQ(cell->timeLabel()->text(), s.time);
        EXPECT_EQ(cell->descriptionLabel()->text(), s.text);
        EXPECT_EQ(!cell->videoImageView()->isHidden(), s.liveMark);
        EXPECT_EQ(!cell->bellImageView()->isHidden(), s.remind);
        EXPECT_EQ(cell->arrowImageView()->isHidden(), s.remind);
    }
}

// ---- The screen -----------------------------------------------------------------------------------

class CalendarScreenTest : public CalendarTest {
protected:
    pf::Ref<K6ToolCalendarViewController> open(pf::Date now) {
        clock().set(now);
        return show(pf::make<K6ToolCalendarViewController>());
    }
    std::string title(const pf::Ref<K6ToolCalendarViewController>& s) {
        auto year = std::dynamic_pointer_cast<pf::Label>(s->titleView()->viewWithTag(1000));
        auto month = std::dynamic_pointer_cast<pf::Label>(s->titleView()->viewWithTag(1001));
        return year->text() + month->text();
    }
    // The selected item of the middle page.
    std::string selected(const pf::Ref<K6ToolCalendarViewController>& s) {
        auto page = s->calendarPage(1);
        for (int tag = 1101; tag <= 1142; ++tag)
            if (look(*page->itemWithTag(tag)) == 3) return day(page->itemWithTag(tag));
        return "";
    }
    // A finger flicks a paging scroll view one page left (forward) or right (back).
    void page(const pf::Ref<pf::ScrollView>& scroller, int direction) {
        const pf::Rect f = scroller->convertRect(scroller->bounds(), nullptr);
        const float y = f.origin.y + std::min(20.f, f.size.height / 2);
        const float from = direction > 0 ? f.origin.x + 290 : f.origin.x + 30;
        const float to = direction > 0 ? f.origin.x + 30 : f.origin.x + 290;
        ui().drag({from, y}, {to, y}, 0.15, 6);
        fastForwardBy(2);
    }
};

TEST_F(CalendarScreenTest, OpensOnTodaysWeekAndPagesByWeek) {
    auto screen = open(at(2014, 6, 18, 10));
    EXPECT_EQ(screen->calendarType(), K6CalendarView::Week);
    EXPECT_EQ(title(screen), "2014年6月");
    EXPECT_EQ(selected(screen), "6-18");
    EXPECT_EQ(frameOf(screen->calendarStrip()), pf::Rect(0, 16, 320, 44));
    EXPECT_EQ(screen->calendarStrip()->contentOffset().x, 320);
    EXPECT_EQ(day(screen->calendarPage(0)->itemWithTag(1101)), "6-9");
    EXPECT_EQ(day(screen->calendarPage(2)->itemWithTag(1101)), "6-23");
    ASSERT_TRUE(screen->eventPager());
    // Asked for the three weeks it shows, from Monday 9 June to Sunday 29 June; the sample's
    // actions lie around the real today, so none are in that span.
    std::vector<portal::RequestRecord> asked;
    for (const auto& r : portal().get().requestLog())
        if (r.apiPath == "/tool/getCalendarListInfo.json") asked.push_back(r);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(pf::Value(asked.back().params)["startTime"].longLongValue(), int64_t(at(2014, 6, 9).timeIntervalSince1970()) * 1000);
    EXPECT_EQ(pf::Value(asked.back().params)["endTime"].longLongValue(), int64_t(at(2014, 6, 30).timeIntervalSince1970()) * 1000);
    EXPECT_TRUE(screen->eventArray()->empty());
    writeScreenshot("K6ToolCalendarViewController-week");

    const struct { const char* date; const char* title; } steps[] = {
        {"2014-06-23 10:00", "2014年6月"}, {"2014-06-30 10:00", "2014年6月"}, {"2014-07-07 10:00", "2014年7月"}};
    for (const auto& s : steps) {
        page(screen->calendarStrip(), +1);
        EXPECT_EQ(ymd(screen->currentDate()), s.date);
        EXPECT_EQ(title(screen), s.title);
        EXPECT_EQ(screen->calendarStrip()->contentOffset().x, 320);
        EXPECT_EQ(screen->eventPager()->contentOffset().x, 320);   // back in the middle after 0.3 s
    }
    EXPECT_EQ(selected(screen), "7-7");

    // The title returns to today.
    ASSERT_TRUE(ui().tap(screen->titleView()));
    runUntilIdle();
    EXPECT_EQ(title(screen), "2014年6月");
    EXPECT_EQ(selected(screen), "6-18");
}

TEST_F(CalendarScreenTest, SwitchesToTheMonthAndPagesByMonth) {
    auto screen = open(at(2014, 6, 18, 10));
    const float pagerHeight = frameOf(screen->eventPager()).size.height;
    // Swipes up in week view change nothing.
    screen->swipeHandle(pf::SwipeGestureRecognizer::Up);
    fastForwardBy(1);
    EXPECT_EQ(screen->calendarType(), K6CalendarView::Week);

    ASSERT_TRUE(ui().tap(JV::rightButton(*screen->navigationItem())));
    ui().advance(0.2);
    EXPECT_EQ(screen->calendarType(), K6CalendarView::Week) << "the type turns when the animation ends";
    ui().advance(0.25);
    runUntilIdle();
    EXPECT_EQ(screen->calendarType(), K6CalendarView::Month);
    EXPECT_EQ(frameOf(screen->calendarStrip()), pf::Rect(0, 16, 320, 264));
    EXPECT_EQ(frameOf(screen->eventPager()).size.height, pagerHeight - 220);
    EXPECT_EQ(frameOf(screen->tablePage(2)), pf::Rect(640, 0, 320, pagerHeight - 220));
    EXPECT_EQ(selected(screen), "6-18");
    EXPECT_EQ(day(screen->calendarPage(2)->itemWithTag(1101)), "6-30");   // July's grid
    writeScreenshot("K6ToolCalendarViewController-month");

    page(screen->calendarStrip(), +1);
    EXPECT_EQ(ymd(screen->currentDate()), "2014-07-01 00:00");
    EXPECT_EQ(title(screen), "2014年7月");
    page(screen->calendarStrip(), -1);
    EXPECT_EQ(ymd(screen->currentDate()), "2014-06-01 00:00");
    EXPECT_EQ(selected(screen), "6-1");

    // 31 May, a cell of the previous month: the strip slides left, then shows May.
    ASSERT_TRUE(ui().tap(screen->calendarPage(1)->itemWithTag(1106)));
    EXPECT_EQ(title(screen), "2014年5月");
    fastForwardBy(1);
    EXPECT_EQ(ymd(screen->currentDate()), "2014-05-31 00:00");
    EXPECT_EQ(selected(screen), "5-31");
    EXPECT_EQ(day(screen->calendarPage(1)->itemWithTag(1104)), "5-1");
    EXPECT_EQ(screen->calendarStrip()->contentOffset().x, 320);

    // A downward swipe in month view changes nothing; the button returns to the week.
    screen->swipeHandle(pf::SwipeGestureRecognizer::Down);
    fastForwardBy(1);
    EXPECT_EQ(screen->calendarType(), K6CalendarView::Month);
    screen->swipeHandle(pf::SwipeGestureRecognizer::Up);
    fastForwardBy(1);
    EXPECT_EQ(screen->calendarType(), K6CalendarView::Week);
    EXPECT_EQ(frameOf(screen->eventPager()).size.height, pagerHeight);
    EXPECT_EQ(selected(screen), "5-31");
}

TEST_F(CalendarScreenTest, TheEventPagerStepsByDay) {
    auto screen = open(at(2014, 3, 1, 9));
    page(screen->eventPager(), -1);
    EXPECT_EQ(ymd(screen->currentDate()), "2014-02-28 09:00");
    EXPECT_EQ(title(screen), "2014年2月");
    EXPECT_EQ(selected(screen), "2-28");
    EXPECT_EQ(screen->eventPager()->contentOffset().x, 320);
}

TEST_F(CalendarScreenTest, EachDayPageListsOnlyItsActionsInTimeOrderAndEventDaysAreMarked) {
    // The sample calendar lies around the real today (in China, as this calendar is).
    auto screen = open(pf::Date(double(std::time(nullptr))));
    const pf::Date today = screen->currentDate(), tomorrow = calendar::offsetDay(today, 1);
    auto rows = [&](int page) {
        std::vector<std::string> out;
        auto table = screen->tablePage(page);
        for (int32_t r = 0; r < table->numberOfRowsInSection(*table, 0); ++r) {
            auto cell = std::dynamic_pointer_cast<K6CalendarTableCell>(
                static_cast<pf::TableView&>(*table).cellForRowAtIndexPath(pf::IndexPath(0, r)));
            out.push_back(cell->timeLabel()->text() + " " + cell->descriptionLabel()->text());
        }
        return out;
    };
    const std::vector<std::string> todays{"07:07 服务器停机维护，预计两小时", "10:00 [活动]周末天梯双倍积分活动",
                                          "20:00 [直播]职业联赛八强战今晚开打，锁定直播间"};
    const std::vector<std::string> tomorrows{"10:00 [活动]周末天梯双倍积分活动", "14:30 [直播]主播带你从零组一套快攻卡组"};
    EXPECT_EQ(rows(1), todays);
    EXPECT_EQ(rows(2), tomorrows);
    EXPECT_TRUE(rows(0).empty()) << "nothing yesterday";
    // The dots: today and tomorrow, wherever the strip shows them, and no other day.
    int marked = 0;
    for (int page = 0; page < 3; ++page)
        for (int tag = 1101; tag <= 1107; ++tag) {
            auto item = screen->calendarPage(page)->itemWithTag(tag);
            const bool eventDay = calendar::isEqualDayWithDate(item->date(), today) || calendar::isEqualDayWithDate(item->date(), tomorrow);
            EXPECT_EQ(!item->eventMarker()->isHidden(), eventDay) << day(item);
            marked += eventDay;
        }
    EXPECT_EQ(marked, 2);
    writeScreenshot("K6ToolCalendarViewController-day");

    // Picking tomorrow lists tomorrow's.
    pf::Ref<K6CalendarItem> next;
    for (int page = 1; page < 3 && !next; ++page)
        for (int tag = 1101; tag <= 1107; ++tag)
            if (calendar::isEqualDayWithDate(screen->calendarPage(page)->itemWithTag(tag)->date(), tomorrow))
                next = screen->calendarPage(page)->itemWithTag(tag);
    ASSERT_TRUE(next);
    if (next->superview() == screen->calendarPage(1)) {
        ASSERT_TRUE(ui().tap(next));
        fastForwardBy(1);
        EXPECT_EQ(rows(1), tomorrows);
        EXPECT_EQ(rows(0), todays);
    }
}

TEST_F(CalendarScreenTest, ListsTheActionsAndOpensADetail) {
    auto screen = open(pf::Date(double(std::time(nullptr))));
    auto table = screen->tablePage(1);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->numberOfRowsInSection(*table, 0), 3);
    auto first = std::dynamic_pointer_cast<K6CalendarTableCell>(static_cast<pf::TableView&>(*table).cellForRowAtIndexPath(pf::IndexPath(0, 2)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->descriptionLabel()->text(), "[直播]职业联赛八强战今晚开打，锁定直播间");
    EXPECT_EQ(first->timeLabel()->text(), "20:00");
    EXPECT_FALSE(first->bellImageView()->isHidden());
    ASSERT_TRUE(ui().tap(first));
    fastForwardBy(1);
    auto detail = top<K6ToolCalendarDetailViewController>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->actionId(), "c101");
    EXPECT_TRUE(ui().findByText("活动详情"));
    EXPECT_TRUE(ui().findByText("职业联赛八强战直播"));
    writeScreenshot("K6ToolCalendarDetailViewController-loaded");
}

TEST_F(CalendarScreenTest, AFailedListShowsTheFailureAndRetries) {
    portal::Fault fault;
    fault.path = "/tool/getCalendarListInfo.json";
    fault.cutConnection = true;
    fault.count = 100;
    portal().get().addFault(fault);
    auto screen = open(at(2014, 6, 18, 10));
    EXPECT_FALSE(screen->eventPager());
    ASSERT_TRUE(screen->loadingView()->superview());
    EXPECT_FALSE(screen->loadingView()->retryBtn()->isHidden());
    EXPECT_EQ(screen->loadingView()->frame(), pf::Rect(0, 60, 320, 568 - 64 - 60));
    // The calendar works without the list.
    page(screen->calendarStrip(), +1);
    EXPECT_EQ(ymd(screen->currentDate()), "2014-06-23 10:00");
    writeScreenshot("K6ToolCalendarViewController-failed");
    portal().get().clearFaults();
    ASSERT_TRUE(ui().tap(screen->loadingView()->retryBtn()));
    runUntilIdle();
    EXPECT_FALSE(screen->loadingView()->superview());
    ASSERT_TRUE(screen->eventPager());
    // The retry asks for the weeks shown now, around Monday 23 June.
    const auto log = portal().get().requestLog();
    const portal::RequestRecord* last = nullptr;
    for (const auto& r : log)
        if (r.apiPath == "/tool/getCalendarListInfo.json") last = &r;
    ASSERT_TRUE(last);
    EXPECT_EQ(pf::Value(last->params)["startTime"].longLongValue(), int64_t(at(2014, 6, 16).timeIntervalSince1970()) * 1000);
    EXPECT_EQ(pf::Value(last->params)["endTime"].longLongValue(), int64_t(at(2014, 7, 7).timeIntervalSince1970()) * 1000);
}

}  // namespace
