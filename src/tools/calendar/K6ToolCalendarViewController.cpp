/*
 * Runs the calendar screen: a strip of three calendar pages sits over a pager of three event
 * lists, and the middle page of each is the current one. After a sideways page settles, every page
 * is re-dated around the new currentDate_ and both pagers return to the middle, so the user can
 * always move one step either way. Actions are fetched for the span the strip shows. eventArray_
 * holds the last successful result and loadedSpan_ its span, and calendarRedated asks again when
 * paging leaves that span. Only one request runs at a time, and the list pager is first built when
 * a load succeeds.
 */
#include "tools/calendar/K6ToolCalendarViewController.h"

#include <algorithm>
#include <cmath>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "model/K6ActionTime.h"
#include "api/DataEngine.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/NavigationController.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/Clock.h"
#include "pf/ui/Button.h"
#include "pf/ui/Label.h"
#include "pf/ui/Screen.h"
#include "pf/ui/SwipeGestureRecognizer.h"
#include "tools/NSDateCalendar.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"
#include "ui/ZVBarButtonItem.h"

// Starts at construction time. viewDidLoad takes the time again, so the screen opens on the moment
// it loads.
K6ToolCalendarViewController::K6ToolCalendarViewController() : currentDate_(pf::Clock::current().now()) {}

// The running request is in the screen's lifetime, which ends it with the screen.
K6ToolCalendarViewController::~K6ToolCalendarViewController() = default;

// Height left for the event list: the screen height less 64, less the head row and the strip for
// the given type. switchCalendarTypeAnimationWithType passes the type it is switching to, before
// calendarType_ changes.
float K6ToolCalendarViewController::pagerHeight(int type) const {
    return pf::Screen::main().bounds().size.height - 64 - (stripHeight(type) + kHeadHeight);
}

// Date for page i around d. Month pages are i − 1 months away (one before, same, one after). Week
// pages are 7i − 7 days away: −7, 0, +7.
pf::Date K6ToolCalendarViewController::pageDate(pf::Date d, int i, int type) const {
    return type == K6CalendarView::Month ? calendar::offsetMonth(d, i - 1) : calendar::offsetDay(d, 7 * i - 7);
}

namespace {

// Seconds to whole milliseconds, rounded to nearest; for example, 1.2346 s gives 1235.
int64_t ms(pf::Date d) { return int64_t(std::llround(d.timeIntervalSince1970() * 1000)); }
// The same calendar day rebuilt from its year, month and day alone, dropping the time of day.
pf::Date startOfDay(pf::Date d) {
    return calendar::dateWithYear(calendar::year(d), calendar::month(d), calendar::day(d));
}

}  // namespace

// Millisecond span [from, to) the strip shows. It runs from the first item of the left page to the
// day after the last shown item of the right page. It is {0, 0} while a page or an item is
// missing.
std::pair<int64_t, int64_t> K6ToolCalendarViewController::shownSpan() const {
    auto first = calendarPage(0), last = calendarPage(2);
    if (!first || !last) return {0, 0};
    // A week page shows its first row only.
    const int lastItem = calendarType_ == K6CalendarView::Week
                             ? K6CalendarView::kFirstTag + 6
                             : K6CalendarView::kFirstTag + K6CalendarView::kItemCount - 1;
    // The end item is tag 1107 in week view (the seventh item of the right page's first row) and
    // tag 1142 in month view (the last of its 42).
    auto from = first->itemWithTag(K6CalendarView::kFirstTag), to = last->itemWithTag(lastItem);
    if (!from || !to) return {0, 0};
    return {ms(from->date()), ms(calendar::offsetDay(to->date(), 1))};
}

// Actions listed for one day. First come those with a span starting on the day (as
// K6CalendarTable::startOnDay reports), ordered by that start. Then come all actions without
// spans, in eventArray_ order.
K6CalendarTable::EventArray K6ToolCalendarViewController::actionsOnDay(pf::Date day) const {
    std::vector<std::pair<int64_t, pf::Ref<K6Action>>> timed;
    K6CalendarTable::EventArray timeless;
    for (const auto& action : *eventArray_) {
        if (!action) continue;
        // An action without spans belongs to no day in particular: every day lists it.
        if (!action->timeList() || action->timeList()->empty()) timeless.push_back(action);
        else if (auto start = K6CalendarTable::startOnDay(*action, day)) timed.push_back({*start, action});
    }
    // stable_sort keeps list order among actions with the same start.
    std::stable_sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    K6CalendarTable::EventArray out;
    for (auto& t : timed) out.push_back(t.second);
    out.insert(out.end(), timeless.begin(), timeless.end());
    return out;
}

