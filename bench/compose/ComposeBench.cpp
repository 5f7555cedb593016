// The write screen's hot paths: a photo filter run on the filter screen's worker from its start to
// its result on the main thread (the filter screen's wait), and one keystroke at the end of a long post (edit, count,
// layout, redraw of the text view).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "compose/MCFilterWorker.h"
#include "compose/input/JVTextView.h"
#include "compose/screens/JVWriteRules.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/RunLoop.h"

namespace {

pf::Ref<pf::Image> photo(int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    uint32_t seed = 99;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        seed = seed * 1664525u + 1013904223u;
        rgba[i] = uint8_t(seed >> 24), rgba[i + 1] = uint8_t(seed >> 16), rgba[i + 2] = uint8_t(seed >> 8),
        rgba[i + 3] = 255;
    }
    return pf::Image::fromRGBA(w, h, rgba.data(), 1);
}

// Filters 1-9 on an 800 x 600 picture on the filter screen's serial worker, from the run's start
// to its result on the main thread.
void BM_FilterRunToMainThread(benchmark::State& state) {
    const int index = int(state.range(0));
    auto picture = photo(800, 600);
    auto worker = pf::make<MCFilterWorker>();
    for (auto _ : state) {
        bool done = false;
        worker->run(picture, index, 0.45f, 0.55f, [&done](pf::Ref<pf::Image> result) {
            benchmark::DoNotOptimize(result);
            done = true;
        });
        pf::RunLoop::main().runUntil([&] { return done; }, 10);
    }
}
BENCHMARK(BM_FilterRunToMainThread)->DenseRange(1, 9)->Unit(benchmark::kMillisecond)->UseRealTime();

// One keystroke at the end of a 2,000-character post full of emoticon codes and mentions.
void BM_KeystrokeAtTheEndOfALongPost(benchmark::State& state) {
    std::string text;
    while (pf::text::utf16Length(text) < 1990) text += "今天[微笑]和@小梅 #周末开黑# 打了三局，";
    auto view = pf::make<JVTextView>(pf::Rect(0, 0, 320, 240));
    view->setFont(pf::Font::systemFont(16));
    const std::string base = pf::text::substringTo(text, 1990);
    for (auto _ : state) {
        state.PauseTiming();
        view->setText(base);
        view->setSelectedRange(pf::Range(pf::text::utf16Length(base), 0));
        state.ResumeTiming();
        view->insertString("好");
        benchmark::DoNotOptimize(JVWriteRules::remainingShown(2000, view->text()));
        benchmark::DoNotOptimize(view->contentSize());
        view->layoutIfNeeded();
        benchmark::DoNotOptimize(view->snapshot(2));
    }
}
BENCHMARK(BM_KeystrokeAtTheEndOfALongPost)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
