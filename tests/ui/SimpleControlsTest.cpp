/*
 * Checks the simple controls through a UI driver that taps, drags and advances a simulated clock.
 * The switch, slider, page control and segmented control report ValueChanged to a counting target
 * for user gestures, while their setters send nothing and clamp out-of-range values. The animated
 * views, activity indicator and image view, are checked for stepping on the clock. They are also
 * checked for pausing, with no run-loop timer due, whenever they cannot be seen: hidden themselves
 * or by an ancestor, out of any window, in a hidden window, or under a window that fully covers
 * theirs.
 */
#include <gtest/gtest.h>
#include <functional>

#include "support/ui/UiDriver.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/ImageView.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/PageControl.h"
#include "pf/ui/ProgressView.h"
#include "pf/ui/SegmentedControl.h"
#include "pf/ui/Slider.h"
#include "pf/ui/Switch.h"
#include "pf/ui/Screen.h"
#include "pf/ui/ScrollView.h"
#include "pf/ui/Window.h"
#include "pf/graphics/Image.h"

using pf::Control;
using pf::make;
using pf::Rect;

namespace {

// Target that counts ValueChanged events, so each test can tell gestures that report from changes
// that stay silent.
struct Counter : pf::Object {
    int changes = 0;
    void changed() { ++changes; }
};

// Attaches a fresh Counter to a control's ValueChanged event and returns it; the caller holds the
// Ref so the counter outlives the gestures.
template <class T>
pf::Ref<Counter> listen(const pf::Ref<T>& control) {
    auto c = make<Counter>();
    control->addTarget(pf::Action(c, &Counter::changed), Control::ValueChanged);
    return c;
}

}  // namespace

TEST(Switch, TapFlipsAndDragChoosesASide) {
    pftest::UiDriver ui;
    auto sw = make<pf::Switch>(Rect(200, 100, 10, 10));
    // The requested 10 by 10 size is replaced by the switch's fixed 51 by 31; the origin is kept.
    EXPECT_EQ(sw->frame(), Rect(200, 100, 51, 31));  // always its own size
    ui.window().addSubview(sw);
    auto c = listen(sw);
    ui.tap(sw);
    EXPECT_TRUE(sw->isOn());
    ui.tap(sw);
    EXPECT_FALSE(sw->isOn());
    // A drag from near the left edge to the right turns the switch on, whatever it was before.
    ui.drag({205, 115}, {245, 115});
    EXPECT_TRUE(sw->isOn());
    // Five points back in a single step counts as a tap, so the switch flips off rather than
    // choosing a side by position.
    ui.drag({245, 115}, {240, 115}, 0.1, 1);  // a wobble is a tap
    EXPECT_FALSE(sw->isOn());
    // Two taps and two drags give one event each.
    EXPECT_EQ(c->changes, 4);
    sw->setOn(true);  // from code: no event
    EXPECT_EQ(c->changes, 4);
}

TEST(Slider, DraggingTheThumbChangesTheValue) {
    pftest::UiDriver ui;
    // A width of 228 leaves 200 points of travel; the thumb centre runs from x 24 to x 224.
    auto slider = make<pf::Slider>(Rect(10, 100, 228, 34));  // a 200-point run for the thumb
    slider->setMaximumValue(100);
    ui.window().addSubview(slider);
    auto c = listen(slider);
    // x 200 is away from the thumb at value 0, and a tap off the thumb does not jump there.
    ui.tapAt({200, 117});  // not on the thumb: nothing
    EXPECT_EQ(slider->value(), 0);
    // Moving 100 of 200 points sets the value to 50 of 100, with one event per drag step, four in
    // all.
    ui.drag({24, 117}, {124, 117}, 0.2, 4);
    EXPECT_NEAR(slider->value(), 50, 0.5);
    EXPECT_EQ(c->changes, 4);
    // Dragging past the right end clamps at the maximum.
    ui.drag({124, 117}, {400, 117});
    EXPECT_EQ(slider->value(), 100);
    slider->setContinuous(false);
    int before = c->changes;
    // From 224 to 34 leaves the thumb 10 points along the run, which is value 5. With continuous
    // off, the four steps give a single event at the end.
    ui.drag({224, 117}, {34, 117}, 0.2, 4);
    EXPECT_EQ(c->changes, before + 1);
    EXPECT_NEAR(slider->value(), 5, 0.5);
    // Setters clamp too: 500 becomes the maximum, 100.
    slider->setValue(500);
    EXPECT_EQ(slider->value(), 100);
}

