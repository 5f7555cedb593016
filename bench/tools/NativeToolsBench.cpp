// The native tools' hot paths. The calendar: a month page re-dated to the next month and drawn
// at scale 2 (target: under 2 ms).
#include <benchmark/benchmark.h>

#include "pf/foundation/DateFormat.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/ui/Screen.h"
#include "pf/ui/Window.h"
#include "tools/NSDateCalendar.h"
#include "tools/calendar/K6CalendarView.h"

namespace {

void BM_CalendarMonthRedateAndDraw(benchmark::State& state) {
    pf::DateFormat::setDefaultTimeZone("Asia/Shanghai");
    auto window = pf::make<pf::Window>();
    window->makeKeyAndVisible();
    auto page = K6CalendarView::initCalendarViewWithFrame({0, 80, 320, 264}, K6CalendarView::Month);
    window->addSubview(page);
    auto ctx = pf::GraphicsContext::imageContext(pf::Screen::main().bounds().size, 2, true);
    pf::Date date = calendar::dateWithYear(2014, 6, 18);
    page->reloadCalendarViewWithDate(date);
    window->layoutIfNeeded();
    window->render(*ctx);
    for (auto _ : state) {
        date = calendar::offsetMonth(date, 1);
        page->reloadCalendarViewWithDate(date);
        window->layoutIfNeeded();
        window->render(*ctx);
    }
}
BENCHMARK(BM_CalendarMonthRedateAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
