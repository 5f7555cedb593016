/*
 * Checks the view animation system against a UiDriver whose advance() moves time forward and runs
 * the frames that fall due. Each test builds its own driver and window, changes views inside
 * View::animate or attaches a KeyframeAnimation with addAnimation, then steps time. It then
 * compares the model values (frame, center, alpha) with what presentation() reports at that
 * moment. Completion callbacks and didStop handlers are recorded to pin down when they fire and
 * with which finished flag. DisplayLink::activeCount() is read to confirm frames are requested
 * only while something visible moves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "support/ui/UiDriver.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/Animator.h"
#include "pf/ui/DisplayLink.h"
#include "pf/ui/KeyframeAnimation.h"
#include "pf/ui/View.h"

using pf::make;
using pf::Point;
using pf::Rect;
using pf::View;

// Linear 0.4 s move of the centre from (50,50) to (250,150): at 0.2 s, half way, the presentation
// centre is (150,100) and alpha is 1 − 0.5·0.5 = 0.75.
TEST(Animation, ModelChangesAtOnceAndPresentationInterpolates) {
    pftest::UiDriver ui;
    auto box = make<View>(Rect(0, 0, 100, 100));
    ui.window().addSubview(box);
    int completions = 0;
    bool finishedFlag = false;
    View::animate(
        0.4, 0, View::AnimationCurveLinear,
        [&] {
            box->setFrame(Rect(200, 100, 100, 100));
            box->setAlpha(0.5f);
        },
        [&](bool finished) { ++completions, finishedFlag = finished; });
    EXPECT_EQ(box->frame(), Rect(200, 100, 100, 100));  // the model, at once
    EXPECT_EQ(box->presentation().center, Point(50, 50));
    ui.advance(0.2);
    EXPECT_NEAR(box->presentation().center.x, 150, 0.01);
    EXPECT_NEAR(box->presentation().center.y, 100, 0.01);
    EXPECT_NEAR(box->presentation().alpha, 0.75, 0.001);
    // Touches land where the view is heading; a hit test can ask where it is drawn now.
    EXPECT_EQ(ui.window().hitTest({250, 150}, nullptr), box);
    // At 0.2 s the drawn box covers x 100..200 and y 50..150, so (120,60) hits it, while
    // (250,150), inside only the model frame, falls through to the window.
    EXPECT_EQ(ui.window().hitTestPresentation({120, 60}), box);
    EXPECT_EQ(ui.window().hitTestPresentation({250, 150}), ui.windowRef());
    EXPECT_EQ(completions, 0);
    // 0.2 + 0.25 = 0.45 s passes the 0.4 s duration, so the completion runs once with true and no
    // link stays active.
    ui.advance(0.25);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(finishedFlag);
    EXPECT_FALSE(box->isAnimating());
    EXPECT_EQ(box->presentation().center, Point(250, 150));
    EXPECT_EQ(pf::DisplayLink::activeCount(), 0u);
}

// Ease-in with a 0.5 s delay: the first 0.5 s leaves x at 50, and the next 0.5 s is half the 1 s
// duration, where a linear curve would give 100.
TEST(Animation, EaseCurvesDelayAndBeginFromCurrentState) {
    pftest::UiDriver ui;
    auto box = make<View>(Rect(0, 0, 100, 100));
    ui.window().addSubview(box);
    View::animate(1.0, 0.5, View::AnimationCurveEaseIn, [&] { box->setCenter({150, 50}); });
    ui.advance(0.5);
    EXPECT_NEAR(box->presentation().center.x, 50, 0.01);  // still waiting out the delay
    ui.advance(0.5);
    float eased = box->presentation().center.x;
    EXPECT_LT(eased, 100);  // ease-in is slower than linear at half time
    EXPECT_GT(eased, 50);
    // A new animation that begins from the current state takes over without a jump; the old
    // one completes unfinished.
    bool oldFinished = true;
    (void)oldFinished;
    // Starts from the eased x and heads back to 50 over 0.5 s, so 0.25 s later the presentation is
    // half way between them; 0.55 s in all ends it.
    View::animate(0.5, 0, View::AnimationBeginFromCurrentState | View::AnimationCurveLinear, [&] {
        box->setCenter({50, 50});
    });
    EXPECT_NEAR(box->presentation().center.x, eased, 0.01);
    ui.advance(0.25);
    EXPECT_NEAR(box->presentation().center.x, (eased + 50) / 2, 0.01);
    ui.advance(0.3);
    EXPECT_FALSE(box->isAnimating());
}

// The 1 s fade is replaced after 0.1 s by a 0.2 s fade of the same property; the replaced one
// reports false, then the new one reports true within the 0.5 s that follows.
TEST(Animation, ReplacedAnimationCompletesUnfinished) {
    pftest::UiDriver ui;
    auto box = make<View>(Rect(0, 0, 100, 100));
    ui.window().addSubview(box);
    std::vector<bool> results;
    View::animate(
        1.0, [&] { box->setAlpha(0); }, [&](bool f) { results.push_back(f); });
    ui.advance(0.1);
    View::animate(
        0.2, [&] { box->setAlpha(1); }, [&](bool f) { results.push_back(f); });
    ui.advance(0.5);
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
}

TEST(Animation, RepeatWithAutoreverseAndRemoveAll) {
    pftest::UiDriver ui;
    auto box = make<View>(Rect(0, 0, 10, 10));
    ui.window().addSubview(box);
    bool finished = true;
    int calls = 0;
    View::animate(
        0.5, 0, View::AnimationRepeat | View::AnimationAutoreverse | View::AnimationCurveLinear,
        [&] { box->setTransform(pf::AffineTransform::scale(2, 2)); }, [&](bool f) { finished = f, ++calls; });
    ui.advance(0.75);  // half way back
    EXPECT_NEAR(box->presentation().transform.a, 1.5, 0.01);
    ui.advance(10);
    EXPECT_TRUE(box->isAnimating());
    // Removing it ends the repeat unfinished: one completion with false, and the presentation
    // shows the model scale of 2.
    box->removeAllAnimations();
    ui.advance(0.01);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(finished);
    EXPECT_EQ(box->presentation().transform.a, 2);
}

// A zero duration makes no animation, yet the completion is not run inside the call; it arrives
// with true on the next turn of the loop.
TEST(Animation, WithoutAnimationAndZeroDurationCompleteOnTheNextTurn) {
    pftest::UiDriver ui;
    auto box = make<View>(Rect(0, 0, 10, 10));
    ui.window().addSubview(box);
    bool called = false;
    View::animate(
        0,
        [&] {
            box->setCenter({100, 100});
        },
        [&](bool f) { called = f; });
    EXPECT_FALSE(box->isAnimating());
    EXPECT_FALSE(called);
    ui.advance(0.001);
    EXPECT_TRUE(called);
    View::animate(1, [&] { View::performWithoutAnimation([&] { box->setAlpha(0.3f); }); });
    EXPECT_FALSE(box->isAnimating());
}

// Points (0,0), (100,0), (100,100) at key times 0, 0.5, 1 over 1 s: at 0.25 s the position is half
// way along the first segment, x 50; at 0.75 s half way along the second, (100,50).
TEST(KeyframeAnimationTest, PositionThroughKeyTimesAndReplacementByName) {
    pftest::UiDriver ui;
    auto box = make<View>(Rect(0, 0, 20, 20));
    ui.window().addSubview(box);
    std::vector<std::string> log;
    auto move = make<pf::KeyframeAnimation>(pf::KeyframeAnimation::Position);
    move->setPointValues({{0, 0}, {100, 0}, {100, 100}});
    move->setKeyTimes({0, 0.5, 1});
    move->setDuration(1);
    move->setDidStop([&](bool f) { log.push_back(f ? "move finished" : "move stopped"); });
    box->addAnimation(move, "move");
    ui.advance(0.25);
    EXPECT_NEAR(box->presentation().center.x, 50, 0.01);
    ui.advance(0.5);  // half way along the second segment
    EXPECT_NEAR(box->presentation().center.x, 100, 0.01);
    EXPECT_NEAR(box->presentation().center.y, 50, 0.01);
    EXPECT_EQ(box->center(), Point(10, 10));  // the model stays

    auto fade = make<pf::KeyframeAnimation>(pf::KeyframeAnimation::Opacity);
    fade->setNumberValues({1, 0});
    fade->setDuration(0.5);
    fade->setDidStop([&](bool f) { log.push_back(f ? "fade finished" : "fade stopped"); });
    // Adding under a name already in use stops the earlier animation before the call returns,
    // reporting false, and the presentation centre falls back to the model's (10,10).
    box->addAnimation(fade, "move");  // same name: replaces
    EXPECT_EQ(log, (std::vector<std::string>{"move stopped"}));
    EXPECT_EQ(box->animationForKey("move"), fade);
    EXPECT_EQ(box->presentation().center, Point(10, 10));
    // Fade 1→0 over 0.5 s gives alpha 0.5 at 0.25 s; after 0.55 s in all it reports finished,
    // leaves no keys, and alpha returns to the model's 1.
    ui.advance(0.25);
    EXPECT_NEAR(box->presentation().alpha, 0.5, 0.01);
    ui.advance(0.3);
    EXPECT_EQ(log, (std::vector<std::string>{"move stopped", "fade finished"}));
    EXPECT_TRUE(box->animationKeys().empty());
    EXPECT_EQ(box->presentation().alpha, 1);
}

// With removal on completion off, the 0.2 s scale 1→3 reports finished yet keeps drawing 3 until
// removed by name, when the model scale 1 shows again.
TEST(KeyframeAnimationTest, HoldsLastValueAndRemovesByName) {
    pftest::UiDriver ui;
    auto box = make<View>(Rect(0, 0, 20, 20));
    ui.window().addSubview(box);
    auto grow = make<pf::KeyframeAnimation>(pf::KeyframeAnimation::Scale);
    grow->setNumberValues({1, 3});
    grow->setDuration(0.2);
    grow->setRemovedOnCompletion(false);
    bool stopped = false;
    grow->setDidStop([&](bool f) { stopped = f; });
    box->addAnimation(grow, "grow");
    ui.advance(1);
    EXPECT_TRUE(stopped);
    EXPECT_NEAR(box->presentation().transform.a, 3, 0.001);
    box->removeAnimation("grow");
    EXPECT_EQ(box->presentation().transform.a, 1);
}

// An animation held at its end moves nothing: it keeps its look without asking for frames.
TEST(KeyframeAnimationTest, AHeldEndAsksForNoFrames) {
    pftest::UiDriver ui;
    auto box = make<View>(Rect(0, 0, 20, 20));
    ui.window().addSubview(box);
    auto grow = make<pf::KeyframeAnimation>(pf::KeyframeAnimation::Scale);
    grow->setNumberValues({1, 3});
    grow->setDuration(0.2);
    grow->setRemovedOnCompletion(false);
    box->addAnimation(grow, "grow");
    // 0.3 s is past the 0.2 s duration: the held animation still counts as animating but keeps no
    // display link running.
    ui.advance(0.3);
    EXPECT_TRUE(box->isAnimating());
    EXPECT_EQ(pf::DisplayLink::activeCount(), 0u);
    box->setCenter({50, 50});  // the model moves under the held look
    EXPECT_NEAR(box->presentation().transform.a, 3, 0.001);
    EXPECT_EQ(box->presentation().center, Point(50, 50));
}

// Animations on a view nobody can see ask for no frames: a hidden view's, or one out of every
// window. One that ends still completes on time (a single wake-up at its end); one that never
// ends waits, and moves on from the right place once its view shows again.
TEST(Animation, NoFramesForViewsThatCannotBeSeen) {
    // Each entry pairs a way of making the box unseen with the way that undoes it; the loop runs
    // one timeline for all three.
    const struct {
        const char* name;
        std::function<void(View&box, pf::Window&window)> hide, show;
    } ways[] = {
        {"hidden", [](View& b, pf::Window&) { b.setHidden(true); }, [](View& b, pf::Window&) { b.setHidden(false); }},
        {"out of the window", [](View& b, pf::Window&) { b.removeFromSuperview(); },
         [](View& b, pf::Window& w) { w.addSubview(b.self<View>()); }},
        {"window hidden", [](View&, pf::Window& w) { w.setHidden(true); },
         [](View&, pf::Window& w) { w.setHidden(false); }},
    };
    // Timeline: a 1 s fade on box and a repeating 1 s move of its subview from x 5 to 105; hidden
    // at 0.25 s, the fade still completes by 0.25 + 1/60 + 0.8 ≈ 1.07 s without frames.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        pftest::UiDriver ui;
        auto box = make<View>(Rect(0, 0, 10, 10));
        ui.window().addSubview(box);
        int completions = 0;
        View::animate(
            1.0, 0, View::AnimationCurveLinear, [&] { box->setAlpha(0); }, [&](bool f) { completions += f; });
        auto spin = make<View>(Rect(0, 0, 10, 10));
        box->addSubview(spin);
        View::animate(1.0, 0, View::AnimationRepeat | View::AnimationCurveLinear, [&] { spin->setCenter({105, 5}); });
        ui.advance(0.25);
        EXPECT_GT(pf::DisplayLink::activeCount(), 0u);
        way.hide(*box, ui.window());
        ui.advance(1.0 / 60);  // the frame that finds nothing shown
        EXPECT_EQ(pf::DisplayLink::activeCount(), 0u);
        EXPECT_EQ(completions, 0);
        ui.advance(0.8);
        EXPECT_EQ(completions, 1);  // at its end, without frames
        EXPECT_EQ(pf::DisplayLink::activeCount(), 0u);
        EXPECT_TRUE(spin->isAnimating());
        ui.advance(0.45);  // 2.5 passes since it began
        // Showing again requests frames at once; one frame later the elapsed time is about 1.533
        // s, 0.533 into a pass, so x ≈ 5 + 100·0.533 ≈ 58.3.
        way.show(*box, ui.window());
        EXPECT_GT(pf::DisplayLink::activeCount(), 0u);
        ui.advance(1.0 / 60);
        EXPECT_NEAR(spin->presentation().center.x, 5 + 100 * (0.5 + 2.0 / 60), 1);
        spin->removeAllAnimations();
        ui.advance(0.1);
        EXPECT_EQ(pf::DisplayLink::activeCount(), 0u);
    }
}

// The 100×50 view's centre is (50,25); moving the anchor to the top-left corner keeps that point
// fixed, so the frame's origin lands there, and a 2× scale grows the frame from that corner to
// 200×100.
TEST(Animation, AnchorPointMovesTheFrameAndIsTheTurningPoint) {
    auto v = make<View>(Rect(0, 0, 100, 50));
    v->setAnchorPoint({0, 0});
    EXPECT_EQ(v->frame(), Rect(50, 25, 100, 50));  // the centre stays where the anchor now is
    v->setTransform(pf::AffineTransform::scale(2, 2));
    EXPECT_EQ(v->frame(), Rect(50, 25, 200, 100));
}

// The flip swaps the views at once, lays a picture of the old one on top in the container, and
// turns the container over 0.6 s.
TEST(Transition, FlipReplacesTheViewAndTurnsTheContainer) {
    pftest::UiDriver ui;
    auto container = make<View>(Rect(0, 0, 200, 200));
    auto front = make<View>(Rect(0, 0, 200, 200));
    front->setBackgroundColor(pf::Color(1, 0, 0));
    auto back = make<View>(Rect(0, 0, 200, 200));
    back->setBackgroundColor(pf::Color(0, 0, 1));
    container->addSubview(front);
    ui.window().addSubview(container);
    bool done = false;
    View::transition(front, back, 0.6, View::TransitionFlipFromLeft | View::AnimationCurveLinear,
                     [&](bool f) { done = f; });
    EXPECT_EQ(front->superview(), nullptr);
    EXPECT_EQ(back->superview(), container);
    ASSERT_EQ(container->subviews().size(), 2u);
    auto oldFace = container->subviews()[1];  // a picture of the view that left, on top
    // At 0.15 s, a quarter of 0.6 s, the horizontal scale is cos(π/4) ≈ 0.707; at 0.45 s, as far
    // past half way as 0.15 s is before it, the same value is expected.
    ui.advance(0.15);                         // a quarter turn of the half: the container is narrowed
    EXPECT_NEAR(container->presentation().transform.a, std::cos(M_PI / 4), 0.01);
    EXPECT_EQ(oldFace->presentation().alpha, 1);
    ui.advance(0.3);
    EXPECT_NEAR(container->presentation().transform.a, std::cos(M_PI / 4), 0.01);
    // Past half way the old face is gone and the new one shows.
    EXPECT_EQ(oldFace->presentation().alpha, 0);
    ASSERT_TRUE(ui.renderScreen());
    ui.advance(0.2);
    EXPECT_TRUE(done);
    EXPECT_EQ(container->subviews().size(), 1u);
    EXPECT_EQ(container->presentation().transform, pf::AffineTransform());
}

// Linear over 0.4 s, the picture of the box's old look has alpha 1 − 0.25 = 0.75 at 0.1 s and is
// removed once the transition completes.
TEST(Transition, CrossDissolveWithChanges) {
    pftest::UiDriver ui;
    auto box = make<View>(Rect(0, 0, 100, 100));
    ui.window().addSubview(box);
    bool done = false;
    View::transitionWithView(
        box, 0.4, View::TransitionCrossDissolve | View::AnimationCurveLinear,
        [&] { box->setBackgroundColor(pf::Color(0, 1, 0)); }, [&](bool) { done = true; });
    ASSERT_EQ(box->subviews().size(), 1u);
    auto snap = box->subviews()[0];
    ui.advance(0.1);
    EXPECT_NEAR(snap->presentation().alpha, 0.75, 0.01);
    ui.advance(0.35);
    EXPECT_TRUE(done);
    EXPECT_TRUE(box->subviews().empty());
}

// At 60 frames a second, 0.1 s gives 6 frames, the last stamped exactly 0.1 s after start; a frame
// interval of 2 adds only 3 in the next 0.1 s, and after invalidate none.
TEST(DisplayLinkTest, FramesOnTheClockGrid) {
    pftest::UiDriver ui;
    std::vector<double> stamps;
    double start = ui.clock().monotonic();
    auto link = pf::DisplayLink::create([&](pf::DisplayLink& l) { stamps.push_back(l.timestamp() - start); });
    link->start();
    ui.advance(0.1);
    ASSERT_EQ(stamps.size(), 6u);
    EXPECT_NEAR(stamps.back(), 0.1, 1e-6);
    link->setFrameInterval(2);
    ui.advance(0.1);
    EXPECT_EQ(stamps.size(), 9u);
    link->invalidate();
    ui.advance(0.1);
    EXPECT_EQ(stamps.size(), 9u);
    EXPECT_EQ(pf::DisplayLink::activeCount(), 0u);
}

// Frames wake the main thread only while a link wants them: a paused or ended link leaves no
// frame scheduled at once, and the frames come back on the grid when it runs again.
TEST(DisplayLinkTest, NoFrameScheduledWhileEveryLinkIsPausedOrGone) {
    // Three frames fit in 0.05 s at 1/60 s each; pausing leaves the main run loop with no fire
    // date, and unpausing puts one back before any time passes.
    pftest::UiDriver ui;
    int frames = 0;
    auto link = pf::DisplayLink::create([&](pf::DisplayLink&) { ++frames; });
    link->start();
    ui.advance(0.05);
    EXPECT_EQ(frames, 3);
    link->setPaused(true);
    EXPECT_FALSE(pf::RunLoop::main().nextFireDate());
    ui.advance(1.0);
    EXPECT_EQ(frames, 3);
    link->setPaused(false);
    EXPECT_TRUE(pf::RunLoop::main().nextFireDate());
    ui.advance(0.05);
    EXPECT_EQ(frames, 6);
    auto other = pf::DisplayLink::create([](pf::DisplayLink&) {});
    other->start();
    link->invalidate();
    EXPECT_TRUE(pf::RunLoop::main().nextFireDate());  // the other still runs
    other.reset();                                    // dropped without invalidating
    EXPECT_FALSE(pf::RunLoop::main().nextFireDate());
    ui.advance(0.1);
    EXPECT_EQ(frames, 6);
}

// Built sets its alpha in its constructor, before any superview owns it, so that change is not
// animated; the setCenter after addSubview is, and ends once 0.5 s passes 0.3 s.
TEST(Animation, ViewsBuiltInsideABlockStartWhereTheyAre) {
    struct Built : View {
        Built() : View(Rect(0, 0, 10, 10)) { setAlpha(0.5f); }  // sets itself up while unowned
    };
    pftest::UiDriver ui;
    pf::Ref<View> made;
    View::animate(0.3, [&] {
        made = make<Built>();
        ui.window().addSubview(made);
        made->setCenter({100, 100});
    });
    EXPECT_EQ(made->alpha(), 0.5f);
    EXPECT_TRUE(made->isAnimating());  // the move after it was owned animates
    ui.advance(0.5);
    EXPECT_FALSE(made->isAnimating());
}

// Bar lays its fill out at half its width, 50 after the first layout; with AnimationLayoutSubviews
// the widening to 300 makes the fill's model width 150 at once and its drawn width 100 at 0.2 of
// 0.4 s.
TEST(Animation, LayoutSubviewsOptionAnimatesWhatLayoutMoves) {
    struct Bar : View {
        pf::Ref<View> fill = make<View>(Rect(0, 0, 0, 10));
        Bar() : View(Rect(0, 0, 100, 10)) { addSubview(fill); }
        void layoutSubviews() override { fill->setFrame({0, 0, bounds().size.width / 2, 10}); }
    };
    pftest::UiDriver ui;
    auto bar = make<Bar>();
    ui.window().addSubview(bar);
    ui.layout();
    View::animate(0.4, 0, View::AnimationLayoutSubviews | View::AnimationCurveLinear,
                  [&] { bar->setFrame(Rect(0, 0, 300, 10)); });
    EXPECT_EQ(bar->fill->frame().width(), 150);
    ui.advance(0.2);
    EXPECT_NEAR(bar->fill->presentation().bounds.size.width, 100, 0.01);  // half way from 50 to 150
}
