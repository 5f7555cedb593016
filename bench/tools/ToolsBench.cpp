// The tools' hot paths. The home grid: 27 tools whose icons are the drawn default with the short
// name written on it (no picture loads), built into the home's frame (target: under 10 ms), and
// paged across its three pages, drawn at scale 2 (target: under 4 ms a frame). The video list:
// 100 video rows in tool mode scrolled 17 points a frame and drawn at scale 2 (target: under
// 4 ms a frame).
#include <benchmark/benchmark.h>

#include "model/InfoSummary.h"
#include "model/JVTool.h"
#include "pf/foundation/Json.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/runtime/Reachability.h"
#include "pf/ui/Screen.h"
#include "pf/ui/Window.h"
#include "timeline/lists/JVTable_InfoList.h"
#include "tools/grid/K6ToolListView.h"
#include "ui/PullListView.h"

namespace {

// Builds n tools whose names cycle through the nine short names, so 27 tools use each name three
// times; tools 1, 4, 7 and so on (i % 3 == 1) get type 2 and local state 3, the rest type 1 and
// state 0, and every one shows progress 0.4.
std::vector<pf::Ref<JVTool>> tools(int n) {
    static const char* const names[] = {"竞猜", "资讯", "攻略", "视频", "卡组", "图鉴", "赛程", "天梯", "战绩"};
    std::vector<pf::Ref<JVTool>> out;
    for (int i = 0; i < n; ++i) {
        auto t = pf::make<JVTool>();
        t->setToolId("t" + std::to_string(i));
        t->setNameK6Tool(names[i % 9]);
        t->setType(i % 3 == 1 ? 2 : 1);
        t->setLocalToolStateValue(i % 3 == 1 ? 3 : 0);
        t->setProgress(0.4f);
        out.push_back(t);
    }
    return out;
}

void BM_ToolGridBuild27(benchmark::State& state) {
    pf::Reachability::shared().stopMonitoring();
    auto list = tools(27);
    // Each iteration builds a new grid from the same 27 tools, so the time covers the whole build;
    // DoNotOptimize keeps the result from being discarded.
    for (auto _ : state) {
        auto grid = pf::make<K6ToolListView>();
        grid->initWithFrame({0, 0, 320, 371}, list, {}, nullptr);
        benchmark::DoNotOptimize(grid);
    }
}
BENCHMARK(BM_ToolGridBuild27)->Unit(benchmark::kMillisecond);

void BM_ToolGridPage27(benchmark::State& state) {
    auto window = pf::make<pf::Window>();
    window->makeKeyAndVisible();
    auto grid = pf::make<K6ToolListView>();
    grid->initWithFrame({0, 64, 320, 371}, tools(27), {}, nullptr);
    window->addSubview(grid);
    auto ctx = pf::GraphicsContext::imageContext(pf::Screen::main().bounds().size, 2, true);
    window->layoutIfNeeded();
    // An untimed first frame, so the loop measures the frames after the first layout and draw.
    window->render(*ctx);
    float x = 0, step = 16;
    const float end = grid->scrollView()->contentSize().width - 320;
    for (auto _ : state) {
        x += step;
        // Bounces between 0 and end: on overshoot the step flips and x moves back two steps, e.g.
        // with end 640, x 648 turns into 616 and the offset then falls by 16 a frame.
        if (x > end || x < 0) step = -step, x += 2 * step;
        grid->scrollView()->setContentOffset({x, 0});
        window->layoutIfNeeded();
        window->render(*ctx);
    }
}
BENCHMARK(BM_ToolGridPage27)->Unit(benchmark::kMillisecond);

// One video info as JSON: ids v and r followed by i, a comment count cycling 0 to 12 through i %
// 13, and an empty imageUrl.
std::string video(int i) {
    const std::string id = std::to_string(i);
    return R"({"infoType":24,"infoId":"v)" + id + R"(","time":1699990000000,"commentCount":)" + std::to_string(i % 13) +
           R"(,"forwardCount":2,"praiseCount":5,"title":"决赛第)" + id +
           R"(局精彩瞬间，一回合翻盘实录","user":{"userId":"u1","nickname":"云中漫步"},"videos":[{"resId":"r)" + id +
           R"(","mediaUrl":"https://portal.example/clip.mp4","imageUrl":""}]})";
}

void BM_VideoListScroll100(benchmark::State& state) {
    auto window = pf::make<pf::Window>();
    window->makeKeyAndVisible();
    auto list = JVTable_Base::create<JVTable_InfoList>(pf::Rect(0, 64, 320, 504));
    list->setIsTool(true);
    pf::Array rows;
    for (int i = 0; i < 100; ++i)
        if (auto info = InfoSummary::infoSummaryWithDictionary(*pf::Json::parse(video(i))))
            rows.push_back(pf::Value(pf::Ref<pf::Object>(info)));
    list->setDataSource(rows);
    window->addSubview(list->tableView());
    auto ctx = pf::GraphicsContext::imageContext(pf::Screen::main().bounds().size, 2, true);
    window->layoutIfNeeded();
    window->render(*ctx);
    auto table = list->tableView();
    float y = 0, step = 17;
    // The furthest offset, content height less the visible height; the loop below reflects at it
    // as the grid loop does.
    const float end = table->contentSize().height - table->bounds().size.height;
    for (auto _ : state) {
        y += step;
        if (y > end || y < 0) step = -step, y += 2 * step;
        table->setContentOffset({0, y});
        window->layoutIfNeeded();
        window->render(*ctx);
    }
}
BENCHMARK(BM_VideoListScroll100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
