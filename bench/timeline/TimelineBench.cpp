// The timeline's hot paths. Scrolling: a table of 200 mixed rows (all eleven info types, quoted
// boxes, praise rows, avatars and pictures from the image loader's memory cache, filled by one
// pass over the rows before timing) scrolled 17 points a frame and drawn at scale 2;
// the counter is the time per frame (target: under 4 ms). A row's height before its cell exists,
// quoted box included (target: under 0.1 ms), and measuring a 100-character post through the
// application's measurer (target: under 0.1 ms). An info list of 500 mixed infos taking a
// load-more page of 25, reloading and drawing (target: under 4 ms). The news list of 2,000 mixed
// infos scrolled top to bottom, frame by frame (median under 4 ms, 99th percentile under 8 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <chrono>
#include <numeric>
#include <vector>

#include "model/InfoSummary.h"
#include "pf/foundation/Json.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/ui/Screen.h"
#include "pf/ui/TableView.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/Window.h"
#include "support/base/Installed.h"
#include "support/net/TestHttpServer.h"
#include "ui/RemoteImage.h"
#include "timeline/InfoSummaryBaseCell.h"
#include "timeline/lists/JVTable_InfoList.h"
#include "ui/RichInfoTextMeasurer.h"
#include "timeline/TimelineRegistration.h"

namespace {

// Models, parsers and cells are made by their registered names, as in the application.
[[maybe_unused]] const bool kClassesRegistered = (registerTimelineClasses(), true);

double mainThreadMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

const std::string kPost =
    "今晚的总决赛真是太精彩了，@阿杰 你看到最后那一波团战了吗？#世界赛# 冠军实至名归，明年再战！"
    "*英雄联盟* 赛后采访也很有意思，选手说这是他们训练了整整一年的战术，终于在最重要的舞台上打了出来！！！";

const char* const kDigests[] = {
    "今天训练赛手感不错。",
    "@阿杰 晚上一起开黑吗？#周末开黑# 我们五排冲一波分。",
    "版本更新后这个英雄强了很多，*英雄联盟* 的平衡性调整还需要再观察几天，大家怎么看？",
    "长文预警：复盘一下昨天的比赛，前期节奏很好，中期一波团战失误被对面翻盘，"
    "后期虽然追回了经济，但是关键的大龙团没有打好，最后遗憾输掉了比赛。",
};

// Where the rows' pictures come from: "IMG" in a reply becomes the picture server's address.
std::string pictureBase;

std::string withPictures(std::string reply) {
    for (size_t at; (at = reply.find("IMG")) != std::string::npos;) reply.replace(at, 3, pictureBase);
    return reply;
}

std::string info(int i) {
    const std::string id = std::to_string(i);
    const std::string user = R"("user":{"userId":"u)" + std::to_string(i % 7) + R"(","avatar":"IMG/a/)" +
                             std::to_string(i % 9) + R"(.png","nickname":"玩家)" + id + R"(","userAttr":)" +
                             std::to_string(i % 3 == 0 ? 6 : 1) + "}";
    const std::string common = R"("infoId":")" + id + R"(","time":1699990000000,"commentCount":)" + id +
                               R"(,"forwardCount":3,"praiseCount":12,"isRich":true,"title":"标题)" + id +
                               R"(","digest":")" + kDigests[i % 4] + R"(",)" + user;
    const std::string quoted =
        R"({"infoType":21,"infoId":"q)" + id +
        R"(","title":"被转发的资讯","user":{"nickname":"原作者"},"digest":"原文摘要，一两句话。","images":[{"url":"IMG/p/)" +
        id + R"(.png"}]})";
    switch (i % 11) {
        case 0:
            return R"({"infoType":10,)" + common + R"(,"audios":[{"url":"a","duration":5000}],"info":)" + quoted + "}";
        case 1: return R"({"infoType":20,)" + common + "}";
        case 2: return R"({"infoType":21,)" + common + R"(,"images":[{"url":"IMG/p/)" + id + R"(.png"}]})";
        case 3: return R"({"infoType":22,)" + common + R"(,"audios":[{"url":"a","duration":30000}]})";
        case 4: return R"({"infoType":23,)" + common + R"(,"radios":[{"title":"电台","url":"r"}]})";
        case 5: return R"({"infoType":24,)" + common + R"(,"videos":[{"imageUrl":"IMG/v/)" + id + R"(.png"}]})";
        case 6:
            return R"({"infoType":25,)" + common + R"(,"lives":[{"imageUrl":"IMG/l/)" + id +
                   R"(.png","timeLabel":"今晚","startTime":1800000000000}]})";
        case 7:
            return R"({"infoType":26,)" + common +
                   R"(,"gallery":[{"url":"IMG/g/1.png"},{"url":"IMG/g/2.png"},{"url":"IMG/g/3.png"}]})";
        case 8:
            return R"({"infoType":27,)" + common +
                   R"(,"special":{"imageUrl":"h","itemList":[{"title":"一"},{"title":"二"},{"title":"三"},{"title":"四"}]}})";
        case 9:
            return R"({"infoType":28,)" + common +
                   R"(,"vote":{"count":9,"itemList":[{"title":"是","count":5},{"title":"否","count":4,"selected":true}]}})";
        default:
            return R"({"infoType":29,)" + common +
                   R"(,"pk":{"itemList":[{"title":"甲","desc":"稳健"},{"title":"乙","desc":"激进"}]}})";
    }
}

