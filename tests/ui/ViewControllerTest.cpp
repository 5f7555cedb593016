// View controllers: loading, appearance calls in the phone's order for every transition, modal
// presentation and dismissal, windows with levels and the key window.
#include <gtest/gtest.h>

#include "support/ui/UiDriver.h"
#include "pf/ui/Application.h"
#include "pf/ui/Button.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "pf/ui/TabBarController.h"
#include "pf/ui/Window.h"

namespace {

using Log = std::vector<std::string>;

// Records its life-cycle calls as "name:call" into a shared log.
class Probe : public pf::ViewController {
public:
    // Holds a raw pointer to a log that the caller owns and must keep alive while calls can
    // arrive; the title is the name. Appearance entries end in "+" when animated is true, so
    // "a:willAppear+" marks an animated call.
    Probe(std::string name, Log* log) : name_(std::move(name)), log_(log) { setTitle(name_); }
    void viewDidLoad() override { log_->push_back(name_ + ":load"); }
    void viewWillAppear(bool animated) override { log_->push_back(name_ + ":willAppear" + (animated ? "+" : "")); }
    void viewDidAppear(bool animated) override { log_->push_back(name_ + ":didAppear" + (animated ? "+" : "")); }
    void viewWillDisappear(bool animated) override {
        log_->push_back(name_ + ":willDisappear" + (animated ? "+" : ""));
    }
    void viewDidDisappear(bool animated) override { log_->push_back(name_ + ":didDisappear" + (animated ? "+" : "")); }

private:
    std::string name_;
    Log* log_;
};

TEST(ViewController, LoadsItsViewOnceOnFirstUse) {
    Log log;
    auto vc = pf::make<Probe>("a", &log);
    EXPECT_FALSE(vc->isViewLoaded());
    // view() loads only on its first call: the second call returns the same view and the log has
    // one "a:load".
    auto v = vc->view();
    EXPECT_TRUE(vc->isViewLoaded());
    EXPECT_EQ(vc->view(), v);
    EXPECT_EQ(log, Log{"a:load"});
    EXPECT_EQ(v->frame(), pf::Screen::main().bounds());
    // The loaded view has its controller as next responder; with no window set, the controller is
    // not in a window.
    EXPECT_EQ(v->nextResponder(), vc);
    EXPECT_FALSE(vc->isViewInWindow());
    EXPECT_EQ(vc->supportedInterfaceOrientations(), pf::ViewController::OrientationPortrait);
}

TEST(ViewController, RootOfWindowAppearsAndChildrenFollow) {
    pftest::UiDriver ui;
    Log log;
    auto parent = pf::make<Probe>("p", &log);
    auto child = pf::make<Probe>("c", &log);
    parent->addChildViewController(child);
    // In C++17 parent->view() is evaluated before the argument child->view(), which is why
    // "p:load" comes before "c:load" below.
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent);
    EXPECT_EQ(child->parentViewController(), parent);
    ui.window().setRootViewController(parent);
    EXPECT_TRUE(parent->isViewInWindow());
    // Appearance goes one phase at a time: both will-appear calls, parent first, then both
    // did-appear calls.
    EXPECT_EQ(log, (Log{"p:load", "c:load", "p:willAppear", "c:willAppear", "p:didAppear", "c:didAppear"}));
    child->removeFromParentViewController();
    EXPECT_EQ(child->parentViewController(), nullptr);
    EXPECT_TRUE(parent->childViewControllers().empty());
}

struct ModalCase {
    pf::ViewController::ModalTransitionStyle style;
    bool animated;
};

