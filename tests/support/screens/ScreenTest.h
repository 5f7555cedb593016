// The fixture of every screen test: a window whose root is a navigation controller (the
// system's ZVPortraitNavigationController over a blank first screen), the headless UI driver on
// a manual clock, a server chosen per test (the in-process portal, the scripted test HTTPS
// server, or none) that a fresh request hub talks to, runUntilIdle/fastForwardBy, and pictures
// of the whole screen in build/artifacts/screens/.
//
// A screen goes where the application puts it: pushed onto the stack (show, push), presented
// over it (present), or as the window's root (showAsRoot): the loading screen, the home in its
// own navigation controller, and, full screen above the status bar, the guides and the cover.
//
// After each test that showed something (or presented it by other means), it lets the screen
// settle (the clock moved on a little) and fails the test if something still moves by itself:
// frames asked for, a timer ticking at a frame rate, in any window (the start windows, alerts
// and tips above the screen too). Then it takes the screen away the way a user does (what is
// presented closes, the stack pops with the slide-out, willPopToPrevious and the lifetime
// cleared; a root leaves its window), runs until idle and fails the test if a task is still
// running or a timer started while the screen was shown is still scheduled: what a screen
// starts must stop with it.
//
//   class AtMeScreenTest : public pftest::ScreenTest {};              // the portal
//   class HubFailureTest : public pftest::ScreenTest {
//   protected:
//       HubFailureTest() : ScreenTest(pftest::ScreenServer::Scripted) {}
//   };
//   TEST_F(AtMeScreenTest, ShowsTheList) {
//       auto screen = show(pf::make<JVAtMeViewController>());      // pushed, laid out, idle
//       EXPECT_TRUE(ui().findByText("张三"));
//       writeScreenshot("JVAtMeViewController-loaded");
//   }
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZVKits/ZVViewController/ZVNavigationController.h"
#include "pf/ui/ViewController.h"
#include "support/api/SessionAsFound.h"
#include "support/base/NetworkStatus.h"
#include "support/base/SettingsAsFound.h"
#include "support/base/ServiceAddress.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"
#include "support/portal/RunningPortal.h"
#include "support/runtime/Idle.h"
#include "support/ui/UiDriver.h"
#include "ui/ScreenServices.h"

class DataEngine;

namespace pftest {

enum class ScreenServer { Portal, Scripted, None };

// How a screen shown as the window's root meets the status bar: under it (the loading screen of
// a start, the home), or full screen above it (the guides and the cover, in windows above the
// status bar's level).
enum class RootLayout { UnderStatusBar, FullScreen };

class ScreenTest : public ::testing::Test {
protected:
    explicit ScreenTest(ScreenServer server = ScreenServer::Portal);
    ~ScreenTest() override;

    void SetUp() override;
    void TearDown() override;

    // Pushes the screen (without animation) onto the navigation stack, lays it out and runs
    // until idle, so what it asked for on appearing has arrived; answers the screen.
    template <class T>
    pf::Ref<T> show(const pf::Ref<T>& screen) {
        showScreen(screen, true);
        return screen;
    }
    // The same without waiting for anything: the screen's requests are still on their way.
    template <class T>
    pf::Ref<T> push(const pf::Ref<T>& screen) {
        showScreen(screen, false);
        return screen;
    }
    // Presents the controller (a screen, or a navigation controller holding one) over the top
    // screen without animation and settles, as show() does.
    template <class T>
    pf::Ref<T> present(const pf::Ref<T>& controller) {
        presentScreen(controller);
        return controller;
    }
    // The controller (a screen, or a navigation controller holding the home) becomes the
    // window's root in place of the stack, and settles as show() does. It leaves at the end as
    // a root leaves its window.
    template <class T>
    pf::Ref<T> showAsRoot(const pf::Ref<T>& controller, RootLayout layout = RootLayout::UnderStatusBar) {
        showRoot(controller, layout, true);
        return controller;
    }
    // The same without waiting for anything: what it asked for at its start is on its way.
    template <class T>
    pf::Ref<T> placeAsRoot(const pf::Ref<T>& controller, RootLayout layout = RootLayout::UnderStatusBar) {
        showRoot(controller, layout, false);
        return controller;
    }
    // For a test whose screen appears by other means (the code under test presents it, or the
    // screen makes windows of its own): what is shown from here on is checked at the end.
    void beginShowing();

    // The screen on top: in the window's root, down through what is presented and through
    // navigation controllers. As T (null when it is not one).
    template <class T = pf::ViewController>
    pf::Ref<T> top() const {
        return std::dynamic_pointer_cast<T>(topScreen());
    }

    UiDriver& ui() { return *ui_; }
    ZVNavigationController& navigation() { return *navigation_; }
    pf::ManualClock& clock() { return ui_->clock(); }
    DataEngine& dataEngine();  // the hub the screens reach through ScreenServices

    // The chosen server (the other one is not running).
    RunningPortal& portal();
    TestHttpServer& server();

    bool runUntilIdle(const IdleOptions& options = {});
    // Moves the clock as pftest::fastForwardBy does, laying the window out afterwards.
    void fastForwardBy(double seconds);

    // Writes the screen (every window shown, in level order, and the status bar) as
    // build/artifacts/screens/<name>.png ("<ClassName>-<state>") and answers the path.
    std::string writeScreenshot(const std::string& name);
    static std::string screensDir();

    // Takes every screen the test showed away as a user leaves it (closes what is presented,
    // pops the stack, takes a root out of the window) and runs until idle (TearDown does this
    // too), then answers what they left behind: running tasks and timers started while a screen
    // was shown. TearDown fails the test unless this is empty.
    // `animated` false pops and closes at once (no slide-out, so no willPopToPrevious).
    void leaveScreens(bool animated = true);
    std::vector<std::string> leftovers() const;

    // A screen whose design keeps something moving while it is shown (the me tab's bubbles drift
    // and breathe without end) says so: frames are then allowed once it has settled, a timer
    // ticking at a frame rate still is not.
    void allowFramesAtRest() { framesAtRest_ = true; }

private:
    void showScreen(const pf::Ref<pf::ViewController>& screen, bool settle);
    void presentScreen(const pf::Ref<pf::ViewController>& controller);
    void showRoot(const pf::Ref<pf::ViewController>& controller, RootLayout layout, bool settle);
    pf::Ref<pf::ViewController> topScreen() const;
    bool somethingShown() const;

    // What the screens store (the lists' cached pages and refresh times, the stored accounts and
    // keys, the last tab...) and the session: first made, last gone.
    SettingsAsFound settings_;
    SessionAsFound session_;
    const NetworkStatus network_;  // as found, whatever network the test chose
    ScreenServer serverKind_;
    std::unique_ptr<RunningPortal> portal_;
    std::unique_ptr<TestHttpServer> server_;
    std::optional<TrustedCa> serverCa_;
    ScopedConfiguration addresses_;
    std::unique_ptr<UiDriver> ui_;
    std::unique_ptr<ScreenServices::Replacement> services_;
    pf::Ref<DataEngine> dataEngine_;
    pf::Ref<ZVNavigationController> navigation_;
    std::vector<pf::Ref<pf::Timer>> timersBeforeShow_;
    bool shown_ = false;
    bool framesAtRest_ = false;
    bool statusBarWasHidden_ = false;
    bool hidStatusBar_ = false;
};

}  // namespace pftest
