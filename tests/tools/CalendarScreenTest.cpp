// The calendar tool in a fixed time zone on the manual clock: the grid's dating and marks, paging
// the calendar and the event pager, the week/month switch, day picks, the rows of the event list,
// and the screen against a scripted calendar service around a fixed Wednesday.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "model/K6Action.h"
#include "model/K6ActionTime.h"
#include "pf/foundation/DateFormat.h"
#include "pf/foundation/Json.h"
#include "pf/ui/Label.h"
#include "pf/ui/NavigationItem.h"
#include "pf/ui/SwipeGestureRecognizer.h"
#include "support/screens/ScreenTest.h"
#include "tools/NSDateCalendar.h"
#include "tools/calendar/K6CalendarTable.h"
#include "tools/calendar/K6CalendarTableCell.h"
#include "tools/calendar/K6CalendarView.h"
#include "tools/calendar/K6ToolCalendarDetailViewController.h"
#include "tools/calendar/K6ToolCalendarViewController.h"
#include "ui/JVLoadingView.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"

namespace {

// Tests the calendar tool with the default time zone pinned to kTz for each test and reset
// afterwards, with every date built by at() on the manual clock. CalendarTest reads an item's look
// from its selection marker and title colour, and the first tests use it to check the 42-item grid
// of K6CalendarView, its stepping by month and week, and how K6CalendarTable fills a reused row.
// CalendarScreenTest runs the whole screen against a scripted handler on kPath. The handler
// answers from actions_, which add() fills under mutex_, and sends a cut-off body while failing_
// is set. The page() helper drives the strip and the event pager with real drags.
constexpr const char* kTz = "Asia/Shanghai";

// Builds a wall-clock time in kTz, so the fields mean the same moment whatever zone the host runs
// in. Fields left out default to zero, so at(2014, 6, 18) is midnight starting 18 June.
pf::Date at(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    pf::DateComponents c;
    c.year = y;
    c.month = m;
    c.day = d;
    c.hour = hh;
    c.minute = mm;
    c.second = ss;
    return pf::DateFormat::dateFromComponents(c, kTz);
}

pf::Rect frameOf(const pf::Ref<pf::View>& v) { return v->frame(); }

// Keeps the minutes so tests can check the time part; substr(11) skips the eleven characters of
// "yyyy-MM-dd " and leaves "HH:mm".
std::string ymd(pf::Date d) { return calendar::dateStringFromType(d, "yyyy-MM-dd HH:mm"); }

class CalendarTest : public pftest::ScreenTest {
protected:
    explicit CalendarTest(pftest::ScreenServer server = pftest::ScreenServer::None) : ScreenTest(server) {}
    void SetUp() override {
        // Set before the base SetUp so anything built during setup already formats in kTz;
        // TearDown resets it only after the base teardown has finished with the screens.
        pf::DateFormat::setDefaultTimeZone(kTz);
        pftest::ScreenTest::SetUp();
    }
    void TearDown() override {
        pftest::ScreenTest::TearDown();
        pf::DateFormat::setDefaultTimeZone("");
    }
    pf::Color color(const char* key) { return ScreenServices::currentThemeManager().getColorDicWithKey(key); }
    // The look an item shows: 1 in the month, 2 outside, 3 selected.
    int look(const K6CalendarItem& item) {
        // The marker is checked first, so a selected item outside the month reads 3, not 2; only
        // the out-of-month title colour tells 2 from 1.
        if (!item.selectionMarker()->isHidden()) return 3;
        return item.titleColorForState(pf::Control::StateNormal) == color("kToolCalDayOutColor") ? 2 : 1;
    }
    static std::string day(const pf::Ref<K6CalendarItem>& item) {
        return calendar::dateStringFromType(item->date(), "M-d");
    }
};

// ---- The grid -------------------------------------------------------------------------------------

TEST_F(CalendarTest, GridDatesMonthsAndWeeks) {
    // Each case names a run of tags with the dates of its first and last items and the look of its
    // unselected items. Feb 2010 begins on a Monday, so 1101 is 1 Feb, 1128 is 28 Feb, and 1129 to
    // 1142 are 1 to 14 March in the outside look. 1 June 2014 is a Sunday, so the June grid opens
    // on Monday 26 May at 1101 and reaches 1 June at 1107.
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
        // Both types build 42 items, six rows of seven; in week view the rows past the first keep
        // counting days on, as the last check of this test shows.
        ASSERT_EQ(view->subviews().size(), 42u);
        int selected = 0;
        // Whatever the type or date, exactly one item in the grid bears the selection marker.
        for (int tag = 1101; tag <= 1142; ++tag) selected += look(*view->itemWithTag(tag)) == 3;
        EXPECT_EQ(selected, 1);
        for (int tag = c.firstTag; tag <= c.lastTag; ++tag) {
            auto item = view->itemWithTag(tag);
            if (tag == c.firstTag) {
                EXPECT_EQ(day(item), c.firstDay);
            }
            if (tag == c.lastTag) {
                EXPECT_EQ(day(item), c.lastDay);
            }
            if (look(*item) != 3) {
                EXPECT_EQ(look(*item), c.look) << tag;
            }
            // Every item holds midnight, even when the date passed in carries a time, as the week
            // case's 09:30 does.
            EXPECT_EQ(ymd(item->date()).substr(11), "00:00");
        }
        // Items stand seven a row, Monday first.
        EXPECT_EQ(view->itemWithTag(1109)->frame(), pf::Rect(6 + 44, 44, 44, 44));
    }
    auto june = K6CalendarView::initCalendarViewWithFrame({0, 0, 320, 264}, K6CalendarView::Month);
    // The tag follows from the date alone, without a reload. In June's month grid 15 June is 14
    // days after 1 June at 1107, so it is 1121. In week view that Sunday is the seventh item,
    // 1107. Any type other than Month or Week yields 0.
    EXPECT_EQ(june->getTagOfItemWithDate(at(2014, 6, 15)), 1121);
    june->setCalendarType(K6CalendarView::Week);
    EXPECT_EQ(june->getTagOfItemWithDate(at(2014, 6, 15)), 1107);
    june->setCalendarType(5);
    EXPECT_EQ(june->getTagOfItemWithDate(at(2014, 6, 15)), 0);