TEST(ViewController, PresentAndDismissInOrderForEveryStyle) {
    const ModalCase cases[] = {
        {pf::ViewController::ModalTransitionStyle::CoverVertical, false},
        {pf::ViewController::ModalTransitionStyle::CoverVertical, true},
        {pf::ViewController::ModalTransitionStyle::CrossDissolve, true},
        {pf::ViewController::ModalTransitionStyle::FlipHorizontal, true},
    };
    for (const auto& c : cases) {
        // Tags failures with style * 10 + animated, so one number names each case.
        SCOPED_TRACE(int(c.style) * 10 + c.animated);
        pftest::UiDriver ui;
        Log log;
        auto a = pf::make<Probe>("a", &log);
        ui.window().setRootViewController(a);
        auto b = pf::make<Probe>("b", &log);
        b->setModalTransitionStyle(c.style);
        log.clear();
        bool presented = false;
        const std::string plus = c.animated ? "+" : "";
        // Without animation the whole sequence and the completion run before this returns; with
        // animation only the load and the will-calls run at once.
        ASSERT_TRUE(a->presentViewController(b, c.animated, [&] {
            log.push_back("done");
            presented = true;
        }));
        EXPECT_EQ(a->presentedViewController(), b);
        EXPECT_EQ(b->presentingViewController(), a);
        if (c.animated) {
            EXPECT_FALSE(presented);
            EXPECT_EQ(log, (Log{"b:load", "a:willDisappear+", "b:willAppear+"}));
            // The 0.05 s past the style's duration lets the last frame and the completion run.
            ui.advance(pf::ViewController::modalTransitionDuration(c.style) + 0.05);
        }
        EXPECT_EQ(log, (Log{"b:load", "a:willDisappear" + plus, "b:willAppear" + plus, "a:didDisappear" + plus,
                            "b:didAppear" + plus, "done"}));
        EXPECT_TRUE(b->isViewInWindow());
        EXPECT_FALSE(a->isViewInWindow());
        EXPECT_EQ(b->view()->frame(), ui.window().bounds());
        // After the transition b fills the window and has no transform left over from the
        // animation.
        EXPECT_TRUE(b->view()->transform().isIdentity());

        log.clear();
        b->dismissViewController(c.animated, [&] { log.push_back("gone"); });
        if (c.animated) {
            EXPECT_EQ(log, (Log{"b:willDisappear+", "a:willAppear+"}));
            // During an animated dismissal a still reports b as presented; the link is cleared
            // only when the did-calls run.
            EXPECT_EQ(a->presentedViewController(), b);  // until the dismissal ends
            // One second is taken to outlast the dismissal of every style listed.
            ui.advance(1.0);
        }
        EXPECT_EQ(log, (Log{"b:willDisappear" + plus, "a:willAppear" + plus, "b:didDisappear" + plus,
                            "a:didAppear" + plus, "gone"}));
        EXPECT_EQ(a->presentedViewController(), nullptr);
        EXPECT_EQ(b->presentingViewController(), nullptr);
        EXPECT_TRUE(a->isViewInWindow());
        EXPECT_FALSE(b->isViewInWindow());
    }
}

TEST(ViewController, FlipPresentationTurnsTheScreenHalfWay) {
    pftest::UiDriver ui;
    Log log;
    auto a = pf::make<Probe>("a", &log);
    ui.window().setRootViewController(a);
    auto b = pf::make<Probe>("b", &log);
    b->setModalTransitionStyle(pf::ViewController::ModalTransitionStyle::FlipHorizontal);
    a->presentViewController(b, true);
    ui.advance(0.2);
    // First half: the old side narrows, the new one is not yet showing.
    EXPECT_LT(a->view()->transform().a, 1.f);
    EXPECT_GT(a->view()->transform().a, 0.f);
    // b stays hidden until the turn passes its edge-on midpoint.
    EXPECT_TRUE(b->view()->isHidden());
    ui.advance(0.3);
    EXPECT_FALSE(b->view()->isHidden());
    EXPECT_LT(b->view()->transform().a, 1.f);
    ui.advance(0.3);
    EXPECT_TRUE(b->view()->transform().isIdentity());
    EXPECT_EQ(b->appearanceState(), pf::ViewController::AppearanceState::Appeared);
}

TEST(ViewController, PresentingTwiceOrFromOffscreenIsRefused) {
    pftest::UiDriver ui;
    Log log;
    auto a = pf::make<Probe>("a", &log);
    auto b = pf::make<Probe>("b", &log);
    // a has no window yet, so the presentation is refused and returns false.
    EXPECT_FALSE(a->presentViewController(b, false));  // a is in no window
    ui.window().setRootViewController(a);
    ASSERT_TRUE(a->presentViewController(b, false));
    // A controller that already presents one controller refuses a second.
    EXPECT_FALSE(a->presentViewController(pf::make<Probe>("c", &log), false));
    // The presented screen presents in turn; dismissing from the bottom closes both.
    auto c = pf::make<Probe>("c", &log);
    ASSERT_TRUE(b->presentViewController(c, false));
    // Dismissing from a, the bottom of the chain a, b, c, removes both b and c and leaves c in the
    // Disappeared state.
    a->dismissViewController(false);
    EXPECT_FALSE(b->isViewInWindow());
    EXPECT_FALSE(c->isViewInWindow());
    EXPECT_TRUE(a->isViewInWindow());
    EXPECT_EQ(c->appearanceState(), pf::ViewController::AppearanceState::Disappeared);
}