// One entry per day per span inside the shown span; a day covered by several spans appears more
// than once.
std::vector<pf::Date> K6ToolCalendarViewController::eventDays() const {
    // Only the days the calendar shows: a span running for years is cut to them, so no walk goes
    // further than the pages.
    const auto [from, to] = shownSpan();
    std::vector<pf::Date> days;
    for (const auto& action : *eventArray_) {
        if (!action || !action->timeList()) continue;
        for (const auto& span : *action->timeList()) {
            if (!span) continue;
            // The span is clamped to [from, to). Its end is at least start + 1 ms, so a span with
            // no length still marks its start day.
            const int64_t start = std::max(int64_t(span->startTime()), from);
            // Example: a span from 23:00 to the next midnight walks its first day's midnight,
            // which is below end. It stops at the next midnight, which equals end, giving one day.
            const int64_t end = std::min(std::max(int64_t(span->endTime()), int64_t(span->startTime()) + 1), to);
            // Every day the span touches; a span ending at midnight does not reach the next day.
            for (pf::Date d = startOfDay(pf::Date(double(start) / 1000)); ms(d) < end; d = calendar::offsetDay(d, 1))
                days.push_back(d);
        }
    }
    return days;
}

// Strip page i (0 left, 1 middle, 2 right), found by tag. It is null before the strip exists or if
// that tag holds another kind of view.
pf::Ref<K6CalendarView> K6ToolCalendarViewController::calendarPage(int i) const {
    return calendarScrollView_
               ? std::dynamic_pointer_cast<K6CalendarView>(calendarScrollView_->viewWithTag(kFirstCalendarTag + i))
               : nullptr;
}

// List page i, found by tag like the strip pages; null before the first successful load builds the
// pager.
pf::Ref<K6CalendarTable> K6ToolCalendarViewController::tablePage(int i) const {
    return tableScrollView_
               ? std::dynamic_pointer_cast<K6CalendarTable>(tableScrollView_->viewWithTag(kFirstTableTag + i))
               : nullptr;
}

// ---- Layout ---------------------------------------------------------------------------------------

void K6ToolCalendarViewController::viewDidLoad() {
    JovaBaseViewController::viewDidLoad();
    auto me = self<K6ToolCalendarViewController>();
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &K6ToolCalendarViewController::backButtonPressed),
                                "返回");
    view()->setBackgroundColor(pf::Color::white());
    // The right bar button toggles between week and month view through refreshButtonPressed.
    navigationItem()->setRightBarButtonItem(ZVBarButtonItem::barButtonItemWithImage(
        CustomDir::imageWithFileName("nav_icon_refresh"), CustomDir::imageWithFileName("nav_icon_refresh_prs"),
        pf::Action(me, &K6ToolCalendarViewController::refreshButtonPressed)));

    // Each load opens on the present in week view; initCalendarScrollViewWithDate dates its pages
    // a week apart to match.
    currentDate_ = pf::Clock::current().now();
    calendarType_ = K6CalendarView::Week;

    // The title: the year over the month, a tap returns to today.
    ThemeManager& theme = themeManager();
    titleView_ = pf::make<pf::View>(pf::Rect(0, 0, 100, 40));
    titleView_->setBackgroundColor(pf::Color::clear());
    auto yearLabel = pf::make<pf::Label>(pf::Rect(0, 0, 100, 15));
    yearLabel->setTag(kYearLabelTag);
    yearLabel->setFont(theme.getFontWithIdentifier("kToolCalYearSize"));
    auto monthLabel = pf::make<pf::Label>(pf::Rect(0, 15, 100, 25));
    monthLabel->setTag(kMonthLabelTag);
    monthLabel->setFont(theme.getFontWithIdentifier("kToolCalMonthSize"));
    for (const auto& label : {yearLabel, monthLabel}) {
        // The bar's own title colour: white would vanish on the light bar.
        label->setTextColor(theme.getColorDicWithKey("kPublicNavbarTitleColor"));
        label->setTextAlignment(pf::TextAlignment::Center);
        label->setBackgroundColor(pf::Color::clear());
        titleView_->addSubview(label);
    }
    // A clear button laid over both labels takes the tap and returns to today.
    auto titleButton = pf::make<pf::Button>(pf::Rect(0, 0, 100, 40));
    titleButton->setBackgroundColor(pf::Color::clear());
    titleButton->addTarget(pf::Action(me, &K6ToolCalendarViewController::revertToToday), pf::Control::TouchUpInside);
    titleView_->addSubview(titleButton);
    navigationItem()->setTitleView(titleView_);
    setNavTitleViewWithDate(currentDate_);

    // The head row comes first and the strip goes below it. The strip must exist before
    // loadCalendarInfo, because shownSpan reads its pages.
    view()->addSubview(pf::make<K6CalendarHeadView>(pf::Rect(0, 0, kPageWidth, kHeadHeight)));
    initCalendarScrollViewWithDate(currentDate_);

    const pf::Size screen = pf::Screen::main().bounds().size;
    const float b = std::floor(kHeadHeight + stripHeight(calendarType_));
    // The loading view covers everything under the strip, where the list pager will go; its retry
    // action reruns the load.
    loadingView_ = JVLoadingView::loadingHardBgView(pf::Rect(0, b, screen.width, screen.height - 64 - b),
                                                    pf::Action(me, &K6ToolCalendarViewController::retryLoad));
    loadingView_->startLoading();
    view()->addSubview(loadingView_);
    // The list pager is built only when a load succeeds.
    loadCalendarInfo();
}