pf::Ref<InfoSummary> build(const std::string& json) {
    return InfoSummary::infoSummaryWithDictionary(*pf::Json::parse(std::string_view(withPictures(json))));
}

struct Rows : pf::Object, pf::TableViewDataSource, pf::TableViewDelegate {
    std::vector<pf::Ref<InfoSummary>> rows;
    int32_t numberOfRowsInSection(pf::TableView&, int32_t) override { return int32_t(rows.size()); }
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath p) override {
        auto cell = InfoSummaryBaseCell::initWithInfoSummary(rows[size_t(p.row)], table);
        if (auto c = pf::cast<InfoSummaryBaseCell>(cell)) {
            c->setTag(p.row);
            c->updateContent();
        }
        return cell;
    }
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath p) override {
        return InfoSummaryBaseCell::heightForCell(rows[size_t(p.row)], 290);
    }
};

// A table of `count` mixed rows in a window, its pictures served by a local picture server,
// drawn at scale 2 into an image of the screen's size.
struct ScrollScene {
    const pftest::Installed measurer{&InfoTextMeasurer::install, &InfoTextMeasurer::current,
                                     std::make_shared<RichInfoTextMeasurer>()};
    pftest::TestHttpServer server{pftest::TestHttpServer::Mode::Http};
    pf::Ref<pf::Window> window = pf::make<pf::Window>();
    pf::Ref<Rows> rows = pf::make<Rows>();
    pf::Ref<pf::TableView> table = pf::make<pf::TableView>(pf::Rect(0, 64, 320, 504));
    std::unique_ptr<pf::GraphicsContext> ctx =
        pf::GraphicsContext::imageContext(pf::Screen::main().bounds().size, 2, true);

    explicit ScrollScene(int count) {
        server.setRecording(false);
        pictureBase = server.baseUrl();
        const auto picture = pf::Image::filled({60, 60}, 2, 200, 120, 60)->pngData();
        const std::string body(reinterpret_cast<const char*>(picture->bytes()), picture->size());
        server.respond("/", [body](const pftest::RecordedRequest&) {
            return pftest::ScriptedResponse{.status = 200, .body = body, .contentType = "image/png"};
        });
        for (const char* folder : {"a", "p", "v", "l", "g"})
            for (int i = 0; i < count; ++i)
                server.respond("/" + std::string(folder) + "/" + std::to_string(i) + ".png",
                               {.status = 200, .body = body, .contentType = "image/png"});
        window->makeKeyAndVisible();
        for (int i = 0; i < count; ++i) {
            auto s = build(info(i));
            s->setShowPraiseUsers(i % 4 == 1);
            s->setShowPraiseTime(i % 4 == 2);
            s->setPraiseText("称赞了这条资讯");
            rows->rows.push_back(s);
        }
        table->setSeparatorStyle(pf::TableView::SeparatorStyle::None);
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        window->layoutIfNeeded();
        window->render(*ctx);
    }
    float end() const { return table->contentSize().height - table->bounds().size.height; }
    void frame(float y) {
        table->setContentOffset({0, y});
        window->layoutIfNeeded();
        window->render(*ctx);
    }
};