// A screen sliding away presents nothing: what it presented would stay on screen after it, with
// no presenter left to dismiss it.
TEST(ViewController, ALeavingScreenPresentsNothing) {
    pftest::UiDriver ui;
    Log log;
    auto a = pf::make<Probe>("a", &log);
    ui.window().setRootViewController(a);
    auto b = pf::make<Probe>("b", &log);
    ASSERT_TRUE(a->presentViewController(b, false));
    b->dismissViewController(true);
    ui.advance(0.2);
    // At 0.2 s into the animated dismissal b is still leaving.
    ASSERT_TRUE(b->isBeingDismissed());
    auto c = pf::make<Probe>("c", &log);
    EXPECT_FALSE(b->presentViewController(c, false));
    EXPECT_FALSE(a->presentViewController(c, false));  // a still presents b until it has left
    // By 0.5 s in total the dismissal has ended, a presents nothing, and c, refused twice, was
    // never shown.
    ui.advance(0.3);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_FALSE(c->isViewInWindow());
    EXPECT_TRUE(a->isViewInWindow());
    // With the dismissal done, a is at rest and a new presentation is accepted.
    EXPECT_TRUE(a->presentViewController(c, false));
}

// What waits for a screen to be at rest runs at once when it is, else after the presentation or
// dismissal under way and its completion; one that starts another transition makes the rest wait
// for that one too.
TEST(ViewController, WorkWaitsForTheTransitionUnderWay) {
    pftest::UiDriver ui;
    Log log;
    auto a = pf::make<Probe>("a", &log);
    ui.window().setRootViewController(a);
    auto b = pf::make<Probe>("b", &log);
    // note builds a callback that appends its label; the log is captured by reference and the
    // label by copy, so each callback keeps its own text.
    auto note = [&log](std::string what) { return [&log, what] { log.push_back(what); }; };
    log.clear();
    b->performAfterModalTransition(note("at rest"));
    // b is neither being presented nor dismissed, so the work runs inside the call.
    EXPECT_EQ(log, Log{"at rest"});

    log.clear();
    ASSERT_TRUE(a->presentViewController(b, true, note("presented")));
    EXPECT_TRUE(b->isBeingPresented());
    // Queued during b's presentation, this runs only after the presentation's own completion
    // "presented".
    b->performAfterModalTransition(note("after arriving"));
    ui.advance(0.2);
    EXPECT_EQ(log, (Log{"b:load", "a:willDisappear+", "b:willAppear+"}));
    ui.advance(0.3);
    EXPECT_EQ(log, (Log{"b:load", "a:willDisappear+", "b:willAppear+", "a:didDisappear+", "b:didAppear+", "presented",
                        "after arriving"}));

    log.clear();
    b->dismissViewController(true, note("gone"));
    // This work starts a new presentation, so the item queued after it must wait for that
    // presentation too.
    b->performAfterModalTransition([&] {
        log.push_back("after leaving");
        a->presentViewController(b, true);
    });
    b->performAfterModalTransition(note("after coming back"));
    ui.advance(0.2);
    EXPECT_EQ(log, (Log{"b:willDisappear+", "a:willAppear+"}));
    ui.advance(0.3);
    // At 0.5 s the dismissal has ended: its completion, the first queued item and the start of the
    // new presentation are logged, but "after coming back" is not.
    EXPECT_EQ(log, (Log{"b:willDisappear+", "a:willAppear+", "b:didDisappear+", "a:didAppear+", "gone", "after leaving",
                        "a:willDisappear+", "b:willAppear+"}));
    ui.advance(0.5);
    // Another 0.5 s ends the new presentation, which has no completion, so the second queued item
    // comes last.
    EXPECT_EQ(log.back(), "after coming back");
    EXPECT_EQ(a->presentedViewController(), b);
}