// Builds the strip once: a paging scroll view three pages wide, with up and down swipes. Each call
// replaces its three pages with fresh ones dated around d.
void K6ToolCalendarViewController::initCalendarScrollViewWithDate(pf::Date d) {
    auto me = self<K6ToolCalendarViewController>();
    const float h = stripHeight(calendarType_);
    if (!calendarScrollView_) {
        calendarScrollView_ = pf::make<pf::ScrollView>(pf::Rect(0, kHeadHeight, kPageWidth, h));
        calendarScrollView_->setTag(kCalendarStripTag);
        calendarScrollView_->setDelegate(std::static_pointer_cast<pf::ScrollViewDelegate>(me));
        calendarScrollView_->setContentSize({kPageWidth * 3, h});
        calendarScrollView_->setPagingEnabled(true);
        calendarScrollView_->setShowsHorizontalScrollIndicator(false);
        calendarScrollView_->setShowsVerticalScrollIndicator(false);
        // Up and down swipes switch between week and month view; sideways drags page.
        for (uint32_t direction :
             {uint32_t(pf::SwipeGestureRecognizer::Up), uint32_t(pf::SwipeGestureRecognizer::Down)}) {
            auto swipe =
                pf::make<pf::SwipeGestureRecognizer>(pf::Action(me, [this, direction] { swipeHandle(direction); }));
            swipe->setDirection(direction);
            calendarScrollView_->addGestureRecognizer(swipe);
        }
        view()->addSubview(calendarScrollView_);
    }
    for (int i = 0; i < 3; ++i) {
        // The old page under the same tag is removed first, so tag lookup finds the new one.
        if (auto old = calendarPage(i)) old->removeFromSuperview();
        auto page = K6CalendarView::initCalendarViewWithFrame({kPageWidth * float(i), 0, kPageWidth, kMonthHeight},
                                                              calendarType_);
        page->setTag(kFirstCalendarTag + i);
        page->setDelegate(std::static_pointer_cast<K6CalendarViewDelegate>(me));
        // Pages are dated a week apart (d − 7, d, d + 7), which fits the week type that
        // viewDidLoad sets before calling this.
        page->reloadCalendarViewWithDate(calendar::offsetDay(d, 7 * i - 7));
        // Only the middle page keeps a selected day.
        if (i != 1) page->markSelectedItemToNoSelected();
        calendarScrollView_->addSubview(page);
    }
    // The strip starts on the middle page, so a drag can go either way.
    calendarScrollView_->setContentOffset({kPageWidth, 0}, false);
}

