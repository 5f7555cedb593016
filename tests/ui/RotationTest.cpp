// Turning the device: only a screen that allows it turns; the windows that fill the screen lay
// out at 568 x 320; the screen hears will, animate and did rotate in that order; a dismissed
// turning screen leaves the interface upright again. Also the album's refusal mode.
#include <gtest/gtest.h>

#include "pf/foundation/FileManager.h"
#include "pf/graphics/Image.h"
#include "pf/ui/Application.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/PhotoAlbum.h"
#include "pf/ui/Screen.h"
#include "support/ui/UiDriver.h"

namespace {

using O = pf::InterfaceOrientation;

// Logs each rotation callback with the orientation cast to int and the view's bounds size at that
// moment, so tests can see both the order and when the layout changed.
class Turning : public pf::ViewController {
public:
    explicit Turning(bool turns) : turns_(turns) {}
    // A single flag controls both whether the screen turns and the mask, which is all four
    // orientations or portrait only.
    bool shouldAutorotate() const override { return turns_; }
    uint32_t supportedInterfaceOrientations() const override {
        return turns_ ? pf::orientationMask(O::Portrait) | pf::orientationMask(O::LandscapeLeft) |
                            pf::orientationMask(O::LandscapeRight) | pf::orientationMask(O::PortraitUpsideDown)
                      : pf::orientationMask(O::Portrait);
    }
    void willRotateToInterfaceOrientation(O to, double duration) override {
        log.push_back("will " + std::to_string(int(to)) + " " + size());
    }
    void willAnimateRotationToInterfaceOrientation(O to, double) override {
        log.push_back("animate " + std::to_string(int(to)) + " " + size());
    }
    void didRotateFromInterfaceOrientation(O from) override {
        log.push_back("did from " + std::to_string(int(from)) + " " + size());
    }
    // Truncates the size to whole points and formats it as "WxH", e.g. "568x320".
    std::string size() {
        auto s = view()->bounds().size;
        return std::to_string(int(s.width)) + "x" + std::to_string(int(s.height));
    }
    std::vector<std::string> log;

private:
    bool turns_;
};

struct RotationFixture : ::testing::Test {
    pftest::UiDriver ui;
    pf::Application& app = pf::Application::sharedApplication();
    // Puts both the interface and the device back to portrait, because the application and the
    // main screen are shared by every test that follows.
    ~RotationFixture() override {
        pf::Screen::main().setInterfaceOrientation(O::Portrait);
        app.setDeviceOrientation(O::Portrait);
    }
};

TEST_F(RotationFixture, PortraitOnlyScreenStaysUpright) {
    auto root = pf::make<Turning>(false);
    ui.window().setRootViewController(root);
    // The device turns, but the only screen allows portrait, so the call reports no turn and no
    // callback runs.
    EXPECT_FALSE(app.setDeviceOrientation(O::LandscapeLeft));
    EXPECT_EQ(pf::Screen::main().interfaceOrientation(), O::Portrait);
    EXPECT_EQ(ui.window().bounds().size, pf::Size(320, 568));
    EXPECT_TRUE(root->log.empty());
}

TEST_F(RotationFixture, TurningScreenHearsEachStepAndLaysOutLandscape) {
    auto root = pf::make<Turning>(true);
    ui.window().setRootViewController(root);
    ASSERT_TRUE(app.setDeviceOrientation(O::LandscapeLeft));
    // LandscapeLeft logs as 4. "will" still sees 320x568, while "animate" already sees 568x320, so
    // the landscape layout happens between the two.
    EXPECT_EQ(root->log, (std::vector<std::string>{"will 4 320x568", "animate 4 568x320"}));
    // "did" comes only after the rotation duration has passed; the extra 0.05 s makes sure it has
    // fired.
    ui.advance(pf::Application::kRotationDuration + 0.05);
    // Portrait logs as 1, so the screen reports it turned from portrait.
    EXPECT_EQ(root->log.back(), "did from 1 568x320");
    EXPECT_EQ(ui.window().bounds().size, pf::Size(568, 320));
    EXPECT_EQ(root->interfaceOrientation(), O::LandscapeLeft);
    // Rendering at scale 1 gives a landscape picture the same size as the window in points.
    auto picture = pf::Window::renderScreenImage(1);
    EXPECT_EQ(picture->pixelWidth(), 568);
    EXPECT_EQ(picture->pixelHeight(), 320);

    root->log.clear();
    EXPECT_FALSE(app.setDeviceOrientation(O::LandscapeLeft)) << "no turn to where it already is";
    ASSERT_TRUE(app.setDeviceOrientation(O::Portrait));
    ui.advance(0.5);
    // Turning back reports that it came from 4, which is LandscapeLeft, and lays out upright
    // again.
    EXPECT_EQ(root->log.back(), "did from 4 320x568");
}

TEST_F(RotationFixture, PresentedScreenDecidesAndItsDismissalTurnsBack) {
    auto root = pf::make<Turning>(false);
    auto nav = pf::make<pf::NavigationController>(root);
    ui.window().setRootViewController(nav);
    auto gallery = pf::make<Turning>(true);
    // The presented screen allows turning while the root below it does not. The turn that follows
    // succeeds, so the presented screen decides.
    ASSERT_TRUE(nav->presentViewController(gallery, false));
    ASSERT_TRUE(app.setDeviceOrientation(O::LandscapeRight));
    ui.advance(0.5);
    EXPECT_EQ(gallery->size(), "568x320");
    nav->dismissViewController(false);
    ui.advance(0.5);
    // The device stays at LandscapeRight, yet once the turning screen is dismissed the interface
    // returns to portrait for the root, which does not turn.
    EXPECT_EQ(pf::Screen::main().interfaceOrientation(), O::Portrait);
    EXPECT_EQ(ui.window().bounds().size, pf::Size(320, 568));
    EXPECT_EQ(root->view()->bounds().size.width, 320);
}

TEST(PhotoAlbum, RefusedAccessFailsWithTheDataUnavailableCode) {
    pftest::ManualClockFixture clock;
    auto before = pf::PhotoAlbum::imagePaths().size();
    // Access is refused only around the save call and allowed again straight after, so the outcome
    // is fixed when the save is made.
    pf::PhotoAlbum::setAccessAllowed(false);
    std::optional<pf::Error> answer;
    bool answered = false;
    auto path = pf::PhotoAlbum::saveImage(*pf::Image::filled({4, 4}, 1, 1, 2, 3), [&](std::optional<pf::Error> e) {
        answer = e;
        answered = true;
    });
    pf::PhotoAlbum::setAccessAllowed(true);
    // The completion is checked only after the run loop has drained.
    pftest::drainRunLoop();
    ASSERT_TRUE(answered);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code(), pf::PhotoAlbum::kErrorDataUnavailable);
    // A refused save returns no path and adds nothing to the album.
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(pf::PhotoAlbum::imagePaths().size(), before);
}

}  // namespace