TEST(ViewController, ModalOverNavigationIsPresentedByTheContainer) {
    pftest::UiDriver ui;
    Log log;
    auto root = pf::make<Probe>("r", &log);
    auto nav = pf::NavigationController::withRootViewController(root);
    ui.window().setRootViewController(nav);
    auto m = pf::make<Probe>("m", &log);
    log.clear();
    root->presentViewController(m, false);
    // The navigation controller holding root does the presenting, though root still reports m as
    // its presented controller.
    EXPECT_EQ(m->presentingViewController(), nav);
    EXPECT_EQ(root->presentedViewController(), m);
    // Only Probes log, so the navigation controller's own calls are absent, while root still gets
    // its disappearance calls.
    EXPECT_EQ(log, (Log{"m:load", "r:willDisappear", "m:willAppear", "r:didDisappear", "m:didAppear"}));
    EXPECT_EQ(nav->visibleViewController(), m);
}

// ---- Windows ------------------------------------------------------------------------------------

TEST(Windows, LevelsOrderTheListAndTouches) {
    pftest::UiDriver ui;  // a normal-level key window
    auto tip = pf::make<pf::Window>(pf::Rect(0, 0, 320, 20));
    // The test expects the order driver window, tip, viewer, so windows() sorts by ascending level
    // and LevelStatusBar + 1 ranks below LevelAlert.
    tip->setWindowLevel(pf::Window::LevelStatusBar + 1);
    tip->setHidden(false);
    auto viewer = pf::make<pf::Window>();
    viewer->setWindowLevel(pf::Window::LevelAlert);
    viewer->setHidden(true);
    // The hidden viewer is still listed; it only takes no touches.
    auto list = pf::Window::windows();
    ASSERT_GE(list.size(), 3u);
    auto pos = [&](const pf::Ref<pf::Window>& w) { return std::find(list.begin(), list.end(), w) - list.begin(); };
    EXPECT_LT(pos(ui.windowRef()), pos(tip));
    EXPECT_LT(pos(tip), pos(viewer));

    // The tip covers the top strip only; a hidden viewer takes nothing.
    EXPECT_EQ(pf::Window::windowAtPoint({100, 10}), tip);
    EXPECT_EQ(pf::Window::windowAtPoint({100, 300}), ui.windowRef());
    viewer->setHidden(false);
    // Once shown, the full-screen alert-level viewer lies above the tip and takes the top strip.
    EXPECT_EQ(pf::Window::windowAtPoint({100, 10}), viewer);

    // A finger stays with the window it went down in.
    viewer->setHidden(true);
    auto probe = pf::make<pf::View>(pf::Rect(0, 0, 320, 20));
    struct Counter : pf::View {
        int began = 0, ended = 0;
        using pf::View::View;
        void touchesBegan(const pf::TouchSet&, const pf::Event&) override { ++began; }
        void touchesEnded(const pf::TouchSet&, const pf::Event&) override { ++ended; }
    };
    auto counter = pf::make<Counter>(pf::Rect(0, 0, 320, 20));
    tip->addSubview(counter);
    // Finger 1 goes down at (50, 10) on the tip's counter, then moves and lifts at (50, 200),
    // below the tip, and both began and ended still reach the counter.
    pf::Window::screenTouchDown(1, {50, 10});
    pf::Window::screenTouchMove(1, {50, 200});
    pf::Window::screenTouchUp(1, {50, 200});
    EXPECT_EQ(counter->began, 1);
    EXPECT_EQ(counter->ended, 1);
}