// Built once below the strip, but its three lists are rebuilt on every call. Each list gets its
// day's actions from eventArray_; this runs after each successful load.
void K6ToolCalendarViewController::initTableScrollView() {
    auto me = self<K6ToolCalendarViewController>();
    const float y = kHeadHeight + stripHeight(calendarType_);
    const float h = pagerHeight(calendarType_);
    if (!tableScrollView_) {
        tableScrollView_ = pf::make<pf::ScrollView>(pf::Rect(0, y, kPageWidth, h));
        tableScrollView_->setTag(kEventPagerTag);
        tableScrollView_->setDelegate(std::static_pointer_cast<pf::ScrollViewDelegate>(me));
        tableScrollView_->setContentSize({kPageWidth * 3, h});
        tableScrollView_->setPagingEnabled(true);
        tableScrollView_->setShowsHorizontalScrollIndicator(false);
        tableScrollView_->setShowsVerticalScrollIndicator(false);
        view()->addSubview(tableScrollView_);
    }
    for (int i = 0; i < 3; ++i) {
        if (auto old = tablePage(i)) old->removeFromSuperview();
        auto table = K6CalendarTable::create({kPageWidth * float(i), 0, kPageWidth, h});
        table->setTag(kFirstTableTag + i);
        // The lists show the day before the current day, the current day and the day after.
        table->setDay(calendar::offsetDay(currentDate_, i - 1));
        table->setEventArray(std::make_shared<K6CalendarTable::EventArray>(actionsOnDay(*table->day())));
        // Each list gets the navigation controller so a row tap can push the detail screen.
        table->setNavC(navigationController());
        tableScrollView_->addSubview(table);
        table->reloadData();
    }
    tableScrollView_->setContentOffset({kPageWidth, 0}, false);
}

// Shows the year followed by 年 over the month followed by 月. Nothing changes without a date or
// before the title view exists.
void K6ToolCalendarViewController::setNavTitleViewWithDate(std::optional<pf::Date> date) {
    if (!date || !titleView_) return;
    if (auto year = std::dynamic_pointer_cast<pf::Label>(titleView_->viewWithTag(kYearLabelTag)))
        year->setText(pf::format("%d年", calendar::year(*date)));
    if (auto month = std::dynamic_pointer_cast<pf::Label>(titleView_->viewWithTag(kMonthLabelTag)))
        month->setText(pf::format("%d月", calendar::month(*date)));
}

// ---- Results --------------------------------------------------------------------------------------

void K6ToolCalendarViewController::loadCalendarInfo() {
    // The running request, if any, is cancelled before the new one starts, so only one is ever
    // pending.
    if (requestCalendarInfo_) dataEngine().cancelTask(requestCalendarInfo_);
    // The asked span becomes loadedSpan_ only on success, so a failure keeps the previous span and
    // list.
    askedSpan_ = shownSpan();
    requestCalendarInfo_ = dataEngine().requestActionsWithStartTime(
        askedSpan_->first, askedSpan_->second,
        pf::Action(self<K6ToolCalendarViewController>(), &K6ToolCalendarViewController::canlendarInfoReturn), {});
    // The request is added to the screen's lifetime so it ends with the screen.
    if (requestCalendarInfo_) lifetime().add(requestCalendarInfo_);
}

void K6ToolCalendarViewController::canlendarInfoReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    // The finished task is cleared, so calendarRedated sees no request running.
    if (requestCalendarInfo_) dataEngine().cancelTask(requestCalendarInfo_);
    requestCalendarInfo_ = nullptr;
    if (!result || !result->isSuccess()) {
        // A later span that failed says so over the list it leaves incomplete, with its retry.
        if (tableScrollView_ && !loadingView_->superview()) {
            loadingView_->setFrame(tableScrollView_->pf::View::frame());
            view()->addSubview(loadingView_);
        }
        loadingView_->failLoading(result ? result->error() : std::nullopt, "获取日历信息");
        return;
    }
    loadingView_->stopLoading();
    loadingView_->removeFromSuperview();
    // On success the whole list is replaced, and items that are not actions are skipped.
    eventArray_->clear();
    if (const pf::Array* list = result->data().asArray())
        for (const auto& item : *list)
            if (auto action = item.as<K6Action>()) eventArray_->push_back(action);
    loadedSpan_ = askedSpan_;
    // The lists are rebuilt for the new actions before the strip's dots are redrawn.
    initTableScrollView();
    // The calendar may have paged on while the list was asked for.
    calendarRedated();
}

// ---- Actions --------------------------------------------------------------------------------------

void K6ToolCalendarViewController::retryLoad() {
    // Shows the spinner again before asking for the same shown span.
    loadingView_->startLoading();
    loadCalendarInfo();
}

// Re-dates all three strip pages around d in the current type and recentres the strip. It then
// redraws the dots and checks the loaded span.
void K6ToolCalendarViewController::reloadCalendarScrollViewWithDate(pf::Date d) {
    for (int i = 0; i < 3; ++i) {
        auto page = calendarPage(i);
        if (!page) continue;
        page->setCalendarType(calendarType_);
        page->reloadCalendarViewWithDate(pageDate(d, i, calendarType_));
        if (i != 1) page->markSelectedItemToNoSelected();
    }
    if (calendarScrollView_) calendarScrollView_->setContentOffset({kPageWidth, 0}, false);
    calendarRedated();
}

