// The named filters: frame (nil, sizes, orientation), chains against the operations run by
// hand, and the remembered tilt-shift band.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "compose/ImageScale.h"
#include "compose/MCFilter.h"
#include "compose/MCImageBlender.h"
#include "compose/MCImageProcesser.h"

namespace {

using pf::Image;
using pf::Ref;
using Pixels = std::vector<uint8_t>;

// Builds a w by h RGBA buffer with red rising across x, green rising down y, blue as (7x + 13y)
// mod 256 and alpha 255, so neighbouring pixels differ and a turn or mirror shows up; for w = 9
// the pixel at x = 4 gets red 4 * 255 / 8 = 127, and max(1, w - 1) keeps a one-pixel width or
// height from dividing by zero.
Pixels gradient(int w, int h) {
    Pixels p(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = &p[(static_cast<size_t>(y) * w + x) * 4];
            q[0] = static_cast<uint8_t>(x * 255 / std::max(1, w - 1));
            q[1] = static_cast<uint8_t>(y * 255 / std::max(1, h - 1));
            q[2] = static_cast<uint8_t>((x * 7 + y * 13) % 256);
            q[3] = 255;
        }
    return p;
}

// Wraps the same bytes as gradient in an Image of scale 1, so a filter's output can be compared
// byte for byte with the operations run by hand on gradient's buffer.
Ref<Image> picture(int w, int h) {
    Pixels p = gradient(w, h);
    return Image::fromRGBA(w, h, p.data(), 1);
}

TEST(FilterEngine, NilGivesNilAndEveryFilterKeepsTheSize) {
    EXPECT_EQ(MCFilter::lomoWithImage(nullptr), nullptr);
    EXPECT_EQ(MCFilter::tiltShiftWithImage(nullptr, 0.1f, 0.2f, false), nullptr);
    // Odd sizes 13 by 7, so any filter that swaps width and height or rounds a size fails the
    // checks below.
    auto input = picture(13, 7);
    for (int index = 0; index <= 9; ++index) {
        EXPECT_EQ(MCFilter::filterWithIndex(nullptr, index), nullptr);
        auto out = MCFilter::filterWithIndex(input, index);
        ASSERT_TRUE(out) << index;
        EXPECT_EQ(out->pixelWidth(), 13) << index;
        EXPECT_EQ(out->pixelHeight(), 7) << index;
        EXPECT_EQ(out->scale(), 1.0f);
    }
}

TEST(FilterEngine, UprightRedraw) {
    auto input = picture(4, 2);
    // Up is expected to hand back the very same Ref, not a redrawn copy.
    EXPECT_EQ(ImageScale::scaleAndRotateImage(input, ImageScale::Orientation::Up), input);
    struct Case {
        ImageScale::Orientation o;
        int w, h;
        int sx, sy;
    } cases[] = {
        // Where the source's top-left pixel (0, 0) ends up.
        {ImageScale::Orientation::Down, 4, 2, 3, 1},         {ImageScale::Orientation::Left, 2, 4, 0, 3},
        {ImageScale::Orientation::Right, 2, 4, 1, 0},        {ImageScale::Orientation::UpMirrored, 4, 2, 3, 0},
        {ImageScale::Orientation::DownMirrored, 4, 2, 0, 1},
    };
    // Each case gives the output size, swapped to 2 by 4 for Left and Right, and where the
    // source's top-left pixel must land; for Down in a 4 by 2 picture (0, 0) goes to (3, 1).
    const auto topLeft = input->pixelAt(0, 0);
    for (auto& c : cases) {
        auto out = ImageScale::scaleAndRotateImage(input, c.o);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->pixelWidth(), c.w);
        EXPECT_EQ(out->pixelHeight(), c.h);
        EXPECT_EQ(out->pixelAt(c.sx, c.sy), topLeft) << static_cast<int>(c.o);
    }
}