TEST(Windows, KeyWindowSwitchesAndIsRestored) {
    pftest::UiDriver ui;
    EXPECT_TRUE(ui.window().isKeyWindow());
    auto alert = pf::make<pf::Window>();
    alert->setWindowLevel(pf::Window::LevelAlert);
    // makeKeyAndVisible makes the alert key and takes key status from the driver's window.
    alert->makeKeyAndVisible();
    EXPECT_TRUE(alert->isKeyWindow());
    EXPECT_FALSE(ui.window().isKeyWindow());
    EXPECT_EQ(pf::Window::keyWindow(), alert);

    auto sheet = pf::make<pf::Window>();
    sheet->makeKeyAndVisible();
    // When the sheet resigns, key status goes back to the window that was key before it, the
    // alert, not to the driver's window.
    sheet->resignKeyWindow();
    EXPECT_EQ(pf::Window::keyWindow(), alert);
    alert->setHidden(true);
    // With the alert hidden and resigned, key status falls back to the driver's window.
    alert->resignKeyWindow();
    EXPECT_EQ(pf::Window::keyWindow(), ui.windowRef());

    // A key window that goes away hands over too.
    auto temp = pf::make<pf::Window>();
    temp->makeKeyAndVisible();
    // Releasing temp while it is key hands key status back to the driver's window with no resign
    // call.
    temp.reset();
    EXPECT_EQ(pf::Window::keyWindow(), ui.windowRef());
}

TEST(Windows, HiddenWindowsRootAppearsWhenShown) {
    pftest::ManualClockFixture clock;
    Log log;
    auto window = pf::make<pf::Window>();
    auto root = pf::make<Probe>("r", &log);
    // On a hidden window, setting the root loads its view but sends no appearance calls.
    window->setRootViewController(root);
    EXPECT_EQ(log, Log{"r:load"});
    window->makeKeyAndVisible();
    EXPECT_EQ(log, (Log{"r:load", "r:willAppear", "r:didAppear"}));
    // A second makeKeyAndVisible on a window that is already key and visible adds no entries.
    window->makeKeyAndVisible();
    EXPECT_EQ(log.size(), 3u);
}

TEST(Windows, IgnoredInteractionDropsTouches) {
    pftest::UiDriver ui;
    int taps = 0;
    auto button = pf::Button::buttonWithType(pf::Button::Type::Custom);
    button->setFrame({0, 0, 320, 568});
    // TouchUpInside counts a touch that starts and ends inside the button, which fills the screen.
    button->addTarget(pf::Action::withoutTarget([&] { ++taps; }), pf::Control::TouchUpInside);
    ui.window().addSubview(button);
    auto& app = pf::Application::sharedApplication();
    // While ignoring, the down and up are dropped before they reach the button.
    app.beginIgnoringInteractionEvents();
    pf::Window::screenTouchDown(1, {100, 100});
    pf::Window::screenTouchUp(1, {100, 100});
    EXPECT_EQ(taps, 0);
    app.endIgnoringInteractionEvents();
    pf::Window::screenTouchDown(1, {100, 100});
    pf::Window::screenTouchUp(1, {100, 100});
    EXPECT_EQ(taps, 1);
}

TEST(Windows, ScreenComposesWindowsInLevelOrder) {
    pftest::UiDriver ui;
    ui.window().setBackgroundColor(pf::Color::rgb(255, 0, 0));
    auto over = pf::make<pf::Window>(pf::Rect(0, 100, 320, 100));
    over->setBackgroundColor(pf::Color::rgb(0, 0, 255));
    over->setWindowLevel(pf::Window::LevelAlert);
    over->setHidden(false);
    auto image = pf::Window::renderScreenImage(1);
    ASSERT_TRUE(image);
    auto px = [&](int x, int y) { return image->pixelAt(x, y); };
    // (160, 50) lies above over (y 100..200), so the red normal window shows; (160, 150) is pure
    // blue from the alert window on top.
    EXPECT_EQ(px(160, 50).r, 255);
    EXPECT_EQ(px(160, 150).b, 255);
    EXPECT_EQ(px(160, 150).r, 0);
    // The status bar's clock is drawn over the normal window...
    auto darkest = [&](int y0, int y1) {
        int d = 255;
        for (int y = y0; y < y1; ++y)
            for (int x = 140; x < 180; ++x) d = std::min<int>(d, px(x, y).g);
        return d;
    };
    // A minimum below 100 means darker pixels are drawn in the strip over the normal window.
    EXPECT_LT(darkest(2, 18), 100);
    // ...and under a tip window above the status bar level.
    auto tip = pf::make<pf::Window>(pf::Rect(0, 0, 320, 20));
    tip->setBackgroundColor(pf::Color::rgb(0, 200, 0));
    tip->setWindowLevel(pf::Window::LevelStatusBar + 1);
    tip->setHidden(false);
    image = pf::Window::renderScreenImage(1);
    // The tip, green 200 and above the status bar level, covers the whole strip, so 200 is the
    // minimum.
    EXPECT_EQ(darkest(2, 18), 200);
}

}  // namespace

