/*
 * Tests the photo filter screen: the tilt-shift guide-line geometry as a pure function, caption
 * fitting, reuse of cached filter output, discarding a superseded filter run, the tilt-shift
 * pinch, and what Done and Cancel hand back. SetUp clears JVImageProcess's cached filter images so
 * cache files seen by a test come only from that test. present() builds the screen from route
 * parameters with a generated gradient JPEG and a fresh ImageModel and shows it in a portrait
 * navigation controller. Changed records each model passed back through originPhotoChanged.
 */
#include <gtest/gtest.h>

#include "pf/graphics/TextLayout.h"
#include "pf/ui/ScrollView.h"

#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "compose/JVImageProcess.h"
#include "compose/MCFilter.h"
#include "compose/screens/JVPhotoFilterController.h"
#include "pf/foundation/FileManager.h"
#include "support/screens/ScreenTest.h"

namespace {

struct Changed : PhotoFilterDelegate {
    std::vector<pf::Ref<ImageModel>> models;
    void originPhotoChanged(const pf::Ref<ImageModel>& model) override { models.push_back(model); }
};

// A w x h gradient, red rising left to right and green top to bottom over a fixed blue, fully
// opaque, encoded as JPEG at quality 1.
pf::Data picture(int w, int h) {
    std::vector<uint8_t> rgba(size_t(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[size_t((y * w + x) * 4)];
            p[0] = uint8_t(x * 255 / w), p[1] = uint8_t(y * 255 / h), p[2] = 120, p[3] = 255;
        }
    return *pf::Image::fromRGBA(w, h, rgba.data())->jpegData(1.0f);
}

TEST(PhotoFilterLines, GuideLinesOfTheBand) {
    // Centre 0.5 x 400 = 200: the inner pair sits 40 away (160, 240), the outer pair 80 away (80,
    // 320); inner lines carry 2 as second value, outer ones 1.
    const auto lines = JVPhotoFilterController::guideLines(0.5f, 0.2f, 400);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_FLOAT_EQ(lines[0].first, 160);
    EXPECT_FLOAT_EQ(lines[1].first, 240);
    EXPECT_FLOAT_EQ(lines[2].first, 80);
    EXPECT_FLOAT_EQ(lines[3].first, 320);
    EXPECT_FLOAT_EQ(lines[0].second, 2);
    EXPECT_FLOAT_EQ(lines[2].second, 1);
    // Centre 0.05 x 400 = 20: 20 - 40 and 20 - 80 are both below the top and clamp to 0.
    const auto clamped = JVPhotoFilterController::guideLines(0.05f, 0.2f, 400);
    EXPECT_FLOAT_EQ(clamped[0].first, 0);
    EXPECT_FLOAT_EQ(clamped[2].first, 0);
}

class PhotoFilterTest : public pftest::ScreenTest {
protected:
    PhotoFilterTest() : ScreenTest(pftest::ScreenServer::None) {}
    void SetUp() override {
        ScreenTest::SetUp();
        // Filter output from an earlier test would otherwise count as cached and skip runs.
        JVImageProcess::sharedInstance().clearCachedFilterImage();
    }
    void TearDown() override {
        // Lets timers and animations end, then closes anything still presented so the next test
        // starts at the root.
        fastForwardBy(2.0);
        if (root()->presentedViewController()) root()->dismissViewController(false);
        runUntilIdle();
        ScreenTest::TearDown();
    }
    pf::Ref<pf::ViewController> root() { return ui().window().rootViewController(); }
    pf::Ref<JVPhotoFilterController> present(int index = 0) {
        model = pf::make<ImageModel>();
        auto screen = pf::make<JVPhotoFilterController>();
        // The delegate parameter is a plain object kept alive by the fixture; changes are observed
        // through setDelegate below instead.
        screen->applyRouteParameters({{"delegate", pf::Value(pf::Ref<pf::Object>(holder))},
                                      {"previewImage", pf::Value(picture(300, 400))},
                                      {"aImageModel", pf::Value(pf::Ref<pf::Object>(model))},
                                      {"curIndex", index}});
        screen->setDelegate(changed);
        root()->presentViewController(ZVPortraitNavigationController::withRootViewController(screen), false);
        // One second of simulated time for the presentation to finish.
        fastForwardBy(1.0);
        return screen;
    }
    // Where the shared image process caches the output of filter `i`.
    std::string cache(int i) { return JVImageProcess::sharedInstance().getFilterImagePath(i); }

    std::shared_ptr<Changed> changed = std::make_shared<Changed>();
    pf::Ref<pf::Object> holder = pf::make<pf::Object>();
    pf::Ref<ImageModel> model;
};

TEST_F(PhotoFilterTest, EveryCaptionFitsItsButtonOnOneLine) {
    auto screen = present();
    // Each caption whole on one line inside its button; one wider than the button at the theme's
    // size ("对比增强") is drawn smaller, never cut short.
    const struct {
        int index;
        bool shrunk;
    } cases[] = {{0, false}, {1, false}, {6, false}, {8, true}, {9, false}};
    for (const auto& c : cases) {
        const std::string& name = JVPhotoFilterController::filterNameAry()[size_t(c.index)];
        SCOPED_TRACE(name);
        auto caption = screen->filterButton(c.index)->filterCaption();
        auto layout = caption->currentLayout();
        // The caption must lay out as a single line whose width and height fit the label's bounds.
        ASSERT_EQ(layout->lines().size(), 1u);
        EXPECT_LE(layout->lines()[0].width, caption->bounds().width());
        EXPECT_LE(layout->suggestedSize().height, caption->bounds().height());
        const pf::Font drawn = caption->drawnFont();
        // The laid-out width matches the full text measured in the drawn font, so nothing was cut.
        EXPECT_NEAR(layout->lines()[0].width, pf::TextLayout::singleLineWidth(name, drawn), 0.5f) << "the whole text";
        // Only index 8 is drawn below the caption's own font size.
        EXPECT_EQ(drawn.pointSize < caption->font().pointSize, c.shrunk);
        EXPECT_GE(drawn.pointSize, 11.0f) << "still legible";
    }
    // The strip's end, where the long caption is.
    if (auto strip = std::dynamic_pointer_cast<pf::ScrollView>(screen->filterButton(9)->superview())) {
        // Scrolls the filter strip to its far end before the screenshot.
        strip->setContentOffset({strip->contentSize().width - strip->bounds().width(), 0});
        ui().layout();
    }
    writeScreenshot("JVPhotoFilterController-captions");
}

TEST_F(PhotoFilterTest, ACachedFilterShowsAtOnceWithoutARun) {
    auto screen = present();
    writeScreenshot("JVPhotoFilterController-loaded");
    auto cached = MCFilter::filmWithImage(screen->originImage());
    // Film output written to filter 2's cache path before its button is tapped, so a cached result
    // is there to use.
    ASSERT_TRUE(pf::FileManager::writeFile(cache(2), *cached->jpegData(1.0f)));
    // Baseline of runs started; the tap below must not add to it.
    const int runs = screen->runsStarted();
    ASSERT_TRUE(ui().tap(screen->filterButton(2)));
    EXPECT_EQ(screen->runsStarted(), runs);
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(screen->curIndex(), 2);
    ASSERT_TRUE(screen->filterImage());
    EXPECT_TRUE(screen->filterButton(2)->isSelected());
    EXPECT_FALSE(screen->filterButton(0)->isSelected());
    ASSERT_TRUE(ui().tap(screen->filterButton(2)));  // the selected one again: nothing
    EXPECT_EQ(screen->runsStarted(), runs);
}

TEST_F(PhotoFilterTest, AnOutdatedRunIsNeitherShownNorCached) {
    auto screen = present();
    // Picking filter 6 while filter 1 is still running leaves no file for filter 1.
    screen->setCurIndex(1);  // a run for lomo starts...
    screen->setCurIndex(6);  // ...and black and white is chosen before it ends
    runUntilIdle();
    EXPECT_FALSE(pf::FileManager::exists(cache(1)));
    ASSERT_TRUE(pf::FileManager::exists(cache(6)));
    // The shown image matches black-and-white output pixel for pixel, not the lomo run that ended
    // later.
    EXPECT_EQ(screen->filterImage()->rgbaPixels(), MCFilter::blackWhiteWithImage(screen->originImage())->rgbaPixels());
    EXPECT_FALSE(screen->isBusy());
    writeScreenshot("JVPhotoFilterController-filtered");
}

TEST_F(PhotoFilterTest, TiltShiftShowsItsLinesForASecondAndThePinchStopsAt22) {
    auto screen = present();
    screen->setCurIndex(9);
    runUntilIdle();
    // Picking tilt-shift shows its four guide lines, which are gone one second later.
    EXPECT_EQ(screen->tiltLines().size(), 4u);
    writeScreenshot("JVPhotoFilterController-tiltshift");
    fastForwardBy(1.0);
    EXPECT_TRUE(screen->tiltLines().empty());

    using S = pf::GestureRecognizer::State;
    screen->applyPinch(30.0f, S::Began);
    // The expected radii fit 0.1 x pinch scale x scale carried over from the last pinch, capped at
    // 2.2: 30 gives 3.0, capped to 2.2; ending at 2.0 gives 0.2.
    EXPECT_FLOAT_EQ(screen->tiltShifRadius(), 2.2f);
    screen->applyPinch(2.0f, S::Ended);
    runUntilIdle();
    EXPECT_FLOAT_EQ(screen->tiltShifRadius(), 0.2f);
    screen->applyPinch(1.5f, S::Changed);  // a second pinch goes on from 2.0
    // The second pinch starts from the carried 2.0, so 2.0 x 1.5 = 3.0 gives 0.3.
    EXPECT_FLOAT_EQ(screen->tiltShifRadius(), 0.3f);
}

TEST_F(PhotoFilterTest, DoneHandsBackTheModelAndCancelDoesNot) {
    auto screen = present();
    screen->setCurIndex(9);
    runUntilIdle();
    // Cancel closes the screen without calling originPhotoChanged.
    ASSERT_TRUE(ui().tapText("取消"));
    fastForwardBy(1.0);
    EXPECT_TRUE(changed->models.empty());

    screen = present();
    screen->setCurIndex(9);
    runUntilIdle();
    // Done returns exactly one model holding the filter type, a written filter image file and the
    // band edges, and closes the screen.
    ASSERT_TRUE(ui().tapText("完成"));
    fastForwardBy(1.0);
    ASSERT_EQ(changed->models.size(), 1u);
    EXPECT_EQ(changed->models[0]->filtertype(), 9);
    EXPECT_TRUE(pf::FileManager::exists(changed->models[0]->editeFilterImage()));
    EXPECT_FLOAT_EQ(changed->models[0]->tiltShiftTop(), 0.45f);
    EXPECT_FLOAT_EQ(changed->models[0]->tiltShiftBottom(), 0.55f);
    EXPECT_FALSE(root()->presentedViewController());
}

}  // namespace