// Every page gets dots from the current list. With no request running and a span loaded, a shown
// span reaching outside the loaded one asks again. For example, with [A, B) loaded, paging a week
// past B makes shown.second > B and reloads the whole shown span.
void K6ToolCalendarViewController::calendarRedated() {
    const auto days = eventDays();
    for (int i = 0; i < 3; ++i)
        if (auto page = calendarPage(i)) page->markEventDays(days);
    if (requestCalendarInfo_ || !loadedSpan_) return;
    const auto shown = shownSpan();
    if (shown.first < loadedSpan_->first || shown.second > loadedSpan_->second) loadCalendarInfo();
    else if (loadingView_->superview()) loadingView_->removeFromSuperview();  // back within what was loaded
}

void K6ToolCalendarViewController::reloadTableViewWithDate(pf::Date d) {
    // Page i shows the day before, the day itself and the day after.
    for (int i = 0; i < 3; ++i)
        if (auto table = tablePage(i)) {
            table->setDay(calendar::offsetDay(d, i - 1));
            table->setEventArray(std::make_shared<K6CalendarTable::EventArray>(actionsOnDay(*table->day())));
            table->reloadData();
        }
    // The list pager returns to the middle list, which now shows d.
    if (tableScrollView_) tableScrollView_->setContentOffset({kPageWidth, 0}, false);
}

// A tap on the title re-dates the strip, lists and title to the present, keeping the current type.
void K6ToolCalendarViewController::revertToToday() {
    currentDate_ = pf::Clock::current().now();
    reloadCalendarScrollViewWithDate(currentDate_);
    reloadTableViewWithDate(currentDate_);
    setNavTitleViewWithDate(currentDate_);
}

void K6ToolCalendarViewController::refreshButtonPressed() {
    // Toggles between week and month view.
    switchCalendarTypeAnimationWithType(calendarType_ == K6CalendarView::Week ? K6CalendarView::Month
                                                                              : K6CalendarView::Week);
}

void K6ToolCalendarViewController::swipeHandle(uint32_t direction) {
    // A down swipe in week view opens month view and an up swipe in month view returns to week
    // view; other combinations do nothing.
    if (direction == pf::SwipeGestureRecognizer::Down && calendarType_ == K6CalendarView::Week)
        switchCalendarTypeAnimationWithType(K6CalendarView::Month);
    else if (direction == pf::SwipeGestureRecognizer::Up && calendarType_ == K6CalendarView::Month)
        switchCalendarTypeAnimationWithType(K6CalendarView::Week);
}

void K6ToolCalendarViewController::switchCalendarTypeAnimationWithType(int t) {
    // Every page, the middle one too, loses its selection before the switch.
    for (int i = 0; i < 3; ++i)
        if (auto page = calendarPage(i)) page->markSelectedItemToNoSelected();
    const float h = stripHeight(t);
    const float listHeight = pagerHeight(t);
    // Frames change inside the animation, but pages are re-dated only in its completion.
    // calendarType_ changes there too, so until then shownSpan and taps still use the old type.
    pf::View::animate(
        kSwitchDuration,
        [this, h, listHeight] {
            if (calendarScrollView_) {
                calendarScrollView_->setFrame({0, kHeadHeight, kPageWidth, h});
                calendarScrollView_->setContentSize({kPageWidth * 3, h});
            }
            if (tableScrollView_) {
                tableScrollView_->setFrame({0, h + kHeadHeight, kPageWidth, listHeight});
                tableScrollView_->setContentSize({kPageWidth * 3, listHeight});
            }
            for (int i = 0; i < 3; ++i)
                if (auto table = tablePage(i)) table->setFrame({kPageWidth * float(i), 0, kPageWidth, listHeight});
            if (loadingView_ && loadingView_->superview()) {
                const float b = std::floor(kHeadHeight + h);
                loadingView_->setFrame(
                    {0, b, pf::Screen::main().bounds().size.width, pf::Screen::main().bounds().size.height - 64 - b});
            }
        },
        [weak = pf::Weak<K6ToolCalendarViewController>(self<K6ToolCalendarViewController>()), t](bool) {
            // The completion holds the screen weakly and does nothing if the screen is gone.
            auto me = weak.lock();
            if (!me) return;
            for (int i = 0; i < 3; ++i) {
                auto page = me->calendarPage(i);
                if (!page) continue;
                page->switchCalendarViewWithType(t, me->pageDate(me->currentDate_, i, t));
                if (i != 1) page->markSelectedItemToNoSelected();
            }
            if (me->calendarScrollView_) me->calendarScrollView_->setContentOffset({kPageWidth, 0}, false);
            // The type is set before calendarRedated, so shownSpan measures the new layout: only
            // the first row in week view.
            me->calendarType_ = t;
            me->calendarRedated();
        });
}

