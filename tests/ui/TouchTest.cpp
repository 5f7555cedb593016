/*
 * Tests hit testing and touch delivery in a window driven by pftest::UiDriver, which supplies the
 * window, moves the clock and makes taps, drags and per-finger touches, while TouchLog views
 * record what reaches them. The hit-test cases cover stacking order, hidden, nearly transparent
 * and non-interactive views, a parent's bounds, transforms, a widened pointInside, and model
 * geometry against presentation geometry. The touch cases check that a sequence stays with the
 * view first hit, passes to the superview when unhandled, counts taps by time and distance, and
 * follows the multiple-touch setting. They also check TouchInterceptors that claim touches or hold
 * them back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/ui/UiDriver.h"
#include "pf/ui/View.h"
#include "pf/ui/Window.h"

using pf::make;
using pf::Point;
using pf::Rect;
using pf::View;

namespace {

// Records the touches it gets, with locations in its own coordinates.
struct TouchLog : View {
    using View::View;
    // events, locations and tapCounts grow together, one entry per callback, so the same index in
    // each describes the same call.
    std::vector<std::string> events;
    std::vector<Point> locations;
    std::vector<int> tapCounts;
    // Records only the first touch of the set; locationInView(this) gives bounds coordinates, so
    // for a view at window y 100 the window point (50, 150) is logged as (50, 50).
    void note(const char* what, const pf::TouchSet& t) {
        events.push_back(what);
        locations.push_back(t[0]->locationInView(this));
        tapCounts.push_back(t[0]->tapCount());
    }
    void touchesBegan(const pf::TouchSet& t, const pf::Event&) override { note("began", t); }
    void touchesMoved(const pf::TouchSet& t, const pf::Event&) override { note("moved", t); }
    void touchesEnded(const pf::TouchSet& t, const pf::Event&) override { note("ended", t); }
    void touchesCancelled(const pf::TouchSet& t, const pf::Event&) override { note("cancelled", t); }
};

}  // namespace

TEST(HitTest, FindsTheTopmostInteractiveVisibleView) {
    pftest::UiDriver ui;
    // back spans window x 0..320, y 100..300; a covers window 10..110 x 110..210 and b covers
    // 60..160 x 160..260, so (80, 180) lies in both and b, added later, wins.
    auto back = make<View>(Rect(0, 100, 320, 200));
    auto a = make<View>(Rect(10, 10, 100, 100));
    auto b = make<View>(Rect(60, 60, 100, 100));  // overlaps a; on top
    back->addSubview(a);
    back->addSubview(b);
    ui.window().addSubview(back);
    auto& w = ui.window();
    EXPECT_EQ(w.hitTest({30, 130}, nullptr), a);
    EXPECT_EQ(w.hitTest({80, 180}, nullptr), b);
    // (300, 280) is inside back but in neither subview, and (300, 50) is above back, so the window
    // itself answers.
    EXPECT_EQ(w.hitTest({300, 280}, nullptr), back);
    EXPECT_EQ(w.hitTest({300, 50}, nullptr), ui.windowRef());

    b->setHidden(true);
    EXPECT_EQ(w.hitTest({80, 180}, nullptr), a);
    b->setHidden(false);
    // The view stays unhidden and enabled, yet at this alpha the hit test is expected to skip it
    // just as it skips a hidden view.
    b->setAlpha(0.005f);  // as good as invisible
    EXPECT_EQ(w.hitTest({80, 180}, nullptr), a);
    b->setAlpha(1);
    b->setUserInteractionEnabled(false);
    EXPECT_EQ(w.hitTest({80, 180}, nullptr), a);
    // A parent without interaction takes its whole subtree out.
    back->setUserInteractionEnabled(false);
    EXPECT_EQ(w.hitTest({30, 130}, nullptr), ui.windowRef());
    back->setUserInteractionEnabled(true);
    // A subview outside its parent's bounds is not reached through the parent.
    auto outside = make<View>(Rect(0, 250, 50, 50));
    back->addSubview(outside);
    EXPECT_EQ(w.hitTest({20, 360}, nullptr), ui.windowRef());
}

TEST(HitTest, FollowsTransforms) {
    pftest::UiDriver ui;
    // A 200 x 20 bar rotated a quarter turn about its centre (160, 300) stands upright.
    auto bar = make<View>(Rect(60, 290, 200, 20));
    // Rotating the 200 x 20 frame about its centre (160, 300) gives x 150..170, y 200..400: (160,
    // 380) now hits, while (240, 300), inside the unrotated bar, no longer does.
    bar->setTransform(pf::AffineTransform::rotation(float(M_PI / 2)));
    ui.window().addSubview(bar);
    EXPECT_EQ(ui.window().hitTest({160, 380}, nullptr), bar);
    EXPECT_EQ(ui.window().hitTest({240, 300}, nullptr), ui.windowRef());
    // Scaled down to half: only the middle half still hits.
    auto box = make<View>(Rect(0, 0, 100, 100));
    // Halving about the centre (50, 50) leaves window 25..75 on each axis, so (30, 30) hits and
    // (10, 10) misses.
    box->setTransform(pf::AffineTransform::scale(0.5f, 0.5f));
    ui.window().addSubview(box);
    EXPECT_EQ(ui.window().hitTest({30, 30}, nullptr), box);
    EXPECT_EQ(ui.window().hitTest({10, 10}, nullptr), ui.windowRef());
    // Touches land in the view's own coordinates.
    auto log = make<TouchLog>(Rect(0, 0, 100, 100));
    box->addSubview(log);
    // Window (30, 30) maps into box as (30 - 50) / 0.5 + 50 = 10 on each axis, and log fills box's
    // bounds, so log takes the tap at (10, 10).
    ui.tapAt({30, 30});
    ASSERT_EQ(log->events, (std::vector<std::string>{"began", "ended"}));
    EXPECT_NEAR(log->locations[0].x, 10, 0.01);
    EXPECT_NEAR(log->locations[0].y, 10, 0.01);
}

TEST(HitTest, PointInsideCanBeWidened) {
    struct Wide : View {
        using View::View;
        // Bounds 0..10 grown by 20 on each side accept -20..30; window (95, 95) is (-5, -5)
        // locally, so the window's hit test must defer to pointInside instead of checking the
        // frame.
        bool pointInside(Point p, const pf::Event*) const override { return bounds().insetBy(-20, -20).contains(p); }
    };
    pftest::UiDriver ui;
    auto small = make<Wide>(Rect(100, 100, 10, 10));
    ui.window().addSubview(small);
    EXPECT_EQ(ui.window().hitTest({95, 95}, nullptr), small);
}

TEST(Touches, SequenceGoesToTheViewFirstHit) {
    pftest::UiDriver ui;
    auto log = make<TouchLog>(Rect(0, 100, 100, 100));
    ui.window().addSubview(log);
    ui.touchDown({50, 150});
    ui.advance(0.05);
    // Window (200, 400) is beyond log's frame, yet the move and the end stay with the view that
    // took the touch down.
    ui.touchMove({200, 400});  // far outside: still this view's touch
    ui.touchUp({210, 410});
    EXPECT_EQ(log->events, (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_EQ(log->locations[0], Point(50, 50));
    // locations[2] is the end at window (210, 410) less log's origin (0, 100).
    EXPECT_EQ(log->locations[2], Point(210, 310));
}

TEST(Touches, UnhandledTouchesTravelToTheSuperview) {
    pftest::UiDriver ui;
    auto log = make<TouchLog>(Rect(0, 100, 200, 200));
    auto plain = make<View>(Rect(10, 10, 50, 50));
    log->addSubview(plain);
    ui.window().addSubview(log);
    // (20, 120) is log-local (20, 20), inside plain at 10..60, so plain is hit; the log's entries
    // show View's default handlers pass the touches up to the superview.
    ui.tapAt({20, 120});
    EXPECT_EQ(log->events, (std::vector<std::string>{"began", "ended"}));
}

TEST(Touches, TapCountsQuickTapsAtOnePlace) {
    pftest::UiDriver ui;
    auto log = make<TouchLog>(Rect(0, 0, 320, 568));
    ui.window().addSubview(log);
    ui.tapAt({100, 100});
    ui.advance(0.1);
    ui.tapAt({105, 102});
    ui.advance(0.1);
    ui.tapAt({100, 100});
    ui.advance(1.0);  // too late
    ui.tapAt({100, 100});
    ui.advance(0.1);
    ui.tapAt({250, 400});  // too far
    // Each tap logs began and ended with the same count: taps two and three come 0.1 s later and a
    // few points off, giving 2 and 3; the fourth, 1 s later, restarts at 1; the fifth is 0.1 s
    // later but far away, so it also counts 1.
    EXPECT_EQ(log->tapCounts, (std::vector<int>{1, 1, 2, 2, 3, 3, 1, 1, 1, 1}));
}

TEST(Touches, InterceptorThatClaimsCancelsTheView) {
    struct Claimer : pf::TouchInterceptor {
        int moves = 0;
        bool claimed = false;
        // The first move leaves moves at 1 and the touches unclaimed; the second sets claimed,
        // which is when the view gets cancelled.
        void touchesMoved(const pf::TouchSet&, const pf::Event&) override { claimed = ++moves >= 2; }
        bool claimsTouches() const override { return claimed; }
        int ended = 0;
        void touchesEnded(const pf::TouchSet&, const pf::Event&) override { ++ended; }
    };
    pftest::UiDriver ui;
    auto container = make<View>(Rect(0, 0, 320, 568));
    auto log = make<TouchLog>(Rect(0, 0, 100, 100));
    container->addSubview(log);
    auto claimer = make<Claimer>();
    container->addTouchInterceptor(claimer);
    ui.window().addSubview(container);
    // All four moves reach the interceptor, but the view hears only the first before the claim
    // cancels it, and only the interceptor gets the end.
    ui.drag({50, 50}, {50, 250}, 0.3, 4);
    EXPECT_EQ(log->events, (std::vector<std::string>{"began", "moved", "cancelled"}));
    EXPECT_EQ(claimer->moves, 4);
    EXPECT_EQ(claimer->ended, 1);
}

TEST(Touches, SecondFingerNeedsMultipleTouch) {
    pftest::UiDriver ui;
    auto log = make<TouchLog>(Rect(0, 0, 320, 300));
    ui.window().addSubview(log);
    ui.touchDown({50, 50}, 1);
    // The second argument is the finger id; without multiple-touch, both the down and the up of
    // finger 2 are dropped while finger 1 is on the view.
    ui.touchDown({150, 150}, 2);  // ignored: one finger at a time
    ui.touchUp({150, 150}, 2);
    ui.touchUp({50, 50}, 1);
    EXPECT_EQ(log->events, (std::vector<std::string>{"began", "ended"}));
    log->events.clear();
    log->setMultipleTouchEnabled(true);
    ui.touchDown({50, 50}, 1);
    ui.touchDown({150, 150}, 2);
    ui.touchUp({150, 150}, 2);
    ui.touchUp({50, 50}, 1);
    EXPECT_EQ(log->events, (std::vector<std::string>{"began", "began", "ended", "ended"}));
}

TEST(HitTest, UsesTheModelWhileAnAnimationShowsSomethingElse) {
    pftest::UiDriver ui;
    auto v = make<View>(Rect(0, 100, 100, 100));
    ui.window().addSubview(v);
    pf::ViewLayerState shown = v->model();
    // Only the presentation state moves; hit testing uses the model, which keeps the frame at
    // window 0..100 x 100..200.
    shown.center = {250, 450};  // still on its way
    v->setPresentation(shown);
    EXPECT_EQ(ui.window().hitTest({50, 150}, nullptr), v);
    EXPECT_EQ(ui.window().hitTest({250, 450}, nullptr), ui.windowRef());
}

TEST(Touches, InterceptorCanHoldBackTheBeginning) {
    struct Delayer : pf::TouchInterceptor {
        bool delaying = true;
        bool claim = false;
        bool delaysTouchesBegan() const override { return delaying; }
        bool claimsTouches() const override { return claim; }
    };
    pftest::UiDriver ui;
    auto container = make<View>(Rect(0, 0, 320, 568));
    auto log = make<TouchLog>(Rect(0, 0, 100, 100));
    container->addSubview(log);
    auto delayer = make<Delayer>();
    container->addTouchInterceptor(delayer);
    ui.window().addSubview(container);

    // A quick tap: the view hears all of it at the end.
    ui.tapAt({50, 50});
    // While delaysTouchesBegan is true, a tap that ends is delivered whole at its end, with began
    // before ended.
    EXPECT_EQ(log->events, (std::vector<std::string>{"began", "ended"}));

    // Held, then let go by the interceptor between events.
    log->events.clear();
    ui.touchDown({50, 50});
    ui.touchMove({51, 50});
    EXPECT_TRUE(log->events.empty());
    delayer->delaying = false;
    // Once the interceptor stops delaying, releaseDelayedTouches hands over the held began; the
    // held move is not replayed, so the log holds only "began".
    ui.window().releaseDelayedTouches();
    EXPECT_EQ(log->events, (std::vector<std::string>{"began"}));
    ui.touchUp({51, 50});
    EXPECT_EQ(log->events, (std::vector<std::string>{"began", "ended"}));

    // Held, then claimed (a drag turned into a scroll): the view never hears of it.
    log->events.clear();
    delayer->delaying = true;
    ui.touchDown({50, 50});
    // The claim comes while the beginning is still held, so the view gets neither began nor
    // cancelled.
    delayer->claim = true;
    ui.touchMove({50, 90});
    ui.touchUp({50, 90});
    EXPECT_TRUE(log->events.empty());
}