TEST(FilterEngine, ChainsMatchTheOperationsRunByHand) {
    const int w = 9, h = 6;
    auto input = picture(w, h);
    using P = MCImageProcesser;
    using B = MCImageBlender;

    {  // film: the copy's green becomes 127 everywhere, its blue follows a falling curve.
        // b starts as a copy of a; the curves change only b, which then serves as the overlay on
        // a, and the filter must give exactly those bytes.
        Pixels a = gradient(w, h), b = a;
        const P::CurvePoint green[] = {{0, 127}, {79, 127}, {176, 127}, {255, 127}};
        const P::CurvePoint blue[] = {{0, 226}, {79, 160}, {176, 70}, {255, 0}};
        P::curveWithData(b.data(), w, h, green, 4, 1);
        // Index 1 stepping by 4 visits every green byte, so the flat curve must leave 127 in each.
        for (size_t i = 1; i < b.size(); i += 4) ASSERT_EQ(b[i], 127);
        P::curveWithData(b.data(), w, h, blue, 4, 2);
        B::overlayBlendWithBaseData(a.data(), b.data(), w, h);
        P::contrastWithData(a.data(), w, h, 15);
        EXPECT_EQ(MCFilter::filmWithImage(input)->rgbaPixels(), a);
    }
    {  // sketch: grey, inverted blurred copy, colour dodge.
        Pixels a = gradient(w, h);
        P::grayScaleWithData(a.data(), w, h);
        // The copy is taken after the grey step, so the inverted, blurred layer is the grey
        // picture's negative.
        Pixels b = a;
        P::invertWithData(b.data(), w, h);
        P::gaussianBlurWithData(b.data(), w, h, 2);
        B::colorDodgeBlendWithBaseData(a.data(), b.data(), w, h);
        EXPECT_EQ(MCFilter::sketchWithImage(input)->rgbaPixels(), a);
    }
    {  // lomo: the result is the multiplied, corner-darkened copy.
        Pixels a = gradient(w, h), b = a;
        // a is soft-light blended with itself, then with a fixed colour at alpha 0.7; the
        // untouched copy b is multiplied by that result and its corners darkened, so b, not a,
        // holds the expected bytes.
        B::softLightBlendWithBaseData(a.data(), a.data(), w, h);
        B::softLightBlendWithBaseData(a.data(), B::Color{228 / 255.0f, 156 / 255.0f, 0, 0.7f}, w, h);
        B::multiplyBlendWithBaseData(b.data(), a.data(), w, h);
        P::darkenCornerWithData(b.data(), w, h, 0.9f);
        EXPECT_EQ(MCFilter::lomoWithImage(input)->rgbaPixels(), b);
    }
}

TEST(FilterEngine, SepiaWithoutNoiseTextureIsTheTintedGrey) {
    MCFilter::setNoiseTexturePath("/nonexistent/noise.png");
    const int w = 5, h = 5;
    Pixels a = gradient(w, h);
    MCImageProcesser::grayScaleWithData(a.data(), w, h);
    MCImageBlender::softLightBlendWithBaseData(a.data(),
                                               MCImageBlender::Color{243 / 255.0f, 169 / 255.0f, 10 / 255.0f, 1}, w, h);
    EXPECT_EQ(MCFilter::speiaWithImage(picture(w, h))->rgbaPixels(), a);
    MCFilter::setNoiseTexturePath("");
}

TEST(FilterEngine, TiltShiftUsesItsOwnBandOrTheInitialOne) {
    auto input = picture(6, 40);
    // Expected bytes come from tiltShiftWithData on a copy of the 6 by 40 input with a ramp of 0.2
    // and radius 10, so each check below differs only in the band.
    auto banded = [&](float top, float bottom) {
        Pixels expect = input->rgbaPixels();
        MCImageProcesser::tiltShiftWithData(expect.data(), 6, 40, top, bottom, 0.2f, 10.0f);
        return expect;
    };
    EXPECT_EQ(MCFilter::tiltShiftWithImage(input, 0.3f, 0.5f, true)->rgbaPixels(), banded(0.3f, 0.5f));
    // A run before never decides the band of the next one.
    EXPECT_EQ(MCFilter::tiltShiftWithImage(input, -12.0f, -12.0f, false)->rgbaPixels(), banded(0.45f, 0.55f));
    // Index 9 with no band must use the same 0.45 to 0.55 band, whatever ran before.
    EXPECT_EQ(MCFilter::filterWithIndex(input, 9)->rgbaPixels(), banded(0.45f, 0.55f));
    // A band passed through filterWithIndex reaches the tilt-shift unchanged.
    EXPECT_EQ(MCFilter::filterWithIndex(input, 9, 0.2f, 0.4f)->rgbaPixels(), banded(0.2f, 0.4f));
    // -10.0 is still a level; NaN is not.
    EXPECT_EQ(MCFilter::tiltShiftWithImage(input, -10.0f, std::nanf(""), false)->rgbaPixels(), banded(-10.0f, 0.55f));
}

