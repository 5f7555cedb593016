// The file log viewer with a full log (1 MiB of mixed Chinese and Latin lines, as the logger
// writes them): opening the screen and drawing its first frame (target: under 100 ms), and one
// frame of scrolling by a screen's third (target: under 4 ms a frame). Headless, into an image of
// the screen's size at scale 2.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "app/screens/JVLogViewerViewController.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Sandbox.h"
#include "pf/graphics/GraphicsContext.h"

namespace {

void writeFullLog() {
    static bool written = false;
    if (written) return;
    written = true;
    auto home = std::filesystem::temp_directory_path() / ("k5-logbench-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    pf::Sandbox::setHomePath(home.string());
    std::filesystem::create_directories(ZVLogDirectory());
    std::ofstream out(pf::joinPath(ZVLogDirectory(), "log.txt"), std::ios::binary);
    size_t written_bytes = 0;
    for (int i = 0; written_bytes < (1u << 20); ++i) {
        std::string line = "<I> Dec 12 23:" + std::to_string(10 + i % 50) + ":0" + std::to_string(i % 10) +
                           " [main] 请求完成 /info/list.json 用时 " + std::to_string(i % 900) + " ms, 第 " +
                           std::to_string(i) + " 条, status=200 resCode=0\n";
        out << line;
        written_bytes += line.size();
    }
}

void draw(const pf::Ref<JVLogViewerViewController>& screen, pf::GraphicsContext& ctx) {
    screen->view()->layoutIfNeeded();
    screen->view()->renderInContext(ctx);
}

void BM_LogViewerOpenAndFirstFrame(benchmark::State& state) {
    writeFullLog();
    const pf::Size size{320, 504};
    for (auto _ : state) {
        auto ctx = pf::GraphicsContext::imageContext(size, 2, true);
        auto screen = pf::make<JVLogViewerViewController>();
        draw(screen, *ctx);
        benchmark::DoNotOptimize(screen->logTextView()->contentSize().height);
    }
}
BENCHMARK(BM_LogViewerOpenAndFirstFrame)->Unit(benchmark::kMillisecond);

void BM_LogViewerScrollFrame(benchmark::State& state) {
    writeFullLog();
    const pf::Size size{320, 504};
    auto ctx = pf::GraphicsContext::imageContext(size, 2, true);
    auto screen = pf::make<JVLogViewerViewController>();
    draw(screen, *ctx);
    float y = 0;
    for (auto _ : state) {
        y += 168;
        if (y > screen->scrollView()->contentSize().height - 504) y = 0;
        screen->scrollView()->setContentOffset(pf::Point(0, y));
        draw(screen, *ctx);
    }
    state.counters["paragraphs"] = double(screen->logTextView()->paragraphCount());
    state.counters["measured"] = double(screen->logTextView()->measuredParagraphCount());
}
BENCHMARK(BM_LogViewerScrollFrame)->Unit(benchmark::kMillisecond);

}  // namespace
