// The me tab's bubble page: one display-link tick (a world step, the zone rules, the views
// moved) and the page drawn at scale 2, with every bubble at its largest (a count of 30) so
// they press against each other and the walls; the counter is the time per frame (target:
// under 4 ms).
#include <benchmark/benchmark.h>

#include "pf/graphics/GraphicsContext.h"
#include "pf/ui/Screen.h"
#include "pf/ui/Window.h"
#include "people/screens/messages/JVMeMsgPopoViewController.h"
#include "people/screens/messages/MessageNotifications.h"

namespace {

void BM_BubblePageFrame(benchmark::State& state) {
    auto window = pf::make<pf::Window>();
    window->makeKeyAndVisible();
    auto page = pf::make<JVMeMsgPopoViewController>();
    page->loadViewIfNeeded();
    page->view()->setFrame(pf::Rect(0, 64, 320, pf::Screen::main().bounds().size.height - 64));
    window->addSubview(page->view());
    pf::Dictionary counts{{kKeyOfLetterCount, 30},      {kKeyOfPraiseCount, 30}, {kKeyOfAtmeCommentCount, 30},
                          {kKeyOfAtmeDiscussCount, 30}, {kKeyOfAdviceCount, 30}, {kKeyOfCommentCount, 30},
                          {kKeyOfDynamicCount, 30}};
    page->setPopoUnreadCount(&counts);
    auto ctx = pf::GraphicsContext::imageContext(pf::Screen::main().bounds().size, 2, true);
    window->layoutIfNeeded();
    window->render(*ctx);
    for (auto _ : state) {
        page->updateDisplay();
        window->layoutIfNeeded();
        window->render(*ctx);
        benchmark::ClobberMemory();
    }
    state.counters["time_per_frame"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BubblePageFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