TEST(PageControl, TapsMoveOnePageTowardsTheTap) {
    pftest::UiDriver ui;
    auto pages = make<pf::PageControl>(Rect(0, 500, 320, 37));
    pages->setNumberOfPages(5);
    pages->setCurrentPage(2);
    ui.window().addSubview(pages);
    auto c = listen(pages);
    // A tap right of the dots moves one page on, from 2 to 3, however far away the tap is.
    ui.tapAt({300, 518});
    EXPECT_EQ(pages->currentPage(), 3);
    ui.tapAt({10, 518});
    // Taps left of the dots go back one page each: from 3 to 2, 1 and 0, and the fourth tap stays
    // at 0.
    ui.tapAt({10, 518});
    ui.tapAt({10, 518});
    ui.tapAt({10, 518});
    EXPECT_EQ(pages->currentPage(), 0);
    // One tap forward and three back; the tap made at page 0 changes nothing and sends nothing.
    EXPECT_EQ(c->changes, 4);
    // Five dots of 7 points and four gaps of 9 points: 35 plus 36 is 71.
    EXPECT_EQ(pages->sizeForNumberOfPages(5).width, 5 * 7 + 4 * 9);
    // Out-of-range pages clamp to the last page, index 4.
    pages->setCurrentPage(9);
    EXPECT_EQ(pages->currentPage(), 4);
}

TEST(SegmentedControl, TapSelectsASegment) {
    pftest::UiDriver ui;
    // Once framed, each of the three titles gets a third of the 300 points: x 10 to 110, 110 to
    // 210 and 210 to 310.
    auto seg = make<pf::SegmentedControl>(std::vector<std::string>{"最新", "最热", "关注"});
    seg->setFrame({10, 100, 300, 29});
    ui.window().addSubview(seg);
    auto c = listen(seg);
    EXPECT_EQ(seg->selectedSegmentIndex(), pf::SegmentedControl::kNoSegment);
    // x 160 falls in the middle segment, index 1.
    ui.tapAt({160, 114});
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
    ui.tapAt({160, 114});  // already selected: no event
    seg->setEnabledForSegment(false, 2);
    // x 300 falls in the disabled last segment, so the selection stays put.
    ui.tapAt({300, 114});
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
    EXPECT_EQ(c->changes, 1);
    // Inserting at the front shifts the selected index from 1 to 2, and the old titles move with
    // it.
    seg->insertSegment("推荐", 0);
    EXPECT_EQ(seg->selectedSegmentIndex(), 2);
    EXPECT_EQ(seg->titleForSegment(2), "最热");
    seg->setMomentary(true);
    // x 20 hits the new first segment; in momentary mode it sends an event, while the selected
    // index read back stays 2.
    ui.tapAt({20, 114});
    EXPECT_EQ(c->changes, 2);
    EXPECT_EQ(seg->selectedSegmentIndex(), 2);
}

TEST(ActivityIndicator, SpinsOnTheClockAndHidesWhenStopped) {
    pftest::UiDriver ui;
    auto spinner = make<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::Gray);
    EXPECT_EQ(spinner->frame().size, pf::Size(20, 20));
    ui.window().addSubview(spinner);
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    ui.advance(0.5);
    // 0.5 s gives 6 steps, which is twelve steps per second.
    EXPECT_EQ(spinner->currentStep(), 6);
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    ui.advance(1);
    // Once stopped, the step stays where it was.
    EXPECT_EQ(spinner->currentStep(), 6);
}

