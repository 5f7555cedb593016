// Scrolling a 1,000-row table of two-line Chinese rows: each frame moves the content 17 points
// (a brisk fling at 60 Hz), lets the table bring in and reuse cells, and draws the whole screen
// at scale 2, as an interactive host does. One iteration is 120 frames; the counter reports the
// time per frame (target: under 4 ms on one core).
#include <benchmark/benchmark.h>

#include "pf/graphics/GraphicsContext.h"
#include "pf/ui/Screen.h"
#include "pf/ui/TableView.h"
#include "pf/ui/Window.h"

namespace {

struct News : pf::Object, pf::TableViewDataSource, pf::TableViewDelegate {
    int32_t numberOfRowsInSection(pf::TableView&, int32_t) override { return 1000; }
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath p) override {
        auto cell = table.dequeueReusableCell("news");
        if (!cell) cell = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Subtitle, "news");
        cell->textLabel()->setText("第" + std::to_string(p.row) + "条：今晚的德比战主队两球领先，下半场能否守住胜局？");
        cell->detailTextLabel()->setText("体育频道 · " + std::to_string(p.row % 97) + " 条评论 · 三小时前");
        return cell;
    }
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath) override { return 60; }
};

void BM_TableScroll120Frames(benchmark::State& state) {
    auto window = pf::make<pf::Window>();
    window->makeKeyAndVisible();
    auto news = pf::make<News>();
    auto table = pf::make<pf::TableView>(pf::Rect(0, 20, 320, 548));
    table->setDataSource(news);
    table->setDelegate(news);
    window->addSubview(table);
    auto ctx = pf::GraphicsContext::imageContext(pf::Screen::main().bounds().size, 2, true);
    window->render(*ctx);
    float y = 0, step = 17;
    float end = table->contentSize().height - table->bounds().size.height;
    for (auto _ : state) {
        for (int frame = 0; frame < 120; ++frame) {
            y += step;
            if (y > end || y < 0) step = -step, y += 2 * step;
            table->setContentOffset({0, y});
            window->render(*ctx);
        }
        benchmark::ClobberMemory();
    }
    state.counters["time_per_frame"] =
        benchmark::Counter(double(state.iterations()) * 120, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TableScroll120Frames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
