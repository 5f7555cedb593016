/*
 * Drives ScrollView with synthetic touches and a manual clock through UiDriver, then checks the
 * content offset, the deceleration and zoom state, and the order of delegate events. EventLog
 * records the delegate callbacks and lets a test steer the scroll-to-top answer, the zooming view
 * and the target where dragging ends. ScrollFixture builds a 320 x 480 scroll view, by default
 * with 320 x 3000 content, makes the log its delegate and adds it to the window. Several tests end
 * by checking that no display link is left running.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/ui/UiDriver.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/Button.h"
#include "pf/ui/DisplayLink.h"
#include "pf/ui/PanGestureRecognizer.h"
#include "pf/ui/PinchGestureRecognizer.h"
#include "pf/ui/ScrollView.h"
#include "pf/ui/TapGestureRecognizer.h"

using pf::make;
using pf::Point;
using pf::Rect;
using pf::ScrollView;
using pf::View;

namespace {

// Writes down the delegate events (did-scroll only once per run of them).
struct EventLog : pf::Object, pf::ScrollViewDelegate {
    std::vector<std::string> events;
    int scrolls = 0;
    // The answer given to scrollViewShouldScrollToTop; tests set it to false to make the scroll
    // view refuse.
    bool allowTop = true;
    pf::Ref<View> zoomView;
    // When set, replaces the resting point the scroll view proposes at the end of a drag.
    std::optional<Point> forcedTarget;
    // Counts every did-scroll but records a run of them as one entry. Three did-scrolls in a row
    // give scrolls 3 and a single "scroll" in events.
    void note(const std::string& e) {
        if (e == "scroll") {
            ++scrolls;
            if (!events.empty() && events.back() == "scroll") return;
        }
        events.push_back(e);
    }
    void scrollViewDidScroll(ScrollView&) override { note("scroll"); }
    void scrollViewWillBeginDragging(ScrollView&) override { note("willBeginDragging"); }
    // target is an out parameter: writing to it moves the point where the glide comes to rest.
    void scrollViewWillEndDragging(ScrollView&, Point, Point& target) override {
        note("willEndDragging");
        if (forcedTarget) target = *forcedTarget;
    }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        note(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { note("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { note("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { note("didEndScrollingAnimation"); }
    pf::Ref<View> viewForZoomingInScrollView(ScrollView&) override { return zoomView; }
    void scrollViewWillBeginZooming(ScrollView&, View*) override { note("willBeginZooming"); }
    void scrollViewDidZoom(ScrollView&) override { note("zoom"); }
    void scrollViewDidEndZooming(ScrollView&, View*, float) override { note("didEndZooming"); }
    bool scrollViewShouldScrollToTop(ScrollView&) override { return allowTop; }
    void scrollViewDidScrollToTop(ScrollView&) override { note("didScrollToTop"); }
};

struct ScrollFixture {
    pftest::UiDriver ui;
    pf::Ref<ScrollView> scroll = make<ScrollView>(Rect(0, 0, 320, 480));
    pf::Ref<EventLog> log = make<EventLog>();
    // With 3000 points of content in a 480 point view, the largest offset is 3000 - 480 = 2520.
    ScrollFixture(pf::Size content = {320, 3000}) {
        scroll->setContentSize(content);
        scroll->setDelegate(log);
        ui.window().addSubview(scroll);
    }
};

}  // namespace

TEST(ScrollViewTest, DragThenDecelerateWithDelegateEventsInOrder) {
    ScrollFixture f;
    // 200 points in 0.2 s, over 4 steps.
    f.ui.drag({160, 400}, {160, 200}, 0.2, 4);  // 1000 points a second upwards
    EXPECT_FALSE(f.scroll->isDragging());
    EXPECT_TRUE(f.scroll->isDecelerating());
    float afterDrag = f.scroll->contentOffset().y;
    // The finger moved 200 points, so the offset moved 200 too.
    EXPECT_NEAR(afterDrag, 200, 0.01);  // the content followed the finger
    f.ui.advance(0.5);
    float later = f.scroll->contentOffset().y;
    EXPECT_GT(later, afterDrag + 100);
    f.ui.advance(5);
    EXPECT_FALSE(f.scroll->isDecelerating());
    // The phone's rate: the speed falls to 0.998 each millisecond, so it glides v / 2.002 further.
    EXPECT_NEAR(f.scroll->contentOffset().y, 200 + 1000 / 2.002, 1);
    // The did-scrolls during the drag and during the glide each appear as one entry, because the
    // log folds runs together.
    EXPECT_EQ(f.log->events,
              (std::vector<std::string>{"willBeginDragging", "scroll", "willEndDragging", "didEndDragging(decelerate)",
                                        "willBeginDecelerating", "scroll", "didEndDecelerating"}));
    // Once the glide ends, no display link is left asking for frames.
    EXPECT_EQ(pf::DisplayLink::activeCount(), 0u);
}

// A list taken off the screen mid-glide (a screen pushed over it) arrives where the glide was
// going, its delegate hears the end, and no frame is left asking for the list.
TEST(ScrollViewTest, AGlideEndsAtItsRestWhenTheViewLeavesTheWindow) {
    ScrollFixture f;
    f.ui.drag({160, 400}, {160, 200}, 0.2, 4);
    f.ui.advance(0.1);
    ASSERT_TRUE(f.scroll->isDecelerating());
    f.scroll->removeFromSuperview();
    // Leaving the window ends the glide at once and jumps the offset to where it would have come
    // to rest.
    EXPECT_FALSE(f.scroll->isDecelerating());
    EXPECT_NEAR(f.scroll->contentOffset().y, 200 + 1000 / 2.002, 1);
    EXPECT_EQ(f.log->events.back(), "didEndDecelerating");
    f.ui.advance(1);  // the indicators' fade, out of the window, ends on time without frames
    EXPECT_EQ(pf::DisplayLink::activeCount(), 0u);
    // Nothing is left scheduled on the main run loop.
    EXPECT_FALSE(pf::RunLoop::main().nextFireDate());
}

TEST(ScrollViewTest, SlowReleaseDoesNotDecelerateAndTouchStopsDeceleration) {
    ScrollFixture f;
    f.ui.touchDown({160, 400});
    f.ui.advance(0.1);
    f.ui.touchMove({160, 300});
    // Holding still for 0.5 s brings the release speed near zero, so the drag ends without a
    // glide.
    f.ui.advance(0.5);  // held still before lifting
    f.ui.touchUp({160, 300});
    EXPECT_FALSE(f.scroll->isDecelerating());
    EXPECT_EQ(f.log->events.back(), "didEndDragging");

    f.ui.advance(1);
    f.ui.drag({160, 400}, {160, 200}, 0.2, 4);
    f.ui.advance(0.2);
    ASSERT_TRUE(f.scroll->isDecelerating());
    f.ui.touchDown({160, 300});
    // A touch during a glide stops it at once.
    EXPECT_FALSE(f.scroll->isDecelerating());
    float stopped = f.scroll->contentOffset().y;
    f.ui.advance(1);
    f.ui.touchUp({160, 300});
    // The stopping touch never moved, so lifting it leaves the offset where it stopped.
    EXPECT_EQ(f.scroll->contentOffset().y, stopped);
}

TEST(ScrollViewTest, RubberBandPastTheTopSpringsBack) {
    ScrollFixture f;
    f.ui.touchDown({160, 100});
    f.ui.advance(0.1);
    f.ui.touchMove({160, 300});
    // The finger moved 200 points down from offset 0. Past the edge the content moves half as far:
    // -100.
    EXPECT_NEAR(f.scroll->contentOffset().y, -100, 0.01);  // half the finger's travel past the edge
    f.ui.advance(0.5);
    f.ui.touchUp({160, 300});
    // Even a still release decelerates here, because the offset must spring back from -100 to 0.
    EXPECT_TRUE(f.scroll->isDecelerating());
    f.ui.advance(2);
    EXPECT_EQ(f.scroll->contentOffset().y, 0);

    f.scroll->setBounces(false);
    f.ui.drag({160, 100}, {160, 300});
    // With bouncing off, the offset is held at the edge rather than pulled past it.
    EXPECT_EQ(f.scroll->contentOffset().y, 0);
    f.ui.advance(1);
    f.scroll->setScrollEnabled(false);
    f.ui.drag({160, 300}, {160, 100});
    EXPECT_EQ(f.scroll->contentOffset().y, 0);
    // With scrolling disabled, a drag never starts.
    EXPECT_FALSE(f.scroll->isDragging());
}

TEST(ScrollViewTest, PagingSettlesOnAPage) {
    // Five pages, each 320 points wide.
    ScrollFixture f({320 * 5, 480});
    f.scroll->setPagingEnabled(true);
    // A slow drag past half a page turns it; a short quick flick does too; a short slow one not.
    f.ui.touchDown({300, 200});
    f.ui.advance(0.2);
    // 200 points is more than half a page (160) and is dragged slowly: one page is turned, to 320.
    f.ui.touchMove({100, 200});
    f.ui.advance(0.5);
    f.ui.touchUp({100, 200});
    f.ui.advance(2);
    EXPECT_EQ(f.scroll->contentOffset(), Point(320, 0));
    EXPECT_EQ(f.log->events.back(), "didEndDecelerating");

    // 60 points in 0.1 s: short but quick, so it turns to 640.
    f.ui.drag({200, 200}, {140, 200}, 0.1, 2);  // 600 points a second
    f.ui.advance(0.4);
    EXPECT_FALSE(f.scroll->isDecelerating());
    EXPECT_EQ(f.scroll->contentOffset(), Point(640, 0));

    f.ui.touchDown({200, 200});
    f.ui.advance(0.2);
    f.ui.touchMove({150, 200});
    f.ui.advance(0.5);
    // 50 points slowly is less than half a page, so it settles back on 640.
    f.ui.touchUp({150, 200});
    f.ui.advance(2);
    EXPECT_EQ(f.scroll->contentOffset(), Point(640, 0));

    // A long fling still moves one page only.
    f.ui.drag({300, 200}, {20, 200}, 0.1, 2);
    f.ui.advance(2);
    EXPECT_EQ(f.scroll->contentOffset(), Point(960, 0));
}

TEST(ScrollViewTest, AnimatedOffsetVisibleRectAndScrollToTop) {
    ScrollFixture f;
    f.scroll->setContentOffset({0, 600}, true);
    // The animated change has not moved the offset yet; it moves only as time advances.
    EXPECT_EQ(f.scroll->contentOffset().y, 0);
    f.ui.advance(0.15);
    // Half way after 0.15 s implies a 0.3 s animation, which is finished by 0.35 s.
    EXPECT_NEAR(f.scroll->contentOffset().y, 300, 0.5);  // ease in-out: half way at half time
    f.ui.advance(0.2);
    EXPECT_EQ(f.scroll->contentOffset().y, 600);
    EXPECT_EQ(f.log->events.back(), "didEndScrollingAnimation");

    f.scroll->scrollRectToVisible({0, 1500, 320, 100}, false);
    // The rect lies below the view. The smallest move lines its bottom (1600) up with the view's
    // bottom: 1600 - 480 = 1120.
    EXPECT_EQ(f.scroll->contentOffset().y, 1600 - 480);
    f.scroll->scrollRectToVisible({0, 1200, 320, 100}, false);  // already in view
    // The rect spans 1200..1300, already inside the visible 1120..1600, so nothing moves.
    EXPECT_EQ(f.scroll->contentOffset().y, 1120);
    f.scroll->scrollRectToVisible({0, 1000, 320, 100}, false);
    // The rect is above the view, so its top (1000) is lined up with the view's top.
    EXPECT_EQ(f.scroll->contentOffset().y, 1000);
    f.scroll->scrollRectToVisible({0, 5000, 320, 100}, false);  // clamped to the end
    // The rect lies past the content, so the offset stops at the largest one, 2520.
    EXPECT_EQ(f.scroll->contentOffset().y, 3000 - 480);

    f.log->allowTop = false;
    // The delegate refuses, so the call returns false and the scroll view stays.
    EXPECT_FALSE(f.scroll->scrollToTop());
    f.log->allowTop = true;
    EXPECT_TRUE(ScrollView::scrollToTopInWindow(f.ui.window()));
    f.ui.advance(0.5);
    EXPECT_EQ(f.scroll->contentOffset().y, 0);
    EXPECT_EQ(f.log->events.back(), "didScrollToTop");
    // With two candidates, neither moves.
    auto second = make<ScrollView>(Rect(0, 0, 100, 100));
    f.ui.window().addSubview(second);
    f.scroll->setContentOffset({0, 100});
    // The 100 x 100 scroll view also scrolls to top, and with two candidates in the window the
    // call finds no single one and returns false.
    EXPECT_FALSE(ScrollView::scrollToTopInWindow(f.ui.window()));
    second->setScrollsToTop(false);
    // With the second scroll view opted out, one candidate remains and it scrolls.
    EXPECT_TRUE(ScrollView::scrollToTopInWindow(f.ui.window()));
}

TEST(ScrollViewTest, InsetChangesAnimateWithTheOffset) {
    ScrollFixture f;
    View::animate(0.4, 0, View::AnimationCurveLinear, [&] {
        f.scroll->setContentInset({64, 0, 0, 0});
        f.scroll->setContentOffset({0, -64});
    });
    // The model values take the new inset and offset at once; only the presentation animates.
    EXPECT_EQ(f.scroll->contentInset().top, 64);
    // The minimum offset is the negated top inset: -64.
    EXPECT_EQ(f.scroll->minimumContentOffset(), Point(0, -64));
    f.ui.advance(0.2);
    // The curve is linear, so after 0.2 of 0.4 s the drawn origin is half way from 0 to -64.
    EXPECT_NEAR(f.scroll->presentation().bounds.origin.y, -32, 0.01);
    f.ui.advance(0.3);
    EXPECT_EQ(f.scroll->presentation().bounds.origin.y, -64);
}

TEST(ScrollViewTest, ForwardedDelegateReachesWrapperAndOwner) {
    ScrollFixture f;
    auto forwarder = make<pf::ScrollViewDelegateForwarder>();
    auto wrapper = make<EventLog>();
    forwarder->addDelegate(wrapper);
    forwarder->addDelegate(f.log);
    f.scroll->setDelegate(forwarder);
    f.scroll->setContentOffset({0, 10});
    // One offset change reaches both of the forwarder's delegates once each.
    EXPECT_EQ(wrapper->scrolls, 1);
    EXPECT_EQ(f.log->scrolls, 1);
    // One delegate shared by two scroll views hears both.
    auto other = make<ScrollView>(Rect(0, 0, 100, 100));
    other->setDelegate(f.log);
    // This scroll view is not in any window, yet it still notifies the shared log.
    other->setContentOffset({0, 5});
    EXPECT_EQ(f.log->scrolls, 2);
    f.log->allowTop = false;
    // Through the forwarder, the wrapper still allows scroll-to-top but the owner refuses, and the
    // answer is false.
    EXPECT_FALSE(f.scroll->scrollToTop());
}

TEST(ScrollViewTest, WillEndDraggingCanMoveTheTarget) {
    ScrollFixture f;
    f.log->forcedTarget = Point(0, 1000);
    f.ui.drag({160, 400}, {160, 200}, 0.2, 4);
    f.ui.advance(5);
    // Without the override the glide would rest near 699.5; it ends at the forced 1000 instead.
    EXPECT_EQ(f.scroll->contentOffset().y, 1000);
}

TEST(ScrollViewTest, PinchAndDoubleTapZoom) {
    // The content equals the view's size, so zoom scale 1 fits it exactly.
    ScrollFixture f({320, 480});
    auto photo = make<View>(Rect(0, 0, 320, 480));
    f.scroll->addSubview(photo);
    f.log->zoomView = photo;
    f.scroll->setMinimumZoomScale(1);
    f.scroll->setMaximumZoomScale(3);

    // Fingers 100 apart spread to 200 about the middle: twice the size, middle kept in place.
    f.ui.touchDown({110, 240}, 1);
    f.ui.touchDown({210, 240}, 2);
    f.ui.advance(0.05);
    f.ui.touchMove({100, 240}, 1);  // spread 110: the pinch begins here, scale 1
    f.ui.touchMove({210 + 10, 240}, 2);
    f.ui.advance(0.05);
    f.ui.touchMove({50, 240}, 1);
    // The spread is now 220 against 110 when the pinch began: scale 2.
    f.ui.touchMove({270, 240}, 2);  // 220: scale 2
    f.ui.touchUp({50, 240}, 1);
    f.ui.touchUp({270, 240}, 2);
    EXPECT_NEAR(f.scroll->zoomScale(), 2, 1e-3);
    EXPECT_NEAR(photo->frame().width(), 640, 0.1);
    // The content size follows the zoom: 320 x 480 doubled.
    EXPECT_EQ(f.scroll->contentSize(), pf::Size(640, 960));
    // The content point under the fingers' middle when the pinch began (155) ends under their
    // middle (160), twice as far out: 155 * 2 - 160.
    EXPECT_NEAR(f.scroll->contentOffset().x, 150, 0.5);
    EXPECT_EQ(f.log->events.front(), "willBeginZooming");
    EXPECT_NE(std::find(f.log->events.begin(), f.log->events.end(), "didEndZooming"), f.log->events.end());
    EXPECT_FALSE(f.scroll->isDecelerating());  // no fling after a pinch

    // A double tap zooms into the tapped area, animated; the app decides with zoomToRect.
    struct Zoomer : pf::Object {
        pf::Weak<ScrollView> scroll;
        void onDoubleTap(pf::Ref<pf::GestureRecognizer> g) {
            auto s = scroll.lock();
            auto zv = s->zoomingView();
            Point p = g->locationInView(zv.get());
            if (s->zoomScale() > 1.5f) s->setZoomScale(1, true);
            else s->zoomToRect({p.x - 40, p.y - 60, 80, 120}, true);
        }
    };
    auto zoomer = make<Zoomer>();
    zoomer->scroll = f.scroll;
    auto dbl = make<pf::TapGestureRecognizer>(pf::Action(zoomer, &Zoomer::onDoubleTap));
    dbl->setNumberOfTapsRequired(2);
    f.scroll->addGestureRecognizer(dbl);
    f.ui.advance(1);
    f.ui.tapAt({160, 240});
    f.ui.advance(0.1);
    f.ui.tapAt({160, 240});
    // The scale is 2, above 1.5, so the double tap animates back to 1.
    EXPECT_TRUE(f.scroll->isScrollAnimating());
    f.ui.advance(0.4);
    EXPECT_NEAR(f.scroll->zoomScale(), 1, 1e-4);
    f.ui.advance(1);
    f.ui.tapAt({100, 100});
    f.ui.advance(0.1);
    f.ui.tapAt({100, 100});
    f.ui.advance(0.4);
    EXPECT_NEAR(f.scroll->zoomScale(), 3, 1e-4);  // 320 / 80 = 4, held to the maximum
    EXPECT_EQ(f.log->events.back(), "didEndZooming");

    // Pinched beyond the maximum, it bounces back.
    f.ui.advance(1);
    f.ui.touchDown({100, 200}, 1);
    f.ui.touchDown({200, 200}, 2);
    f.ui.touchMove({80, 200}, 1);
    f.ui.touchMove({260, 200}, 2);
    f.ui.touchMove({0, 200}, 1);
    f.ui.touchUp({0, 200}, 1);
    f.ui.touchUp({260, 200}, 2);
    // Each pinch here tracks how far the fingers spread, and this one carries the scale past the
    // maximum of 3 while the fingers are down.
    EXPECT_GT(f.scroll->zoomScale(), 3);
    // On release the scale animates back down to the maximum rather than stopping past it.
    EXPECT_TRUE(f.scroll->isZoomBouncing());
    f.ui.advance(0.5);
    EXPECT_NEAR(f.scroll->zoomScale(), 3, 1e-4);
}

TEST(ScrollViewTest, VerticalPanInsideAHorizontalScrollView) {
    ScrollFixture f({320 * 3, 480});
    auto card = make<View>(Rect(0, 100, 960, 200));  // a strip across all pages
    f.scroll->addSubview(card);
    struct VerticalOnly : pf::Object, pf::GestureRecognizerDelegate {
        // Lets the card's pan begin only when its translation so far is more vertical than
        // horizontal.
        bool gestureRecognizerShouldBegin(pf::GestureRecognizer& g) override {
            Point v = static_cast<pf::PanGestureRecognizer&>(g).translationInView(nullptr);
            return std::fabs(v.y) > std::fabs(v.x);
        }
    };
    auto rules = make<VerticalOnly>();
    int cardPans = 0;
    auto counter = make<pf::Object>();
    auto pan = make<pf::PanGestureRecognizer>(pf::Action(counter, [&] { ++cardPans; }));
    pan->setDelegate(rules);
    card->addGestureRecognizer(pan);

    // Sideways: the card's pan declines, the scroll view scrolls.
    f.ui.drag({250, 200}, {100, 205}, 0.3, 6);
    EXPECT_EQ(cardPans, 0);
    EXPECT_GT(f.scroll->contentOffset().x, 100);
    f.ui.advance(3);
    // Up and down: the scroll view cannot move that way, the card's pan has it.
    float x = f.scroll->contentOffset().x;
    // 130 points down and 5 sideways. The content is exactly as tall as the view, so the scroll
    // view's pan fails and the card's pan has the touch.
    f.ui.drag({200, 150}, {205, 280}, 0.3, 6);
    EXPECT_GT(cardPans, 2);
    EXPECT_EQ(f.scroll->contentOffset().x, x);
    EXPECT_EQ(f.scroll->panGestureRecognizer()->state(), pf::GestureRecognizer::State::Failed);
}

TEST(ScrollViewTest, ContentTouchesWaitAndADragNeverPressesAButton) {
    ScrollFixture f;
    auto button = make<pf::Button>(Rect(60, 100, 200, 60));
    int taps = 0;
    auto counter = make<pf::Object>();
    button->addTarget(pf::Action(counter, [&] { ++taps; }), pf::Control::TouchUpInside);
    f.scroll->addSubview(button);
    f.ui.touchDown({160, 130});
    EXPECT_FALSE(button->isHighlighted());  // held back while the scroll view decides
    f.ui.advance(0.05);
    f.ui.touchMove({160, 100});
    // The finger moved, so the scroll view takes the touch and the button never fires.
    f.ui.touchUp({160, 60});
    EXPECT_EQ(taps, 0);
    f.ui.advance(5);
    // Resets the offset so the button is back under (160, 130) for the tap.
    f.scroll->setContentOffset({0, 0});
    f.ui.tapAt({160, 130});
    EXPECT_EQ(taps, 1);
    // A finger held still reaches the button after a moment.
    f.ui.advance(1);
    f.ui.touchDown({160, 130});
    f.ui.advance(0.1);
    EXPECT_FALSE(button->isHighlighted());
    f.ui.advance(0.1);
    // Held still, the touch reaches the button somewhere between 0.1 and 0.2 s.
    EXPECT_TRUE(button->isHighlighted());
    f.ui.touchUp({160, 130});
    EXPECT_EQ(taps, 2);
}

TEST(ScrollViewTest, DirectionalLockKeepsADragOnItsAxis) {
    ScrollFixture f({1000, 3000});
    f.scroll->setContentOffset({300, 300});
    f.ui.drag({160, 400}, {150, 200}, 0.3, 6);  // mostly upwards, a little sideways
    // Without the lock, 10 points of sideways travel move x from 300 to 310.
    EXPECT_EQ(f.scroll->contentOffset().x, 310);
    f.ui.advance(5);
    f.scroll->setDirectionalLockEnabled(true);
    f.scroll->setContentOffset({300, 300});
    f.ui.drag({160, 400}, {150, 200}, 0.3, 6);
    EXPECT_EQ(f.scroll->contentOffset().x, 300);
    // With the lock, only the vertical 200 points apply: y goes 300 → 500 and x stays.
    EXPECT_EQ(f.scroll->contentOffset().y, 500);
    f.ui.advance(5);
    EXPECT_EQ(f.scroll->contentOffset().x, 300);
}

TEST(ScrollViewTest, VerticalListsInsideAHorizontalPager) {
    ScrollFixture f({320 * 3, 480});
    f.scroll->setPagingEnabled(true);
    auto list = make<ScrollView>(Rect(0, 0, 320, 480));
    list->setContentSize({320, 2000});
    f.scroll->addSubview(list);
    // The pager's content is exactly as tall as the view, so a vertical drag goes to the inner
    // list.
    f.ui.drag({160, 400}, {165, 200});  // up and down: the list scrolls, the pager stays
    EXPECT_GT(list->contentOffset().y, 150);
    EXPECT_EQ(f.scroll->contentOffset().x, 0);
    f.ui.advance(5);
    float y = list->contentOffset().y;
    // 240 points sideways: the pager turns one page and the list keeps its offset.
    f.ui.drag({300, 300}, {60, 305});  // sideways: the pager turns a page, the list stays
    f.ui.advance(2);
    EXPECT_EQ(f.scroll->contentOffset().x, 320);
    EXPECT_EQ(list->contentOffset().y, y);
}

TEST(ScrollViewTest, AFlingPastTheTopSwingsOutAndSpringsBack) {
    ScrollFixture f;
    f.scroll->setContentOffset({0, 300});
    float lowest = 0;
    struct Watch : pf::Object, pf::ScrollViewDelegate {
        float* lowest;
        void scrollViewDidScroll(ScrollView& s) override { *lowest = std::min(*lowest, s.contentOffset().y); }
    };
    auto watch = make<Watch>();
    watch->lowest = &lowest;
    f.scroll->setDelegate(watch);
    // 200 points in 0.1 s; the drag alone takes the offset from 300 to 100.
    f.ui.drag({160, 100}, {160, 300}, 0.1, 2);  // 2000 points a second downwards
    EXPECT_NEAR(f.scroll->contentOffset().y, 100, 0.01);
    f.ui.advance(3);
    EXPECT_LT(lowest, -20);  // out past the top
    // The glide carries the offset past the top, by more than 20 points but no further than -121,
    // before it springs back to 0.
    EXPECT_GE(lowest, -121);
    EXPECT_EQ(f.scroll->contentOffset().y, 0);
    EXPECT_FALSE(f.scroll->isDecelerating());
    // Without bouncing it stops at the edge.
    f.scroll->setBounces(false);
    f.scroll->setContentOffset({0, 300});
    lowest = 0;
    f.ui.drag({160, 100}, {160, 300}, 0.1, 2);
    f.ui.advance(3);
    // With bouncing off, the offset never went below 0.
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(f.scroll->contentOffset().y, 0);
}