// A spinner that nobody can see wakes nobody: its steps wait while it, a view above it or its
// window is hidden, or it is out of every window, and go on from where they were when it shows
// again. Each way of hiding it is undone the way a screen would.
TEST(ActivityIndicator, StepsOnlyWhileItCanBeSeen) {
    // One way to hide the spinner and the matching way to show it again; each gets the spinner,
    // its holder and the window.
    struct Way {
        const char* name;
        std::function<void(pf::View&spinner, pf::View&holder, pf::Window&window)> hide, show;
    };
    const Way ways[] = {
        {"holder hidden", [](pf::View&, pf::View& h, pf::Window&) { h.setHidden(true); },
         [](pf::View&, pf::View& h, pf::Window&) { h.setHidden(false); }},
        {"holder taken out of the window", [](pf::View&, pf::View& h, pf::Window&) { h.removeFromSuperview(); },
         [](pf::View&, pf::View& h, pf::Window& w) { w.addSubview(h.self<pf::View>()); }},
        {"spinner moved under a view out of the window",
         [](pf::View& s, pf::View&, pf::Window&) {
             // The new parent is a temporary view in no window.
             make<pf::View>(Rect(0, 0, 50, 50))->addSubview(s.self<pf::View>());
         },
         [](pf::View& s, pf::View& h, pf::Window&) { h.addSubview(s.self<pf::View>()); }},
        {"window hidden", [](pf::View&, pf::View&, pf::Window& w) { w.setHidden(true); },
         [](pf::View&, pf::View&, pf::Window& w) { w.setHidden(false); }},
    };
    for (const auto& way : ways) {
        // Each way runs with its own UI driver, so no state carries over from one way to the next.
        SCOPED_TRACE(way.name);
        pftest::UiDriver ui;
        auto holder = make<pf::View>(Rect(0, 0, 100, 100));
        ui.window().addSubview(holder);
        auto spinner = make<pf::ActivityIndicatorView>();
        holder->addSubview(spinner);
        spinner->startAnimating();
        ui.advance(0.25);
        EXPECT_EQ(spinner->currentStep(), 3);
        way.hide(*spinner, *holder, ui.window());
        // Hidden is not stopped: the spinner still reports that it is animating.
        EXPECT_TRUE(spinner->isAnimating());
        // With no timer due, the run loop has nothing to wake for.
        EXPECT_FALSE(pf::RunLoop::main().nextFireDate());  // nothing will wake the program
        ui.advance(1);
        EXPECT_EQ(spinner->currentStep(), 3);
        way.show(*spinner, *holder, ui.window());
        EXPECT_TRUE(pf::RunLoop::main().nextFireDate());
        ui.advance(0.25);
        // From 3, 0.25 s more gives 6, so the hidden second was skipped, not caught up.
        EXPECT_EQ(spinner->currentStep(), 6);
        spinner->stopAnimating();
        // Stopping leaves no timer behind.
        EXPECT_TRUE(pf::RunLoop::main().timers().empty());
    }
}

// An animated image waits the same way, and its passes are counted only while it is shown.
TEST(ImageView, AnimationWaitsWhileTheViewIsHidden) {
    pftest::UiDriver ui;
    std::vector<pf::Ref<const pf::Image>> frames;
    // Four 10 by 10 frames with rising red, so each frame can be told apart.
    for (int i = 0; i < 4; ++i) frames.push_back(pf::Image::filled({10, 10}, 1, uint8_t(i * 60), 0, 0));
    auto holder = make<pf::View>(Rect(0, 0, 100, 100));
    ui.window().addSubview(holder);
    auto view = make<pf::ImageView>(Rect(0, 0, 10, 10));
    view->setAnimationImages(frames);
    view->setAnimationDuration(1.0);
    // One pass through four frames; with a duration of 1.0, each frame lasts a quarter second.
    view->setAnimationRepeatCount(1);
    holder->addSubview(view);
    view->startAnimating();
    ui.advance(0.5);
    // 0.5 s at 0.25 s per frame reaches index 2.
    EXPECT_EQ(view->currentFrameIndex(), 2u);
    holder->setHidden(true);
    EXPECT_FALSE(pf::RunLoop::main().nextFireDate());
    ui.advance(5);
    EXPECT_TRUE(view->isAnimating());
    // Five seconds hidden change nothing.
    EXPECT_EQ(view->currentFrameIndex(), 2u);
    holder->setHidden(false);
    ui.advance(0.25);
    // One frame more after showing, because the clock resumes from where it paused.
    EXPECT_EQ(view->currentFrameIndex(), 3u);
    ui.advance(0.25);
    // The last quarter ends the single pass; the animation stops and leaves no timer.
    EXPECT_FALSE(view->isAnimating());  // the one pass done
    EXPECT_TRUE(pf::RunLoop::main().timers().empty());
}

