/*
 * Times two UI paths. The first lays out a rich-text message view with touch areas enabled,
 * building a new view on each iteration. The second renders whole-window frames of an album view
 * controller while its scroll offset is moved back and forth; that window and its pictures are set
 * up once before the loop.
 */
#include <benchmark/benchmark.h>

#include "media/JVAlbumViewController.h"
#include "model/GalleryInfoSummary.h"
#include "pf/foundation/Json.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/Image.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "pf/ui/Window.h"
#include "ui/JVMeTextView.h"

namespace {

// 200 characters with 10 emoticons and 3 mentions, as a busy private message.
std::string messageText() {
    // Five emoticon tokens, used in turn through i % 5.
    const std::string tokens[] = {"[微笑]", "[大笑]", "[难过]", "[生气]", "[惊讶]"};
    std::string text;
    for (int i = 0; i < 10; ++i) {
        text += "今天的比赛真的很精彩大家都很努力" + tokens[i % 5];
        // Mentions are added at i = 0, 3 and 6 (the i < 9 test excludes 9), giving three mentions,
        // each followed by a space.
        if (i % 3 == 0 && i < 9) text += "@卡牌大师" + std::to_string(i) + " ";
    }
    return text;
}

void BM_MeTextViewLayout(benchmark::State& state) {
    const std::string text = messageText();
    for (auto _ : state) {
        auto view = pf::make<JVMeTextView>(pf::Rect(0, 0, 240, 400));
        view->setTheText(text);
        view->setIsTouchable(true);
        benchmark::DoNotOptimize(view->sizeThatFits({240, 10000}));
        benchmark::DoNotOptimize(view->touchAreas().size());
    }
}
BENCHMARK(BM_MeTextViewLayout)->Unit(benchmark::kMicrosecond);

// One frame of a ten-picture album being dragged between its first pictures: the scroll, the
// page bookkeeping, layout and drawing the whole window (pictures already in memory).
void BM_AlbumScrollFrame(benchmark::State& state) {
    std::string items;
    // Ten gallery entries with empty urls, so nothing is fetched; images are set on the pages
    // directly below.
    for (int i = 0; i < 10; ++i) items += std::string(i ? "," : "") + R"({"url":""})";
    auto info = GalleryInfoSummary::build<GalleryInfoSummary>(
        *pf::Json::parse(R"({"infoId":"1","title":"原画","digest":"十张原画","gallery":[)" + items + "]}"));
    auto window = pf::make<pf::Window>();
    auto album = pf::make<JVAlbumViewController>();
    album->setInfo(info);
    auto nav = pf::make<pf::NavigationController>(album);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    // Each reused page gets a filled 320 x 213 image at scale 2 whose first color value is 40 *
    // tag, so pages differ; in uint8_t, tag 7 gives 280, which wraps to 24.
    for (const auto& page : album->reusedImageViewArray())
        page->setImage(pf::Image::filled({320, 213}, 2, uint8_t(40 * page->tag()), 120, 200));
    auto ctx = pf::GraphicsContext::imageContext(pf::Screen::main().bounds().size, 2, true);
    float x = 0, step = 12;
    for (auto _ : state) {
        x += step;
        // Bounces the offset: 480 + 12 = 492 exceeds 480, so the step turns negative after 492 is
        // used; at -12 it turns positive again. Offsets therefore run from -12 to 492.
        if (x > 480 || x < 0) step = -step;
        album->scrollView()->setContentOffset({x, 0});
        // Marking the whole window dirty makes every frame redraw everything, not just the area
        // the scroll changed.
        window->addDirtyRect(window->bounds());
        window->render(*ctx);
    }
}
BENCHMARK(BM_AlbumScrollFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