TEST(FilterEngine, RunsOffTheMainThreadDeterministically) {
    auto input = picture(32, 32);
    // One result on the calling thread and one from a worker; join finishes before the compare, so
    // there is fully written.
    auto here = MCFilter::enhanceWithImage(input)->rgbaPixels();
    Pixels there;
    std::thread worker([&] { there = MCFilter::enhanceWithImage(input)->rgbaPixels(); });
    worker.join();
    EXPECT_EQ(here, there);
}

TEST(ImageScaling, SizesAndPlacement) {
    // A 20 by 10 red picture. Fitting it into 10 by 10 scales it by 0.5 to 10 by 5, so row 0 stays
    // transparent and the middle row is red; filling scales it by 1, so it covers every row.
    auto wide = Image::filled({20, 10}, 1, 255, 0, 0);
    auto fit = ImageScale::imageByScalingProportionallyToSize(wide, {10, 10});
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->pixelWidth(), 10);
    EXPECT_EQ(fit->pixelHeight(), 10);
    EXPECT_EQ(fit->pixelAt(5, 0).a, 0);  // uncovered strip stays transparent
    EXPECT_EQ(fit->pixelAt(5, 5).r, 255);
    auto fill = ImageScale::imageByScalingProportionallyToMinimumSize(wide, {10, 10});
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->pixelAt(5, 0).a, 255);  // covered to the edge
    auto stretched = ImageScale::imageByScalingToSize(wide, {3, 7});
    ASSERT_TRUE(stretched);
    EXPECT_EQ(stretched->pixelWidth(), 3);
    EXPECT_EQ(stretched->pixelHeight(), 7);
    EXPECT_EQ(ImageScale::imageByScalingToSize(nullptr, {3, 7}), nullptr);
    // A zero-width target gives nil, just as a nil picture does.
    EXPECT_EQ(ImageScale::imageByScalingToSize(wide, {0, 7}), nullptr);
}

}  // namespace

#include "compose/MCFilterWorker.h"
#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Thread.h"

namespace {

TEST(FilterEngine, TheWorkerRunsInOrderAndHandsEachResultToTheMainThread) {
    auto input = picture(24, 24);
    auto worker = pf::make<MCFilterWorker>();
    struct Got {
        int index;
        pf::Ref<pf::Image> image;
        bool onMain;
    };
    std::vector<Got> got;
    for (int index : {7, 0, 6})
        worker->run(input, index, -12.0f, -12.0f, [&got, index](pf::Ref<pf::Image> result) {
            got.push_back({index, result, pf::Thread::isMainThread()});
        });
    // Waits up to 10 seconds, pumping the main run loop where the callbacks are expected to run,
    // until all three results have arrived.
    ASSERT_TRUE(pf::RunLoop::main().runUntil([&] { return got.size() == 3; }, 10.0));
    ASSERT_EQ(got[0].index, 7);
    ASSERT_EQ(got[1].index, 0);
    ASSERT_EQ(got[2].index, 6);
    for (const auto& g : got) EXPECT_TRUE(g.onMain) << g.index;
    EXPECT_EQ(got[0].image->rgbaPixels(), MCFilter::sketchWithImage(input)->rgbaPixels());
    // Index 0 is expected to return the input Ref itself.
    EXPECT_EQ(got[1].image, input) << "no filter gives the picture back";
    EXPECT_EQ(got[2].image->rgbaPixels(), MCFilter::filterWithIndex(input, 6, -12.0f, -12.0f)->rgbaPixels());
}

TEST(FilterEngine, SepiaUsesTheNoiseTexture) {
    // The bundled texture darkens some pixels below the tinted grey, the same way every run.
    auto input = picture(16, 16);
    MCFilter::setNoiseTexturePath("");
    // Two runs with the same texture setting must give identical bytes, so the noise does not vary
    // from run to run.
    auto withNoise = MCFilter::speiaWithImage(input)->rgbaPixels();
    EXPECT_EQ(withNoise, MCFilter::speiaWithImage(input)->rgbaPixels());
    MCFilter::setNoiseTexturePath("/nonexistent/noise.png");
    auto plain = MCFilter::speiaWithImage(input)->rgbaPixels();
    // The setting is restored before the last check, so the test leaves the shared path as it
    // found it.
    MCFilter::setNoiseTexturePath("");
    EXPECT_NE(withNoise, plain);
}

}  // namespace