// A window above can hide a spinner's whole window (the first start's guides over the home): its
// steps then wait too, and go on when that window goes. Only what hides all of the window counts:
// a solid colour or an opaque picture spanning it, unhidden and not faded.
TEST(ActivityIndicator, StepsWaitUnderAWindowThatHidesItsWindow) {
    const pf::Size screen = pf::Screen::main().bounds().size;
    const auto opaquePicture = pf::Image::filled(screen, 2, 20, 40, 90);
    const auto seeThroughPicture = pf::Image::filled(screen, 2, 20, 40, 90, 200);
    // Each case dresses a clear window placed above the spinner's window and states whether it
    // covers that window entirely.
    const struct {
        const char* name;
        std::function<void(pf::Window& above)> dress;
        bool hides;
    } cases[] = {
        {"a solid colour", [](pf::Window& w) { w.setBackgroundColor(pf::Color::black()); }, true},
        {"an opaque picture filling it",
         [&](pf::Window& w) {
             auto page = make<pf::ImageView>(w.bounds());
             page->setContentMode(pf::ContentMode::ScaleAspectFill);
             page->setImage(opaquePicture);
             w.addSubview(page);
         },
         true},
        {"an opaque picture in a scroller turned to it",
         [&](pf::Window& w) {
             // Two screen-sized pages side by side; the offset puts the second exactly over the
             // screen.
             auto pages = make<pf::ScrollView>(w.bounds());
             for (int i = 0; i < 2; ++i) {
                 auto page = make<pf::ImageView>(Rect(float(i) * screen.width, 0, screen.width, screen.height));
                 page->setImage(opaquePicture);
                 pages->addSubview(page);
             }
             pages->setContentSize({2 * screen.width, screen.height});
             pages->setContentOffset({screen.width, 0});
             w.addSubview(pages);
         },
         true},
        {"an opaque picture scrolled half away",
         [&](pf::Window& w) {
             auto pages = make<pf::ScrollView>(w.bounds());
             // A picture at the content origin, with the offset at half a screen, covers only half
             // of it.
             pages->addSubview(make<pf::ImageView>(opaquePicture));
             pages->setContentSize({2 * screen.width, screen.height});
             pages->setContentOffset({screen.width / 2, 0});
             w.addSubview(pages);
         },
         false},
        {"a see-through picture", [&](pf::Window& w) { w.addSubview(make<pf::ImageView>(seeThroughPicture)); }, false},
        {"a dimming colour", [](pf::Window& w) { w.setBackgroundColor(pf::Color(0, 0, 0, 0.4f)); }, false},
        {"a solid colour fading out",
         [](pf::Window& w) {
             auto panel = make<pf::View>(w.bounds());
             panel->setBackgroundColor(pf::Color::black());
             panel->setAlpha(0.5f);
             w.addSubview(panel);
         },
         false},
        {"a solid colour smaller than the screen",
         [&](pf::Window& w) {
             // Starts 20 points down, leaving a strip at the top uncovered.
             auto panel = make<pf::View>(Rect(0, 20, screen.width, screen.height - 20));
             panel->setBackgroundColor(pf::Color::black());
             w.addSubview(panel);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pftest::UiDriver ui;
        auto spinner = make<pf::ActivityIndicatorView>();
        ui.window().addSubview(spinner);
        spinner->startAnimating();
        ui.advance(0.25);
        ASSERT_EQ(spinner->currentStep(), 3);

        auto above = make<pf::Window>();
        // Clear to begin with, so only what the case adds can cover.
        above->setBackgroundColor(pf::Color::clear());
        c.dress(*above);
        // A level above the status bar puts this window on top of the spinner's.
        above->setWindowLevel(pf::Window::LevelStatusBar + 10);
        above->makeKeyAndVisible();
        // A covering window leaves no timer due; otherwise the spinner keeps one.
        EXPECT_EQ(bool(pf::RunLoop::main().nextFireDate()), !c.hides) << "a hidden spinner wakes nobody";
        ui.advance(0.5);
        // When covered, the spinner stays at 3; when not, 0.5 s adds 6 to give 9.
        const int underneath = c.hides ? 3 : 9;
        EXPECT_EQ(spinner->currentStep(), underneath);

        above->setHidden(true);
        ui.advance(0.25);
        // Hiding the cover resumes stepping: 3 plus 3 is 6, and 9 plus 3 is 12, which wraps to 0
        // because steps run from 0 to 11.
        EXPECT_EQ(spinner->currentStep(), (underneath + 3) % 12);
        spinner->stopAnimating();
    }
}

TEST(ProgressView, ClampsAndDrawsTheDonePart) {
    pftest::UiDriver ui;
    // Hidden for this test and shown again at its end, since the main screen's status bar is
    // reached through a shared singleton.
    pf::Screen::main().statusBar().setHidden(true);
    auto bar = make<pf::ProgressView>(Rect(0, 100, 320, 2));
    // Values above 1 clamp to 1.
    bar->setProgress(1.7f);
    EXPECT_EQ(bar->progress(), 1);
    bar->setProgress(0.25f);
    ui.window().addSubview(bar);
    auto img = ui.renderScreen();
    // At 0.25 of 320 points the done part ends at x 80, so x 40 is drawn in the blue. Pixel
    // coordinates are points times 2, and the row is inside the 2-point bar.
    EXPECT_EQ(img->pixelAt(2 * 40, 2 * 100 + 1), (pf::Image::Pixel{0, 122, 255, 255}));
    // x 200 lies past the done part, in the grey track.
    EXPECT_EQ(img->pixelAt(2 * 200, 2 * 100 + 1), (pf::Image::Pixel{183, 183, 183, 255}));
    pf::Screen::main().statusBar().setHidden(false);
}