namespace {

// A navigation controller that is its own transitioning delegate and turns the screen over with
// the view transition, flipping from the right when presented and from the left when dismissed.
class FlippingNav : public pf::NavigationController,
                    public pf::ViewControllerTransitioningDelegate,
                    public pf::ViewControllerAnimatedTransitioning {
public:
    using pf::NavigationController::NavigationController;
    std::shared_ptr<pf::ViewControllerAnimatedTransitioning> animationControllerForPresentedController(
        pf::ViewController&, pf::ViewController&, pf::ViewController&) override {
        // self<FlippingNav>() returns a shared pointer to this object, which serves as the
        // animation controller for both presenting and dismissing.
        return self<FlippingNav>();
    }
    std::shared_ptr<pf::ViewControllerAnimatedTransitioning> animationControllerForDismissedController(
        pf::ViewController&) override {
        return self<FlippingNav>();
    }
    // 0.7f is widened to double; the test waits 0.3 s and then 0.8 s in total around this
    // duration.
    double transitionDuration(pf::ViewControllerContextTransitioning&) override { return 0.7f; }
    void animateTransition(pf::ViewControllerContextTransitioning& ctx) override {
        auto from = ctx.viewControllerForKey(pf::ViewControllerContextTransitioning::Key::From);
        auto to = ctx.viewControllerForKey(pf::ViewControllerContextTransitioning::Key::To);
        auto container = ctx.containerView();
        // Both views go into the container before the flip, from first, so the transition can swap
        // between them.
        container->addSubview(from->view());
        container->addSubview(to->view());
        // When dismissing, the destination is the controller that presented the outgoing one; that
        // test picks the direction.
        bool dismissing = to->presentedViewController() == from;
        directions.push_back(dismissing ? "left" : "right");
        pf::View::transition(from->view(), to->view(), transitionDuration(ctx),
                             dismissing ? pf::View::TransitionFlipFromLeft : pf::View::TransitionFlipFromRight,
                             [&ctx](bool) { ctx.completeTransition(true); });
    }
    // Gets one entry per animateTransition call: "right" for presenting and "left" for dismissing.
    std::vector<std::string> directions;
};

TEST(ViewController, CustomTransitionFromTheTransitioningDelegate) {
    pftest::UiDriver ui;
    Log log;
    auto a = pf::make<Probe>("a", &log);
    ui.window().setRootViewController(a);
    auto flip = pf::make<FlippingNav>(pf::make<Probe>("f", &log));
    // Makes the navigation controller supply its own animation through the transitioning delegate.
    flip->setTransitioningDelegate(flip);
    log.clear();
    bool done = false;
    a->presentViewController(flip, true, [&] { done = true; });
    // animateTransition runs inside presentViewController, so the direction is recorded before any
    // time passes.
    EXPECT_EQ(flip->directions, std::vector<std::string>{"right"});
    ui.advance(0.3);
    // At 0.3 s the 0.7 s flip is still running; by 0.8 s it has ended.
    EXPECT_FALSE(done);
    ui.advance(0.5);
    EXPECT_TRUE(done);
    // Appearance calls for the navigation controller reach its root, which logs as "f".
    EXPECT_EQ(log, (Log{"f:load", "a:willDisappear+", "f:willAppear+", "a:didDisappear+", "f:didAppear+"}));
    EXPECT_TRUE(flip->isViewInWindow());
    EXPECT_FALSE(a->isViewInWindow());

    log.clear();
    flip->dismissViewController(true);
    EXPECT_EQ(flip->directions, (std::vector<std::string>{"right", "left"}));
    ui.advance(0.8);
    EXPECT_EQ(log, (Log{"f:willDisappear+", "a:willAppear+", "f:didDisappear+", "a:didAppear+"}));
    EXPECT_TRUE(a->isViewInWindow());
    EXPECT_FALSE(flip->isViewInWindow());
    EXPECT_EQ(a->presentedViewController(), nullptr);
}

}  // namespace