void K6ToolCalendarViewController::calendarViewSwitchToDate(K6CalendarView&, pf::Date d) {
    // old is the previous current day reduced to its date.
    const pf::Date old = calendar::dateWithYear(calendar::year(currentDate_), calendar::month(currentDate_),
                                                calendar::day(currentDate_));
    currentDate_ = d;
    // In month view, a tapped day that the helpers place in the month before or after old scrolls
    // the strip that way. After kScrollDuration the pages are re-dated around that day. In both
    // types the lists and title follow at once.
    if (calendarType_ == K6CalendarView::Month && calendarScrollView_) {
        const bool previous = calendar::isPreMonthWithDate(d, old);
        const bool next = !previous && calendar::isNextMonthWithDate(d, old);
        if (previous || next) {
            scrollViewScrollToPositionX(*calendarScrollView_, previous ? 0 : 2 * kPageWidth);
            lifetime().performAfterDelay(kScrollDuration, [this, d] { reloadCalendarScrollViewWithDate(d); });
        }
    }
    reloadTableViewWithDate(d);
    setNavTitleViewWithDate(d);
}

// Marks a user drag, so offsets set by code do not page the dates when deceleration ends.
void K6ToolCalendarViewController::scrollViewWillBeginDragging(pf::ScrollView&) { isDragging_ = true; }

void K6ToolCalendarViewController::scrollViewDidEndDecelerating(pf::ScrollView& scrollView) {
    if (!isDragging_) return;
    isDragging_ = false;
    const float x = scrollView.contentOffset().x;
    // An offset of 10 or less means the left page and 630 or more the right page. Anything between
    // leaves the dates unchanged.
    const int direction = x <= 10 ? -1 : x >= 630 ? 1 : 0;
    if (direction == 0) return;
    if (&scrollView == calendarScrollView_.get()) {
        pf::Date next = currentDate_;
        if (calendarType_ == K6CalendarView::Week) {
            const int w = calendar::getWeekdayFromDate(currentDate_);
            // The list pager slides the same way. Its lists are re-dated only after the slide,
            // kScrollDuration later.
            if (tableScrollView_) scrollViewScrollToPositionX(*tableScrollView_, direction > 0 ? 2 * kPageWidth : 0);
            // The forward and back offsets differ by 14 days, so both land on the same weekday one
            // week either side. For example, w = 3 moves 5 days forward or 9 days back.
            next = calendar::offsetDay(currentDate_, direction > 0 ? 8 - w : -6 - w);
        } else if (calendarType_ == K6CalendarView::Month) {
            if (tableScrollView_) scrollViewScrollToPositionX(*tableScrollView_, direction > 0 ? 2 * kPageWidth : 0);
            const pf::Date moved = calendar::offsetMonth(currentDate_, direction);
            // Month paging lands on the first day of the next or previous month.
            next = calendar::dateWithYear(calendar::year(moved), calendar::month(moved), 1);
        } else {
            // Any other type refreshes only the title.
            setNavTitleViewWithDate(currentDate_);
            return;
        }
        currentDate_ = next;
        reloadCalendarScrollViewWithDate(next);
        lifetime().performAfterDelay(kScrollDuration, [this, next] { reloadTableViewWithDate(next); });
        setNavTitleViewWithDate(next);
    } else if (&scrollView == tableScrollView_.get()) {
        // A list swipe moves one day. The strip, lists and title are then all re-dated around the
        // new day at once.
        currentDate_ = calendar::offsetDay(currentDate_, direction);
        reloadCalendarScrollViewWithDate(currentDate_);
        reloadTableViewWithDate(currentDate_);
        setNavTitleViewWithDate(currentDate_);
    }
}

void K6ToolCalendarViewController::scrollViewScrollToPositionX(pf::ScrollView& scrollView, float x) {
    // Animates the offset change over kScrollDuration.
    pf::View::animate(kScrollDuration, [&scrollView, x] { scrollView.setContentOffset({x, 0}, true); });
}

void K6ToolCalendarViewController::backButtonPressed() {
    // Pops this screen off the navigation stack.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