    auto week = K6CalendarView::initCalendarViewWithFrame({0, 0, 320, 264}, K6CalendarView::Week);
    week->reloadCalendarViewWithDate(at(2014, 6, 18, 9, 30));
    // 18 June 2014 is a Wednesday, the third column, so it is tag 1103.
    EXPECT_EQ(look(*week->itemWithTag(1103)), 3);
    EXPECT_EQ(day(week->itemWithTag(1108)), "6-23");  // the rows below run on
}

TEST_F(CalendarTest, StepsAcrossTheYearEndAndBackAWeek) {
    auto view = K6CalendarView::initCalendarViewWithFrame({0, 0, 320, 264}, K6CalendarView::Month);
    view->reloadCalendarViewWithDate(at(2014, 12, 27, 15));
    // From 27 December at 15:00, showNextMonthWithDay(10) crosses into 2015 and lands on 10
    // January at midnight; stepping back reaches 10 December, and the item for that date carries
    // the selection.
    view->showNextMonthWithDay(10);
    EXPECT_EQ(ymd(*view->currentDate()), "2015-01-10 00:00");
    view->showPreviousMonthWithDay(10);
    EXPECT_EQ(ymd(*view->currentDate()), "2014-12-10 00:00");
    EXPECT_EQ(look(*view->itemWithTag(view->getTagOfItemWithDate(*view->currentDate()))), 3);

    view->switchCalendarViewWithType(K6CalendarView::Week, at(2014, 6, 16, 8));  // a Monday
    // A step back goes to the Monday of the week before and keeps the hour. From Monday 16 June
    // and from Sunday 22 June alike it reaches 9 June. Going seven days back from the Sunday would
    // have given 15 June instead.
    view->showPreviousWeek();
    EXPECT_EQ(ymd(*view->currentDate()), "2014-06-09 08:00");
    view->reloadCalendarViewWithDate(at(2014, 6, 22, 8));  // a Sunday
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
    // The clock makes 18 June today. Deselecting today's item leaves it at 0.6 alpha in today's
    // colour; deselecting another day (19 June, tag 1104) restores full alpha and hides its
    // marker.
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
    // The id comes from the type, so two actions of the same type share an id. Times are
    // milliseconds since 1970, and the one span is an hour long; without a start the time list
    // stays empty.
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
    // A single cell is filled again for each step, so every label and image must be reset: the
    // no-start steps must show an empty time after a row that showed one. The bell follows remind
    // and the arrow shows only when the bell is hidden. Type 1 alone shows the live mark, and type
    // 7 gets no prefix.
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
        {7, std::nullopt, false, "", "决赛", false},  // a type we do not know: plain text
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

TEST_F(CalendarTest, ALongActionShowsTheHoursOfEachDay) {
    // Two spans: one through the night into the third day, one a day later; the row of each day
    // shows when the action runs that day.
    auto a = action(1, "通宵挑战赛", std::nullopt, false);
    // The first span runs from 22:00 on the 19th to 06:00 on the 21st; the second runs 19:30 to
    // 21:00 on the 22nd. The hour of d.day does not matter: 19 June asked at 08:00 still gives
    // 22:00. The 20th and the 21st lie inside the night-long span, so their rows start at 00:00,
    // the beginning of that day.
    for (auto [start, end] : {std::pair{at(2014, 6, 19, 22), at(2014, 6, 21, 6)},
                              std::pair{at(2014, 6, 22, 19, 30), at(2014, 6, 22, 21)}}) {
        auto span = pf::make<K6ActionTime>();
        span->setStartTime(start.secondsSince1970 * 1000.0);
        span->setEndTime(end.secondsSince1970 * 1000.0);
        a->timeList()->push_back(span);
    }
    const struct {
        pf::Date day;
        const char* time;  // nullptr: the action is not on that day
    } days[] = {
        {at(2014, 6, 18), nullptr}, {at(2014, 6, 19, 8), "22:00"}, {at(2014, 6, 20, 23), "00:00"},
        {at(2014, 6, 21), "00:00"}, {at(2014, 6, 22), "19:30"},    {at(2014, 6, 23), nullptr},
    };
    auto cell = pf::make<K6CalendarTableCell>(K6CalendarTable::kReuseIdentifier);
    for (const auto& d : days) {
        SCOPED_TRACE(ymd(d.day));
        EXPECT_EQ(K6CalendarTable::startOnDay(*a, d.day).has_value(), d.time != nullptr);
        if (!d.time) continue;
        K6CalendarTable::fillCell(*cell, *a, d.day);
        EXPECT_EQ(cell->timeLabel()->text(), d.time);
    }
}

// ---- The screen -----------------------------------------------------------------------------------

// The calendar the scripted server keeps: actions with spans in server milliseconds. Asked for a
// span it answers the actions with a span in it, as the service does.
class CalendarScreenTest : public CalendarTest {
protected:
    CalendarScreenTest() : CalendarTest(pftest::ScreenServer::Scripted) {}
    void SetUp() override {
        CalendarTest::SetUp();
        // The handler reads startTime and endTime as milliseconds and returns every stored action
        // that has a span overlapping [from, to). Actions with no spans go into every answer. It
        // reads actions_ under the same mutex_ that add() takes.
        server().respond(kPath, [this](const pftest::RecordedRequest& r) {
            // A 200 whose body is cut after five bytes, so the client receives only the start of a
            // JSON object; the screen treats this as a failed list.
            if (failing_) return pftest::ScriptedResponse{.status = 200, .body = "{\"resCode\":0,", .cutAfter = 5};
            const int64_t from = std::atoll(r.param("startTime").c_str()), to = std::atoll(r.param("endTime").c_str());
            pf::Array list;
            std::lock_guard<std::mutex> lock(mutex_);
            for (const pf::Value& a : actions_) {
                bool inSpan = false;
                for (const pf::Value& span : a["timeList"].asArray() ? *a["timeList"].asArray() : pf::Array())
                    inSpan |= span["startTime"].longLongValue() < to &&
                              std::max(span["endTime"].longLongValue(), span["startTime"].longLongValue() + 1) > from;
                if (inSpan || a["timeList"].asArray()->empty()) list.push_back(a);
            }
            pf::Value body(
                pf::Dictionary{{"resCode", 0}, {"data", pf::Dictionary{{"actionList", pf::Value(std::move(list))}}}});
            return pftest::ScriptedResponse{
                .status = 200, .body = pf::Json::write(body), .contentType = "application/json"};
        });
    }
    static constexpr const char* kPath = "/tool/getCalendarListInfo.json";
    // Drops any fraction of a second before scaling, so the values match the whole-second dates
    // that at() builds and the query parameters the screen sends.
    static int64_t msOf(pf::Date d) { return int64_t(d.timeIntervalSince1970()) * 1000; }

    void add(const char* id, int type, const char* title, const char* text, bool remind,
             std::vector<std::pair<pf::Date, pf::Date>> spans) {
        pf::Array times;
        for (const auto& [start, end] : spans)
            times.push_back(pf::Value(pf::Dictionary{{"startTime", msOf(start)}, {"endTime", msOf(end)}}));
        std::lock_guard<std::mutex> lock(mutex_);
        actions_.push_back(pf::Value(pf::Dictionary{{"actionId", id},
                                                    {"actionType", type},
                                                    {"title", title},
                                                    {"description", text},
                                                    {"detail", ""},
                                                    {"hasRemind", remind},
                                                    {"setRemind", remind},
                                                    {"timeList", pf::Value(std::move(times))}}));
    }
    // Around Wednesday 18 June 2014: a maintenance in the morning, an event on two days, the
    // evening's live show, tomorrow's lesson, a night-long show into Saturday, and a sign-up
    // without hours.
    void addTheWeeksActions() {
        add("c103", 0, "新版本更新维护", "服务器停机维护，预计两小时", false,
            {{at(2014, 6, 18, 7, 7), at(2014, 6, 18, 9, 7)}});
        add("c102", 2, "周末双倍积分", "周末天梯双倍积分活动", false,
            {{at(2014, 6, 18, 10), at(2014, 6, 18, 23, 59)}, {at(2014, 6, 19, 10), at(2014, 6, 19, 23, 59)}});
        add("c101", 1, "职业联赛八强战直播", "职业联赛八强战今晚开打，锁定直播间", true,
            {{at(2014, 6, 18, 20), at(2014, 6, 18, 23)}});
        add("c104", 1, "新手教学直播", "主播带你从零组一套快攻卡组", false,
            {{at(2014, 6, 19, 14, 30), at(2014, 6, 19, 16)}});
        add("c106", 1, "通宵挑战赛", "通宵挑战赛全程直播", false, {{at(2014, 6, 19, 22), at(2014, 6, 21, 6)}});
        // With no spans, the handler returns the sign-up for every request: the screen lists it on
        // each day, last and with an empty time, and it puts a dot on no day.
        add("c105", 2, "城市赛报名", "城市赛报名通道开放，名额有限", false, {});
    }
    std::vector<pftest::RecordedRequest> asked() { return server().requestsTo(kPath); }

    pf::Ref<K6ToolCalendarViewController> open(pf::Date now) {
        // The clock is set before the screen is built, so the screen takes `now` as today when it
        // first loads.
        clock().set(now);
        return show(pf::make<K6ToolCalendarViewController>());
    }
    std::string title(const pf::Ref<K6ToolCalendarViewController>& s) {
        // The title view holds the year and the month in two labels, tagged 1000 and 1001; joined
        // they read as in "2014年6月".
        auto year = std::dynamic_pointer_cast<pf::Label>(s->titleView()->viewWithTag(1000));
        auto month = std::dynamic_pointer_cast<pf::Label>(s->titleView()->viewWithTag(1001));
        return year->text() + month->text();
    }
    // The selected item of the middle page.
    std::string selected(const pf::Ref<K6ToolCalendarViewController>& s) {
        // The strip keeps three pages; page 1 is the one in view and pages 0 and 2 are its
        // neighbours.
        auto page = s->calendarPage(1);
        for (int tag = 1101; tag <= 1142; ++tag)
            if (look(*page->itemWithTag(tag)) == 3) return day(page->itemWithTag(tag));
        return "";
    }
    static pf::Ref<K6CalendarTableCell> cell(const pf::Ref<K6ToolCalendarViewController>& s, int page, int row) {
        auto table = s->tablePage(page);
        // Asks the table's data source for the row directly, so a row is built even if it is not
        // on screen.
        return std::dynamic_pointer_cast<K6CalendarTableCell>(
            static_cast<pf::TableView&>(*table).cellForRowAtIndexPath(pf::IndexPath(0, row)));
    }
    // The rows of a list page: time and text.
    std::vector<std::string> rows(const pf::Ref<K6ToolCalendarViewController>& s, int page) {
        std::vector<std::string> out;
        auto table = s->tablePage(page);
        // Each entry is time, a space, then text; a row with no hours therefore starts with a
        // space, as the sign-up's entries do.
        for (int32_t r = 0; r < table->numberOfRowsInSection(*table, 0); ++r)
            if (auto c = cell(s, page, r)) out.push_back(c->timeLabel()->text() + " " + c->descriptionLabel()->text());
        return out;
    }
    // The days of the week pages that carry a dot.
    std::vector<std::string> dotted(const pf::Ref<K6ToolCalendarViewController>& s) {
        std::vector<std::string> out;
        // Only tags 1101 to 1107, the first row of each page, are read, so this suits week view,
        // where the three pages are three weeks.
        for (int page = 0; page < 3; ++page)
            for (int tag = 1101; tag <= 1107; ++tag)
                if (auto item = s->calendarPage(page)->itemWithTag(tag); !item->eventMarker()->isHidden())
                    out.push_back(day(item));
        return out;
    }
    // A finger flicks a paging scroll view one page left (forward) or right (back).
    void page(const pf::Ref<pf::ScrollView>& scroller, int direction) {
        // The drag runs 260 points along a line at most 20 points below the scroller's top, in
        // window coordinates; a forward flick moves the finger right to left. The two seconds that
        // follow let the paging settle and any reload finish.
        const pf::Rect f = scroller->convertRect(scroller->bounds(), nullptr);
        const float y = f.origin.y + std::min(20.f, f.size.height / 2);
        const float from = direction > 0 ? f.origin.x + 290 : f.origin.x + 30;
        const float to = direction > 0 ? f.origin.x + 30 : f.origin.x + 290;
        ui().drag({from, y}, {to, y}, 0.15, 6);
        fastForwardBy(2);
    }

    // Read by the server handler and flipped by tests between steps; the answer depends on its
    // value when the request arrives.
    std::atomic<bool> failing_{false};
    std::mutex mutex_;
    pf::Array actions_;
};

TEST_F(CalendarScreenTest, OpensOnTodaysWeekAndPagesByWeek) {
    auto screen = open(at(2014, 6, 18, 10));
    EXPECT_EQ(screen->calendarType(), K6CalendarView::Week);
    EXPECT_EQ(title(screen), "2014年6月");
    EXPECT_EQ(selected(screen), "6-18");
    // The week strip is one 44-point row; an offset of 320 means the middle of three 320-wide
    // pages is in view.
    EXPECT_EQ(frameOf(screen->calendarStrip()), pf::Rect(0, 16, 320, 44));
    EXPECT_EQ(screen->calendarStrip()->contentOffset().x, 320);
    EXPECT_EQ(day(screen->calendarPage(0)->itemWithTag(1101)), "6-9");
    EXPECT_EQ(day(screen->calendarPage(2)->itemWithTag(1101)), "6-23");
    ASSERT_TRUE(screen->eventPager());
    // Asked for the three weeks it shows, from Monday 9 June to Sunday 29 June.
    ASSERT_EQ(asked().size(), 1u);
    // The one request covers the three weeks on the pages: from midnight on Monday 9 June to
    // midnight on Monday 30 June, the day after the last Sunday shown.
    EXPECT_EQ(asked()[0].param("startTime"), std::to_string(msOf(at(2014, 6, 9))));
    EXPECT_EQ(asked()[0].param("endTime"), std::to_string(msOf(at(2014, 6, 30))));
    EXPECT_TRUE(screen->eventArray()->empty());
    writeScreenshot("K6ToolCalendarViewController-week");

    // Each forward page moves a week and keeps Monday at 10:00; the title turns to July only once
    // the week shown starts in July. Both scrollers are back at the middle page after each step.
    const struct {
        const char* date;
        const char* title;
    } steps[] = {
        {"2014-06-23 10:00", "2014年6月"}, {"2014-06-30 10:00", "2014年6月"}, {"2014-07-07 10:00", "2014年7月"}};
    for (const auto& s : steps) {
        page(screen->calendarStrip(), +1);
        EXPECT_EQ(ymd(screen->currentDate()), s.date);
        EXPECT_EQ(title(screen), s.title);
        EXPECT_EQ(screen->calendarStrip()->contentOffset().x, 320);
        EXPECT_EQ(screen->eventPager()->contentOffset().x, 320);  // back in the middle after 0.3 s
    }
    EXPECT_EQ(selected(screen), "7-7");
    // Each page beyond what was loaded asked for the weeks shown then.
    EXPECT_EQ(asked().back().param("startTime"), std::to_string(msOf(at(2014, 6, 30))));

    // The title returns to today.
    ASSERT_TRUE(ui().tap(screen->titleView()));
    runUntilIdle();
    EXPECT_EQ(title(screen), "2014年6月");
    EXPECT_EQ(selected(screen), "6-18");
}

TEST_F(CalendarScreenTest, SwitchesToTheMonthAndPagesByMonth) {
    auto screen = open(at(2014, 6, 18, 10));
    // The pager height is taken before the switch; the month strip is 264 tall, 220 more than the
    // week's 44, and the pager gives up exactly that.
    const float pagerHeight = frameOf(screen->eventPager()).size.height;
    // Swipes up in week view change nothing.
    screen->swipeHandle(pf::SwipeGestureRecognizer::Up);
    fastForwardBy(1);
    EXPECT_EQ(screen->calendarType(), K6CalendarView::Week);

    ASSERT_TRUE(ui().tap(JV::rightButton(*screen->navigationItem())));
    // The type stays Week 0.2 s in and has turned to Month 0.45 s in.
    ui().advance(0.2);
    EXPECT_EQ(screen->calendarType(), K6CalendarView::Week) << "the type turns when the animation ends";
    ui().advance(0.25);
    runUntilIdle();
    EXPECT_EQ(screen->calendarType(), K6CalendarView::Month);
    EXPECT_EQ(frameOf(screen->calendarStrip()), pf::Rect(0, 16, 320, 264));
    EXPECT_EQ(frameOf(screen->eventPager()).size.height, pagerHeight - 220);
    EXPECT_EQ(frameOf(screen->tablePage(2)), pf::Rect(640, 0, 320, pagerHeight - 220));
    EXPECT_EQ(selected(screen), "6-18");
    // 1 July 2014 is a Tuesday, so July's grid opens on Monday 30 June.
    EXPECT_EQ(day(screen->calendarPage(2)->itemWithTag(1101)), "6-30");  // July's grid
    writeScreenshot("K6ToolCalendarViewController-month");

    page(screen->calendarStrip(), +1);
    // Paging by month moves the date to the first of the month at midnight; June's first is then
    // the selected item.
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
    // Opens on Saturday 1 March at 09:00; paging the event pager back one page moves one day,
    // across the month end to 28 February, keeping 09:00 and turning the title.
    auto screen = open(at(2014, 3, 1, 9));
    page(screen->eventPager(), -1);
    EXPECT_EQ(ymd(screen->currentDate()), "2014-02-28 09:00");
    EXPECT_EQ(title(screen), "2014年2月");
    EXPECT_EQ(selected(screen), "2-28");
    EXPECT_EQ(screen->eventPager()->contentOffset().x, 320);
}

TEST_F(CalendarScreenTest, EachDayListsItsActionsAtThatDaysHoursAndEventDaysAreMarked) {
    addTheWeeksActions();
    auto screen = open(at(2014, 6, 18, 10));
    // In time order; a long action at the hours it runs that day; the sign-up without hours on
    // every day, last.
    const std::vector<std::string> tuesday{" [活动]城市赛报名通道开放，名额有限"};
    const std::vector<std::string> wednesday{"07:07 服务器停机维护，预计两小时", "10:00 [活动]周末天梯双倍积分活动",
                                             "20:00 [直播]职业联赛八强战今晚开打，锁定直播间",
                                             " [活动]城市赛报名通道开放，名额有限"};
    const std::vector<std::string> thursday{"10:00 [活动]周末天梯双倍积分活动",
                                            "14:30 [直播]主播带你从零组一套快攻卡组", "22:00 [直播]通宵挑战赛全程直播",
                                            " [活动]城市赛报名通道开放，名额有限"};
    const std::vector<std::string> friday{"00:00 [直播]通宵挑战赛全程直播", " [活动]城市赛报名通道开放，名额有限"};
    EXPECT_EQ(rows(screen, 0), tuesday) << "nothing else on Tuesday";
    EXPECT_EQ(rows(screen, 1), wednesday);
    EXPECT_EQ(rows(screen, 2), thursday);
    // The dots: Wednesday to Saturday, the days spans touch; the sign-up marks no day.
    EXPECT_EQ(dotted(screen), (std::vector<std::string>{"6-18", "6-19", "6-20", "6-21"}));
    writeScreenshot("K6ToolCalendarViewController-day");

    // Picking tomorrow lists tomorrow's, today's to its left; the day after that follows.
    ASSERT_TRUE(ui().tap(screen->calendarPage(1)->itemWithTag(1104)));
    fastForwardBy(1);
    EXPECT_EQ(rows(screen, 1), thursday);
    EXPECT_EQ(rows(screen, 0), wednesday);
    EXPECT_EQ(rows(screen, 2), friday);
}

TEST_F(CalendarScreenTest, AnActionEndingYearsAheadSettlesAtOnce) {
    // A season pass from yesterday morning to the end of what a server time can say: the days
    // shown carry its dot, nothing walks on to its end.
    add("c201", 2, "赛季通行证", "赛季通行证活动进行中", false,
        {{at(2014, 6, 17, 9), pf::Date(double(int64_t(1) << 53) / 1000)}});
    auto screen = open(at(2014, 6, 18, 10));
    EXPECT_EQ(rows(screen, 0), std::vector<std::string>{"09:00 [活动]赛季通行证活动进行中"});
    EXPECT_EQ(rows(screen, 1), std::vector<std::string>{"00:00 [活动]赛季通行证活动进行中"});
    auto days = dotted(screen);
    // The three weeks shown run from 9 to 29 June; from the 17th on that is 13 days, all dotted.
    // On the 17th the row shows 09:00, and on the 18th, inside the span, it shows 00:00.
    EXPECT_EQ(days.size(), 13u);  // Tuesday 17 to Sunday 29 June
    EXPECT_EQ(days.front(), "6-17");
    EXPECT_EQ(days.back(), "6-29");
    // A month's pages too, and paging on.
    screen->refreshButtonPressed();
    fastForwardBy(1);
    page(screen->calendarStrip(), +1);
    EXPECT_EQ(title(screen), "2014年7月");
    int july = 0;
    // All 42 items of July's page are dotted, since the span covers every day the grid shows.
    for (int tag = 1101; tag <= 1142; ++tag)
        july += !screen->calendarPage(1)->itemWithTag(tag)->eventMarker()->isHidden();
    EXPECT_EQ(july, 42);
}

TEST_F(CalendarScreenTest, ATappedRowOpensItsDetail) {
    addTheWeeksActions();
    auto screen = open(at(2014, 6, 18, 10));
    ASSERT_EQ(rows(screen, 1).size(), 4u);
    // On Wednesday, row 2 in time order is the evening's live show, c101, with its bell shown.
    auto live = cell(screen, 1, 2);
    EXPECT_EQ(live->timeLabel()->text() + " " + live->descriptionLabel()->text(),
              "20:00 [直播]职业联赛八强战今晚开打，锁定直播间");
    EXPECT_FALSE(live->bellImageView()->isHidden());
    // The evening's show; then, a stroke on the rows turning the day, the night-long show, whose
    // span into a later day names that day at its end.
    const struct {
        int turn;
        const char* id;
        const char* title;
        const char* times;
    } taps[] = {{0, "c101", "职业联赛八强战直播", "6月18日 20:00-23:00"},
                {+1, "c106", "通宵挑战赛", "6月19日 22:00-6月21日 06:00"}};
    // For the second tap the event pager first moves a day forward. On Thursday row 2 is the
    // night-long show c106, whose times name both its start and end days. Back on the list
    // afterwards, the date is 19 June and still 10:00.
    for (const auto& t : taps) {
        if (t.turn) page(screen->eventPager(), t.turn);
        ASSERT_TRUE(ui().tap(cell(screen, 1, 2)));
        fastForwardBy(1);
        auto detail = top<K6ToolCalendarDetailViewController>();
        ASSERT_TRUE(detail) << t.id;
        EXPECT_EQ(detail->actionId(), t.id);
        EXPECT_TRUE(ui().findByText("活动详情"));
        EXPECT_TRUE(ui().findByText(t.title)) << t.id;
        EXPECT_TRUE(ui().findByText(t.times)) << t.id;
        if (t.turn == 0) writeScreenshot("K6ToolCalendarDetailViewController-loaded");
        detail->backButtonPressed();
        fastForwardBy(1);
    }
    EXPECT_EQ(ymd(screen->currentDate()), "2014-06-19 10:00");
}

TEST_F(CalendarScreenTest, AFailedListShowsTheFailureAndRetries) {
    addTheWeeksActions();
    failing_ = true;
    auto screen = open(at(2014, 6, 18, 10));
    // With the list failing from the start there is no event pager. The loading view fills the
    // space below the strip, from y 60 (16 + 44), with a height of 568 − 64 − 60 = 444.
    EXPECT_FALSE(screen->eventPager());
    ASSERT_TRUE(screen->loadingView()->superview());
    EXPECT_TRUE(ui().isVisible(screen->loadingView()->retryBtn()));
    EXPECT_EQ(screen->loadingView()->frame(), pf::Rect(0, 60, 320, 568 - 64 - 60));
    // The calendar works without the list.
    page(screen->calendarStrip(), +1);
    EXPECT_EQ(ymd(screen->currentDate()), "2014-06-23 10:00");
    writeScreenshot("K6ToolCalendarViewController-failed");
    failing_ = false;
    ASSERT_TRUE(ui().tap(screen->loadingView()->retryBtn()));
    runUntilIdle();
    EXPECT_FALSE(screen->loadingView()->superview());
    ASSERT_TRUE(screen->eventPager());
    // The retry asks for the weeks shown now, around Monday 23 June.
    EXPECT_EQ(asked().back().param("startTime"), std::to_string(msOf(at(2014, 6, 16))));
    EXPECT_EQ(asked().back().param("endTime"), std::to_string(msOf(at(2014, 7, 7))));
}

TEST_F(CalendarScreenTest, AFailedLaterSpanShowsItsFailureOverTheListAndRetries) {
    addTheWeeksActions();
    auto screen = open(at(2014, 6, 18, 10));
    ASSERT_TRUE(screen->eventPager());
    EXPECT_FALSE(screen->loadingView()->superview());
    // Back to the week before: beyond the weeks loaded, and the service fails.
    failing_ = true;
    // Moving back to the week of 9 June needs 2 to 8 June, which was never loaded, so a second
    // request is made and it fails.
    page(screen->calendarStrip(), -1);
    EXPECT_EQ(ymd(screen->currentDate()), "2014-06-09 10:00");
    ASSERT_EQ(asked().size(), 2u);
    ASSERT_TRUE(screen->loadingView()->superview());
    EXPECT_TRUE(ui().isVisible(screen->loadingView()));
    // The failure covers just the pager, not the whole screen: the spinner has stopped and the tip
    // no longer shows the loading text.
    EXPECT_EQ(screen->loadingView()->frame(), frameOf(screen->eventPager()));
    EXPECT_FALSE(screen->loadingView()->indicatorView()->isAnimating());
    EXPECT_NE(screen->loadingView()->tipsLabel()->text(), JVLoadingView::kLoadingText);
    ASSERT_TRUE(ui().isVisible(screen->loadingView()->retryBtn()));
    writeScreenshot("K6ToolCalendarViewController-laterFailed");

    failing_ = false;
    ASSERT_TRUE(ui().tap(screen->loadingView()->retryBtn()));
    runUntilIdle();
    EXPECT_FALSE(screen->loadingView()->superview());
    ASSERT_EQ(asked().size(), 3u);
    EXPECT_EQ(asked().back().param("startTime"), std::to_string(msOf(at(2014, 6, 2))));
    // Back on Wednesday the 18th, inside what is loaded now.
    ASSERT_TRUE(ui().tap(screen->titleView()));
    runUntilIdle();
    EXPECT_EQ(rows(screen, 1).size(), 4u);
}

}  // namespace
