// The lottery's slot machine: a frame of three spinning reels of 8 prize pictures (40 pictures and
// separators a reel), laid out and drawn at scale 2 on the stage, with the machine's body and case around them
// (target: under 4 ms a frame). The spin runs on a manual clock moved one 60 Hz frame a frame.
#include <benchmark/benchmark.h>

#include "pf/graphics/GraphicsContext.h"
#include "pf/runtime/Clock.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Screen.h"
#include "pf/ui/Window.h"
#include "tools/lottery/K6LotteryToolView.h"
#include "ui/UIImageCustomDir.h"

namespace {

void BM_LotteryReelsSpinFrame8(benchmark::State& state) {
    auto clock = std::make_shared<pf::ManualClock>();
    pf::Clock::install(clock);
    auto window = pf::make<pf::Window>();
    window->makeKeyAndVisible();
    auto stage = pf::make<pf::ImageView>(window->bounds());
    stage->setImage(CustomDir::imageWithFileName("lotteryBg"));
    window->addSubview(stage);
    constexpr int kPictures = 8;
    auto reels = K6LotteryToolView::initWithFrame({20, 111, 281, 389}, std::vector<std::string>(kPictures));
    window->addSubview(reels);
    // Pictures as the downloader would have put them in, one colour each.
    std::vector<pf::Ref<pf::Image>> pictures;
    for (int i = 0; i < kPictures; ++i)
        pictures.push_back(
            pf::Image::filled({68, 129}, 2, uint8_t(40 + 25 * i), uint8_t(200 - 20 * i), uint8_t(90 + 15 * i)));
    for (const auto& layer : reels->slotScrollLayerArray()) {
        int j = 0;
        for (const auto& v : layer->subviews())
            if (auto picture = std::dynamic_pointer_cast<pf::ImageView>(v); picture && v->frame().size.height > 2)
                picture->setImage(pictures[size_t(j++ % kPictures)]);
    }
    auto ctx = pf::GraphicsContext::imageContext(pf::Screen::main().bounds().size, 2, true);
    const auto spin = [&] {
        reels->startSliding();
        clock->advance(2.0);  // past the begin phase, into the even spin
    };
    spin();
    int frames = 0;
    for (auto _ : state) {
        if (++frames % 600 == 0) {
            // The spin phase lasts 12 s: end this draw as failed and start another.
            state.PauseTiming();
            reels->setLotteryResults(std::nullopt);
            clock->advance(0.1);
            spin();
            state.ResumeTiming();
        }
        clock->advance(1.0 / 60);
        window->layoutIfNeeded();
        window->render(*ctx);
    }
    state.counters["moving"] = reels->isSliding() ? 1 : 0;
    pf::Clock::install(nullptr);
}
BENCHMARK(BM_LotteryReelsSpinFrame8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