void BM_TimelineScroll120Frames(benchmark::State& state) {
    ScrollScene scene(200);
    // One pass over every row, waiting for its pictures: afterwards they come from memory.
    const float end0 = scene.end();
    for (float at = 0; at <= end0 + 200; at += 200) {
        scene.table->setContentOffset({0, std::min(at, end0)});
        scene.window->layoutIfNeeded();
        scene.window->layoutIfNeeded();
        pf::RunLoop::main().runUntil([] { return RemoteImage::pendingLoads() == 0; }, 20.0);
    }
    scene.window->render(*scene.ctx);
    float y = 0, step = 17;
    const float end = scene.end();
    for (auto _ : state) {
        for (int frame = 0; frame < 120; ++frame) {
            y += step;
            if (y > end || y < 0) step = -step, y += 2 * step;
            scene.frame(y);
        }
        benchmark::ClobberMemory();
    }
    state.counters["time_per_frame"] =
        benchmark::Counter(double(state.iterations()) * 120, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TimelineScroll120Frames)->Unit(benchmark::kMillisecond);

// The news list of 2,000 mixed infos scrolled from top to bottom at 60 frames a second of clock
// time (2,400 points a second, a quick fling), its pictures arriving as they load. Each frame's
// main-thread work (what arrived since the last frame, layout and drawing) is timed on its own;
// the counters are the median and the 99th percentile frame (targets: under 4 ms and 8 ms), in
// wall time and in the main thread's processor time.
void BM_NewsListTwoThousandInfosTopToBottom(benchmark::State& state) {
    ScrollScene scene(int(state.range(0)));
    constexpr float kStep = 40;
    std::vector<double> frames, work;
    for (auto _ : state) {
        frames.clear();
        work.clear();
        for (float y = 0, end = scene.end(); y <= end; y += kStep) {
            const auto began = std::chrono::steady_clock::now();
            const double cpuBegan = mainThreadMilliseconds();
            pf::RunLoop::main().runPending();
            scene.frame(y);
            frames.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
            work.push_back(mainThreadMilliseconds() - cpuBegan);
        }
        state.PauseTiming();
        scene.frame(0);
        state.ResumeTiming();
    }
    std::sort(frames.begin(), frames.end());
    std::sort(work.begin(), work.end());
    // The main thread's own processor time a frame: what the frame costs, without the time a
    // busy machine keeps the thread waiting.
    state.counters["median_cpu_ms"] = work[work.size() / 2];
    state.counters["p99_cpu_ms"] = work[std::min(work.size() - 1, work.size() * 99 / 100)];
    state.counters["frames"] = double(frames.size());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
    state.counters["max_ms"] = frames.back();
    state.counters["sum_ms"] = std::accumulate(frames.begin(), frames.end(), 0.0);
}
BENCHMARK(BM_NewsListTwoThousandInfosTopToBottom)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The list a screen pages: 500 rows, then one more page of 25 installed (which reloads), the
// table laid out and drawn; the page is taken off again outside the timing.
void BM_InfoListLoadMorePageReloadAndDraw(benchmark::State& state) {
    const pftest::Installed measurer(&InfoTextMeasurer::install, &InfoTextMeasurer::current,
                                     std::make_shared<RichInfoTextMeasurer>());
    pictureBase = "http://127.0.0.1:9";  // pictures are not waited for: placeholders draw
    auto window = pf::make<pf::Window>();
    window->makeKeyAndVisible();
    auto list = JVTable_Base::create<JVTable_InfoList>(pf::Rect(0, 64, 320, 504));
    pf::Array rows, page;
    for (int i = 0; i < 500; ++i) rows.push_back(pf::Value(pf::Ref<pf::Object>(build(info(i)))));
    for (int i = 500; i < 525; ++i) page.push_back(pf::Value(pf::Ref<pf::Object>(build(info(i)))));
    window->addSubview(list->tableView());
    list->setDataSource(rows);
    auto ctx = pf::GraphicsContext::imageContext(pf::Screen::main().bounds().size, 2, true);
    window->layoutIfNeeded();
    window->render(*ctx);
    pf::Array longer = rows;
    for (const auto& row : page) longer.push_back(row);
    for (auto _ : state) {
        list->setDataSource(longer);
        list->setLoadMoreState(0);
        window->layoutIfNeeded();
        if (state.range(0)) window->render(*ctx);
        state.PauseTiming();
        list->setDataSource(rows);
        window->layoutIfNeeded();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InfoListLoadMorePageReloadAndDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RowHeightWithQuotedBox(benchmark::State& state) {
    const pftest::Installed measurer(&InfoTextMeasurer::install, &InfoTextMeasurer::current,
                                     std::make_shared<RichInfoTextMeasurer>());
    auto s = build(info(0));
    for (auto _ : state) benchmark::DoNotOptimize(InfoSummaryBaseCell::heightForCell(s, 290));
}
BENCHMARK(BM_RowHeightWithQuotedBox)->Unit(benchmark::kMicrosecond);

void BM_MeasureHundredCharacterPost(benchmark::State& state) {
    const pftest::Installed measurer(&InfoTextMeasurer::install, &InfoTextMeasurer::current,
                                     std::make_shared<RichInfoTextMeasurer>());
    const std::string post = kPost;  // 100 characters with a mention, a topic and a subject
    for (auto _ : state) benchmark::DoNotOptimize(InfoTextMeasurer::measure(post, true, "kTimelineContentSize", 290));
}
BENCHMARK(BM_MeasureHundredCharacterPost)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
