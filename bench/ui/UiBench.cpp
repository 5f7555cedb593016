// Rendering a full list screen (12 rows of a round avatar, two lines of Chinese text and a
// button, under a bar): the steady frame an interactive host draws (target: under 4 ms on one
// core), a frame whose texts all changed, a snapshot of the whole screen as an image, and a
// hit test through the tree.
#include <benchmark/benchmark.h>

#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/Image.h"
#include "support/ui/SampleScreen.h"
#include "pf/ui/Label.h"
#include "pf/ui/Screen.h"
#include "pf/ui/Window.h"

namespace {

struct Scene {
    pf::Ref<pf::Window> window = pf::make<pf::Window>();
    pf::Ref<pf::View> screen = pftest::SampleScreen::build(12);
    Scene() {
        window->makeKeyAndVisible();
        window->addSubview(screen);
        window->layoutIfNeeded();
    }
};

void BM_RenderFullScreen(benchmark::State& state) {
    Scene scene;
    auto ctx = pf::GraphicsContext::imageContext(pf::Screen::main().bounds().size, 2, true);
    scene.window->render(*ctx);  // lays out text once, as the first frame on the phone does
    for (auto _ : state) {
        scene.window->render(*ctx);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RenderFullScreen)->Unit(benchmark::kMillisecond);

// Every label's text changes before the frame: layout plus drawing.
void BM_RenderFullScreenNewText(benchmark::State& state) {
    Scene scene;
    std::vector<pf::Ref<pf::Label>> labels;
    for (int i = 0; i < 12; ++i)
        labels.push_back(std::dynamic_pointer_cast<pf::Label>(scene.window->viewWithTag(100 + i)->subviews()[1]));
    auto ctx = pf::GraphicsContext::imageContext(pf::Screen::main().bounds().size, 2, true);
    int n = 0;
    for (auto _ : state) {
        ++n;
        for (auto& l : labels)
            l->setText("第" + std::to_string(n) + "条：今晚的德比战主队两球领先，下半场能否守住胜局？");
        scene.window->render(*ctx);
    }
}
BENCHMARK(BM_RenderFullScreenNewText)->Unit(benchmark::kMillisecond);

void BM_SnapshotFullScreen(benchmark::State& state) {
    Scene scene;
    scene.window->renderImage();
    for (auto _ : state) {
        auto image = scene.screen->snapshot();
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_SnapshotFullScreen)->Unit(benchmark::kMillisecond);

void BM_HitTest(benchmark::State& state) {
    Scene scene;
    float y = 70;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.window->hitTest({280, y}, nullptr));
        y = y > 560 ? 70 : y + 7;
    }
}
BENCHMARK(BM_HitTest);

}  // namespace

BENCHMARK_MAIN();
