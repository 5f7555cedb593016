/*
 * Exercises the tap, long press, pan, swipe and pinch recognizers by scripting touches and the
 * clock through UiDriver on one full-window TouchLog view. Recorder collects each reported state,
 * plus translation and velocity for pans or scale for pinches, at every callback, so tests can
 * check whole state sequences. TouchLog records the touch callbacks the view itself receives,
 * which shows when a recognizer takes touches away from it. Tests put ui.advance(1) between
 * gestures so one gesture's taps and timers do not run into the next. The Rules delegate lets one
 * test switch the three delegate answers between drags.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/ui/UiDriver.h"
#include "pf/ui/LongPressGestureRecognizer.h"
#include "pf/ui/PanGestureRecognizer.h"
#include "pf/ui/PinchGestureRecognizer.h"
#include "pf/ui/SwipeGestureRecognizer.h"
#include "pf/ui/TapGestureRecognizer.h"

using pf::GestureRecognizer;
using pf::make;
using pf::Point;
using pf::Rect;
using pf::View;
using State = pf::GestureRecognizer::State;

namespace {

// Keeps the states a recognizer reported, through a weak action.
struct Recorder : pf::Object {
    // One entry per callback, in order.
    std::vector<State> states;
    // Filled only when the recognizer is a pan, and measured in the recognizer's own view.
    std::vector<Point> translations, velocities;
    std::vector<float> scales;
    void onGesture(pf::Ref<GestureRecognizer> g) {
        states.push_back(g->state());
        // cast yields null for other kinds, so each branch runs only for its own recognizer type.
        if (auto pan = pf::cast<pf::PanGestureRecognizer>(g)) {
            translations.push_back(pan->translationInView(g->view().get()));
            velocities.push_back(pan->velocityInView(g->view().get()));
        }
        if (auto pinch = pf::cast<pf::PinchGestureRecognizer>(g)) scales.push_back(pinch->scale());
    }
    pf::Action action() { return pf::Action(self(), &Recorder::onGesture); }
};

struct TouchLog : View {
    using View::View;
    std::vector<std::string> events;
    void touchesBegan(const pf::TouchSet&, const pf::Event&) override { events.push_back("began"); }
    void touchesEnded(const pf::TouchSet&, const pf::Event&) override { events.push_back("ended"); }
    void touchesCancelled(const pf::TouchSet&, const pf::Event&) override { events.push_back("cancelled"); }
};

struct Fixture {
    pftest::UiDriver ui;
    pf::Ref<TouchLog> view = make<TouchLog>(Rect(0, 0, 320, 568));
    Fixture() {
        // Needed by the two-finger tap, pan and pinch tests, which hold two touches down at once.
        view->setMultipleTouchEnabled(true);
        ui.window().addSubview(view);
    }
};

}  // namespace

TEST(Gesture, SingleTapWaitsForTheDoubleTapToFail) {
    Fixture f;
    auto singles = make<Recorder>(), doubles = make<Recorder>();
    auto single = make<pf::TapGestureRecognizer>(singles->action());
    auto dbl = make<pf::TapGestureRecognizer>(doubles->action());
    dbl->setNumberOfTapsRequired(2);
    // The single tap may not end until the double tap has failed, either on the clock or by a
    // second tap never arriving.
    single->requireGestureRecognizerToFail(dbl);
    f.view->addGestureRecognizer(single);
    f.view->addGestureRecognizer(dbl);

    // A double tap: the single tap never fires.
    f.ui.tapAt({100, 100});
    f.ui.advance(0.1);
    // The second tap lands 2 and 1 points from the first, close enough to count as the same spot.
    f.ui.tapAt({102, 101});
    EXPECT_EQ(doubles->states, (std::vector<State>{State::Ended}));
    // The single tap fails as soon as the double tap it depends on ends.
    EXPECT_EQ(single->state(), State::Failed);
    f.ui.advance(1);
    EXPECT_TRUE(singles->states.empty());

    // A single tap fires once the double tap has given up waiting, on the clock.
    f.ui.tapAt({200, 300});
    // 0.3 s after the tap the double tap is still waiting; by 0.4 s it has given up, so its wait
    // ends between the two.
    f.ui.advance(0.3);
    EXPECT_TRUE(singles->states.empty());
    f.ui.advance(0.1);
    EXPECT_EQ(singles->states, (std::vector<State>{State::Ended}));
    EXPECT_EQ(dbl->state(), State::Failed);
    // The location is where the tap landed; the view fills the window from the origin, so view and
    // window coordinates match.
    EXPECT_EQ(single->locationInView(f.view.get()), Point(200, 300));

    // The double tap going away while the single tap waits does not leave it stuck.
    f.ui.advance(1);
    f.ui.tapAt({200, 300});
    // The dependency goes away while the single tap is waiting; the pending tap still ends within
    // the next second.
    f.view->removeGestureRecognizer(dbl);
    dbl.reset();
    f.ui.advance(1);
    f.ui.tapAt({200, 300});
    // Three singles: the earlier one at (200, 300), the one pending when the double tap was
    // removed, and this last one, which ends at once with no dependency left, before any clock
    // advance.
    EXPECT_EQ(singles->states.size(), 3u);
}

TEST(Gesture, TapFailsWhenTheFingerWandersOrTooManyFingers) {
    Fixture f;
    auto rec = make<Recorder>();
    auto tap = make<pf::TapGestureRecognizer>(rec->action());
    f.view->addGestureRecognizer(tap);
    // A 50-point drag moves too far for a tap.
    f.ui.drag({100, 100}, {100, 150}, 0.2, 4);
    EXPECT_EQ(tap->state(), State::Failed);
    // Two fingers against the default of one: nothing is recognized.
    f.ui.touchDown({100, 100}, 1);
    f.ui.touchDown({150, 100}, 2);
    f.ui.touchUp({100, 100}, 1);
    f.ui.touchUp({150, 100}, 2);
    EXPECT_TRUE(rec->states.empty());
    tap->setNumberOfTouchesRequired(2);
    f.ui.advance(1);
    f.ui.touchDown({100, 100}, 1);
    f.ui.touchDown({150, 100}, 2);
    f.ui.touchUp({100, 100}, 1);
    f.ui.touchUp({150, 100}, 2);
    EXPECT_EQ(rec->states, (std::vector<State>{State::Ended}));
}

TEST(Gesture, RecognizedTapCancelsTheViewsTouchesUnlessTold) {
    Fixture f;
    // Made with no action; only the effect on the view's own touches is checked.
    auto tap = make<pf::TapGestureRecognizer>();
    f.view->addGestureRecognizer(tap);
    f.ui.tapAt({10, 10});
    // The view saw the touch begin, then lost it to the recognizer instead of seeing it end.
    EXPECT_EQ(f.view->events, (std::vector<std::string>{"began", "cancelled"}));
    f.view->events.clear();
    tap->setCancelsTouchesInView(false);
    f.ui.advance(1);
    f.ui.tapAt({10, 10});
    EXPECT_EQ(f.view->events, (std::vector<std::string>{"began", "ended"}));
}

TEST(Gesture, LongPressBeginsAfterTheMinimumDuration) {
    Fixture f;
    auto rec = make<Recorder>();
    auto press = make<pf::LongPressGestureRecognizer>(rec->action());
    press->setMinimumPressDuration(0.8);
    f.view->addGestureRecognizer(press);
    f.ui.touchDown({100, 100});
    // 0.79 s is just short of 0.8 s; 0.02 s more crosses it while the finger is still down.
    f.ui.advance(0.79);
    EXPECT_EQ(press->state(), State::Possible);
    f.ui.advance(0.02);
    EXPECT_EQ(press->state(), State::Began);
    // The view hears at once that the touch was taken away.
    EXPECT_EQ(f.view->events, (std::vector<std::string>{"began", "cancelled"}));
    // Once begun, movement reports Changed and the lift reports Ended.
    f.ui.touchMove({120, 100});
    f.ui.touchUp({120, 100});
    EXPECT_EQ(rec->states, (std::vector<State>{State::Began, State::Changed, State::Ended}));

    // Lifted too early, or moved away while waiting: no long press.
    f.ui.advance(1);
    // Held for 0.5 s, less than the 0.8 s minimum.
    f.ui.tapAt({100, 100}, 0.5);
    f.ui.touchDown({100, 100});
    f.ui.advance(0.2);
    // A 30-point move during the wait fails the press, even though the finger then stays down past
    // the minimum.
    f.ui.touchMove({100, 130});
    f.ui.advance(1);
    f.ui.touchUp({100, 130});
    // Still only the three states of the first press.
    EXPECT_EQ(rec->states.size(), 3u);
}

TEST(Gesture, PanTranslationAndVelocity) {
    Fixture f;
    auto rec = make<Recorder>();
    auto pan = make<pf::PanGestureRecognizer>(rec->action());
    auto inner = make<View>(Rect(0, 100, 320, 300));
    inner->setTransform(pf::AffineTransform::scale(0.5f, 0.5f));  // half size: translations double
    f.view->addSubview(inner);
    f.view->addGestureRecognizer(pan);
    f.ui.drag({100, 100}, {100, 220}, 0.2, 4);  // 600 points a second downwards
    ASSERT_GE(rec->states.size(), 3u);
    EXPECT_EQ(rec->states.front(), State::Began);
    EXPECT_EQ(rec->states.back(), State::Ended);
    // Translation in the pan's own view: 220 − 100 = 120 points down, with the inner view's figure
    // of 240 checked below.
    EXPECT_EQ(rec->translations.back(), Point(0, 120));
    EXPECT_NEAR(rec->velocities.back().y, 600, 1);
    EXPECT_NEAR(pan->translationInView(inner.get()).y, 240, 0.01);
    // A straight-down drag has no horizontal velocity.
    EXPECT_NEAR(pan->velocityInView(nullptr).x, 0, 0.01);

    // A finger that stops before lifting leaves no velocity; setTranslation rebases.
    rec->states.clear();
    f.ui.advance(1);
    f.ui.touchDown({50, 50});
    f.ui.advance(0.05);
    f.ui.touchMove({50, 80});
    // Rebased to zero at y 80, so the next move to y 90 measures 10.
    pan->setTranslation({0, 0}, f.view.get());
    f.ui.advance(0.05);
    f.ui.touchMove({50, 90});
    EXPECT_EQ(pan->translationInView(f.view.get()), Point(0, 10));
    // The finger rests 0.5 s before lifting.
    f.ui.advance(0.5);
    f.ui.touchUp({50, 90});
    EXPECT_EQ(pan->velocityInView(nullptr), Point(0, 0));
}

TEST(Gesture, PanHonoursMaximumTouches) {
    Fixture f;
    auto pan = make<pf::PanGestureRecognizer>();
    pan->setMaximumNumberOfTouches(1);
    f.view->addGestureRecognizer(pan);
    f.ui.touchDown({100, 100}, 1);
    f.ui.touchDown({200, 100}, 2);
    // A second finger exceeds the maximum of one, so when the first finger moves the pan fails
    // instead of tracking it.
    f.ui.touchMove({100, 200}, 1);
    EXPECT_EQ(pan->state(), State::Failed);
    f.ui.touchUp({100, 200}, 1);
    f.ui.touchUp({200, 100}, 2);
}

TEST(Gesture, SwipeDirections) {
    Fixture f;
    auto left = make<Recorder>();
    auto swipe = make<pf::SwipeGestureRecognizer>(left->action());
    // The direction is a mask: any of the listed directions is accepted.
    swipe->setDirection(pf::SwipeGestureRecognizer::Left | pf::SwipeGestureRecognizer::Up);
    f.view->addGestureRecognizer(swipe);
    const struct {
        Point to;
        bool recognized;
    } cases[] = {
        {{100, 200}, true},   // left
        {{200, 100}, true},   // up
        {{300, 200}, false},  // right: not wanted
        {{150, 250}, false},  // diagonal
    };
    for (auto& c : cases) {
        left->states.clear();
        f.ui.advance(1);
        // Every case starts at (200, 200) and takes 0.15 s over 3 steps; the diagonal one moves 50
        // left and 50 down, with no single direction.
        f.ui.drag({200, 200}, c.to, 0.15, 3);
        EXPECT_EQ(!left->states.empty(), c.recognized) << c.to.x << "," << c.to.y;
    }
    left->states.clear();
    f.ui.advance(1);
    // The same 100-point leftward path as the first case, stretched over 2 s.
    f.ui.drag({200, 200}, {100, 200}, 2.0, 10);  // far too slow
    EXPECT_TRUE(left->states.empty());
}

TEST(Gesture, PinchScaleAndVelocity) {
    Fixture f;
    auto rec = make<Recorder>();
    auto pinch = make<pf::PinchGestureRecognizer>(rec->action());
    f.view->addGestureRecognizer(pinch);
    f.ui.touchDown({150, 300}, 1);
    f.ui.touchDown({170, 300}, 2);  // 20 apart
    f.ui.advance(0.05);
    f.ui.touchMove({140, 300}, 1);  // 30: begins here, scale 1
    f.ui.advance(0.05);
    f.ui.touchMove({190, 300}, 2);  // 50
    f.ui.advance(0.05);
    f.ui.touchMove({220, 300}, 2);  // 80
    // The midpoint of the two fingers at x 140 and x 220.
    EXPECT_EQ(pinch->locationInView(nullptr), Point(180, 300));
    f.ui.touchUp({140, 300}, 1);
    f.ui.touchUp({220, 300}, 2);
    // Began at the 30-point spread, Changed at 50 and at 80, Ended at the first lift.
    ASSERT_EQ(rec->states, (std::vector<State>{State::Began, State::Changed, State::Changed, State::Ended}));
    // scales[2] is the callback at the 80-point spread, measured against the 30-point spread where
    // the pinch began, not the 20 where the fingers landed.
    EXPECT_NEAR(rec->scales[2], 80.f / 30, 1e-4);
    // The last step grew the spread from 50 to 80 in 0.05 s: 30 / 30 = 1 scale unit over 0.05 s
    // gives 20 per second.
    EXPECT_NEAR(pinch->velocity(), (80.f - 50.f) / 30 / 0.05, 0.01);
}

namespace {
struct Rules : pf::Object, pf::GestureRecognizerDelegate {
    // These defaults leave the inner pan to act alone, as it would with no delegate answers
    // changed.
    bool begin = true, receive = true, together = false;
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return begin; }
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const pf::Touch&) override { return receive; }
    bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override {
        return together;
    }
};
}  // namespace

TEST(Gesture, NestedPansAndTheDelegate) {
    Fixture f;
    auto inner = make<View>(Rect(0, 0, 200, 200));
    f.view->addSubview(inner);
    auto outerRec = make<Recorder>(), innerRec = make<Recorder>();
    auto outerPan = make<pf::PanGestureRecognizer>(outerRec->action());
    auto innerPan = make<pf::PanGestureRecognizer>(innerRec->action());
    f.view->addGestureRecognizer(outerPan);
    inner->addGestureRecognizer(innerPan);
    auto rules = make<Rules>();
    innerPan->setDelegate(rules);

    // The nearer recognizer begins first and the other gives way.
    f.ui.drag({100, 100}, {100, 160});
    EXPECT_FALSE(innerRec->states.empty());
    EXPECT_TRUE(outerRec->states.empty());
    // The outer pan fails instead of waiting.
    EXPECT_EQ(outerPan->state(), State::Failed);

    // Together when the delegate says so.
    innerRec->states.clear();
    // Only the inner pan has a delegate; answering yes here lets both pans run.
    rules->together = true;
    f.ui.drag({100, 100}, {100, 160});
    EXPECT_FALSE(innerRec->states.empty());
    EXPECT_FALSE(outerRec->states.empty());

    // Refusing to begin, or not receiving the touch, leaves it to the outer one.
    const struct { bool begin, receive; } cases[] = {{false, true}, {true, false}};
    for (auto& c : cases) {
        innerRec->states.clear(), outerRec->states.clear();
        rules->together = false, rules->begin = c.begin, rules->receive = c.receive;
        f.ui.drag({100, 100}, {100, 160});
        EXPECT_TRUE(innerRec->states.empty());
        EXPECT_FALSE(outerRec->states.empty());
    }
}

TEST(Gesture, TargetsAreWeakAndDisablingCancels) {
    Fixture f;
    auto rec = make<Recorder>();
    auto pan = make<pf::PanGestureRecognizer>(rec->action());
    f.view->addGestureRecognizer(pan);
    f.ui.touchDown({10, 10});
    f.ui.touchMove({10, 60});
    EXPECT_EQ(pan->state(), State::Began);
    // Disabling in the middle of a gesture reports Cancelled to the target at once.
    pan->setEnabled(false);
    EXPECT_EQ(rec->states.back(), State::Cancelled);
    f.ui.touchUp({10, 60});
    pan->setEnabled(true);
    rec.reset();  // gone: the recognizer calls nothing
    f.ui.drag({10, 10}, {10, 80});
    // The recognizer still runs through its states with no live target.
    EXPECT_EQ(pan->state(), State::Ended);
    EXPECT_EQ(f.view->gestureRecognizers().size(), 1u);
    f.view->removeGestureRecognizer(pan);
    // Removal also clears the recognizer's link back to its view.
    EXPECT_EQ(pan->view(), nullptr);
}
