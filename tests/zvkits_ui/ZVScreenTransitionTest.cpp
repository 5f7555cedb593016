// The screens' own transitions on the headless driver: screenshot push and slide-in, pan-back,
// slide-out into the real pop, modal slide-up and slide-down, flips, and the guards against a
// second pop while a slide-out runs.
#include <gtest/gtest.h>

#include <cmath>

#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "ZVKits/ZVViewController/ZVViewController.h"
#include "pf/graphics/Font.h"
#include "pf/runtime/NotificationCenter.h"
#include "support/ui/UiDriver.h"
#include "pf/ui/Label.h"
#include "pf/ui/Screen.h"

using pf::Color;
using pf::Rect;
using pf::Ref;
using pf::View;

namespace {

// A screen of the system that adds nothing to the transitions: a coloured page with a big title.
class PageScreen : public ZVViewController {
public:
    // The title is set from the name, so a screen pushed on top of this one gets a back button
    // titled with it; the back-button test finds that button by this text.
    PageScreen(std::string name, Color color) : name_(std::move(name)), color_(color) { setTitle(name_); }

    // The view takes the main screen's bounds, so it fills the navigation view. Each page's own
    // colour and title tell the pages apart in the pictures that the last test writes.
    void loadView() override {
        auto v = pf::make<View>(pf::Screen::main().bounds());
        v->setBackgroundColor(color_);
        auto label = pf::make<pf::Label>(Rect(20, 120, 280, 60));
        label->setText(name_ + " 页面");
        label->setFont(pf::Font::systemFont(32));
        v->addSubview(label);
        setView(v);
    }
    // Counted so tests can check how often a pop reached this screen: once after a pan release or
    // a slide-out, and never after an unanimated pop.
    void willPopToPrevious() override { ++willPopCount; }
    // Counted so the pan test can check that beginning a pan-back hides the keyboard exactly once.
    void hidesKeyboard() override { ++hidesKeyboardCount; }

    // Public counters that tests read directly; each new page starts them at zero, so a count
    // always refers to that one page.
    int willPopCount = 0;
    int hidesKeyboardCount = 0;

private:
    std::string name_;
    Color color_;
};

// Lets the pan-back run together with the screen's other recognizers.
class Simultaneous : public pf::GestureRecognizerDelegate, public pf::Object {
public:
    // Returning true for every pair lets both the pan-back and a pan on the content follow one
    // drag. The delegate test installs this only in its second pass.
    bool gestureRecognizerShouldRecognizeSimultaneously(pf::GestureRecognizer&, pf::GestureRecognizer&) override {
        return true;
    }
};

// Each of the four fields is compared within an absolute tolerance. The default 0.01 point suits
// settled frames, while mid-animation checks pass 1.0 to absorb the sampling of the curve.
void expectRect(const Rect& r, float x, float y, float w, float h, float tolerance = 0.01f) {
    EXPECT_NEAR(r.origin.x, x, tolerance);
    EXPECT_NEAR(r.origin.y, y, tolerance);
    EXPECT_NEAR(r.size.width, w, tolerance);
    EXPECT_NEAR(r.size.height, h, tolerance);
}

class ZVScreenTransitionTest : public ::testing::Test {
protected:
    // Every test starts from a one-screen stack that is the window's root and already laid out. W
    // and H are read after layout, so they hold the navigation view's real size, which all
    // geometric expectations use.
    void SetUp() override {
        home = pf::make<PageScreen>("首页", Color(0.85f, 0.92f, 1.0f));
        nav = ZVPortraitNavigationController::withRootViewController(home);
        ui.window().setRootViewController(nav);
        ui.layout();
        W = nav->view()->bounds().size.width;
        H = nav->view()->bounds().size.height;
    }

    // The page is laid out at once after the push, so an animated push has already started its
    // slide-in and placed its screenshot views when the caller looks. The caller advances time
    // itself.
    Ref<PageScreen> pushPage(const std::string& name, bool animated, Color color = Color(1.0f, 0.9f, 0.8f)) {
        auto page = pf::make<PageScreen>(name, color);
        nav->pushViewController(page, animated);
        ui.layout();
        return page;
    }

    // A one-finger drag in the screen's content that begins its pan at x = `startX` (the first
    // move makes the recognizer begin there) and then follows `moves`; lifted when `lift`.
    void panFrom(float startX, std::vector<float> moves, bool lift = true) {
        // A y of 300 keeps every touch in the content, and inside the inner view (y 100 to 500) of
        // the delegate test.
        const float y = 300;
        // The touch goes down 30 points right of startX and its first move goes to startX, which
        // is long enough to begin the pan there. Translations are therefore measured from startX:
        // panFrom(0, {W/2}) puts the navigation view's origin at W/2.
        ui.touchDown({startX + 30, y});
        ui.advance(0.02);
        ui.touchMove({startX, y});  // far enough to begin: the pan starts here
        for (float x : moves) {
            ui.advance(0.02);
            ui.touchMove({x, y});
        }
        // With no moves, the finger lifts where the pan began. With lift false, the touch stays
        // down so the caller can check the mid-pan state and then lift it.
        if (lift) ui.touchUp({moves.empty() ? startX : moves.back(), y});
    }

    // std::find returns end when the view is absent, so the result is then the subview count. A
    // missing view fails an index check instead of indexing out of range.
    size_t indexInWindow(const Ref<View>& v) {
        auto& subs = ui.window().subviews();
        return size_t(std::find(subs.begin(), subs.end(), v) - subs.begin());
    }

    pftest::UiDriver ui;
    Ref<PageScreen> home;
    Ref<ZVPortraitNavigationController> nav;
    // W and H stay 0 until SetUp reads them from the laid-out navigation view.
    float W = 0, H = 0;
};

// The root has nothing to pan back to. It expects no recognizer, no screenshot view, only the
// navigation view in the window and no running presentation, while the iOS-7 style is still on.
TEST_F(ZVScreenTransitionTest, RootScreenHasNoRecognizerNoScreenshotViewsAndNoSlideIn) {
    EXPECT_EQ(home->panGR(), nullptr);
    EXPECT_EQ(home->backgroundImageView(), nullptr);
    ASSERT_EQ(ui.window().subviews().size(), 1u);
    EXPECT_EQ(ui.window().subviews().front(), nav->view());
    EXPECT_FALSE(nav->view()->hasPresentation());
    EXPECT_TRUE(home->ios7PushStyle());
}

TEST_F(ZVScreenTransitionTest, AnimatedPushHandsOverScreenshotAndSlidesIn) {
    auto page = pushPage("详情", true);
    // The covered screen's screenshot is handed to the pushed page at push time. Its width of W
    // shows that it spans the whole navigation view.
    ASSERT_NE(page->previousControllerScreeshot(), nullptr);
    EXPECT_FLOAT_EQ(page->previousControllerScreeshot()->size().width, W);
    ASSERT_NE(page->panGR(), nullptr);
    // The pan takes one finger only and is attached to the page's own view.
    EXPECT_EQ(page->panGR()->maximumNumberOfTouches(), 1u);
    EXPECT_EQ(page->panGR()->view(), page->view());

    // Screenshot, mask and shadow lie directly below the navigation view, in that order.
    auto background = page->backgroundImageView();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->image(), page->previousControllerScreeshot());
    size_t navAt = indexInWindow(nav->view());
    // Index 3 means exactly three views (screenshot, mask and shadow) lie under the navigation
    // view.
    ASSERT_EQ(navAt, 3u);
    EXPECT_EQ(ui.window().subviews()[0], background);
    auto mask = ui.window().subviews()[1];
    auto shadow = ui.window().subviews()[2];

    // 0 s: the navigation view starts a whole width to the right, the screenshot uncovered.
    expectRect(nav->view()->presentationFrame(), W, 0, W, H);
    // Alpha stays 1 because the push slides the view and never fades it.
    EXPECT_FLOAT_EQ(nav->view()->presentation().alpha, 1);
    expectRect(background->presentationFrame(), 0, 0, W, H);
    // The shadow is a 5-point strip kept against the navigation view's left edge: with the origin
    // at W, it spans W-5 to W.
    expectRect(shadow->presentationFrame(), W - 5, 0, 5, H);
    EXPECT_NEAR(mask->presentation().alpha, 0, 1e-4);

    // 0.15 s: half-way on the ease-in-ease-out curve.
    ui.advance(0.15);
    // On a symmetric ease curve, 0.15 s of the 0.3 s slide is half the travel. The origin goes
    // from W to W/2, the screenshot's centre from W/2 toward 0 reaches W/4, and the mask goes from
    // 0 to 0.3.
    expectRect(nav->view()->presentationFrame(), W / 2, 0, W, H, 1.0f);
    EXPECT_NEAR(background->presentation().center.x, W / 4, 1.0f);
    EXPECT_NEAR(mask->presentation().alpha, 0.3, 0.01);

    // 0.3 s (and the frame after): in place; the screenshot covered half a width to the left.
    ui.advance(0.17);
    // After 0.32 s in all, the slide has ended, so model values are checked and no presentation is
    // left.
    EXPECT_FALSE(nav->view()->hasPresentation());
    expectRect(nav->view()->frame(), 0, 0, W, H);
    expectRect(background->bounds(), 0, 0, W, H);
    // A centre x of 0 with width W leaves only the screenshot's right half under the page, half a
    // width to the left.
    EXPECT_FLOAT_EQ(background->center().x, 0);
    EXPECT_FLOAT_EQ(background->center().y, H / 2);
    // 0.6 is the full dimming of the covered screen; the pan test scales it down from here.
    EXPECT_FLOAT_EQ(mask->alpha(), 0.6f);
    expectRect(shadow->frame(), -5, 0, 5, H);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(ZVScreenTransitionTest, PanReleasedAtOneThirdSnapsBackAndBeyondItPops) {
    // A pan that begins at x = 0 puts the navigation view exactly where the finger is.
    struct Case {
        float releaseX;
        bool pops;
    } cases[] = {{W / 3, false}, {std::nextafter(W / 3, W), true}, {W / 3 + 0.5f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.releaseX);
        auto page = pushPage("详情", true);
        // Waiting 0.4 s lets the 0.3 s slide-in finish before the pan starts.
        ui.advance(0.4);
        panFrom(0, {W / 6, c.releaseX}, false);
        EXPECT_EQ(page->hidesKeyboardCount, 1);
        // Because the pan began at x = 0, the origin equals the finger's x while the touch is
        // down.
        EXPECT_FLOAT_EQ(nav->view()->frame().origin.x, c.releaseX);
        ui.touchUp({c.releaseX, 300});
        // On release, the model frame is set at once to where the slide ends: W for a pop, 0 for a
        // snap-back.
        EXPECT_FLOAT_EQ(nav->view()->frame().origin.x, c.pops ? W : 0);  // where it is heading
        ui.advance(0.35);
        // The origin is back at 0 either way; after a pop, the navigation view shows the screen
        // below.
        expectRect(nav->view()->frame(), 0, 0, W, H);
        EXPECT_EQ(nav->viewControllers().size(), c.pops ? 1u : 2u);
        EXPECT_EQ(page->willPopCount, c.pops ? 1 : 0);
        if (c.pops) {
            // A pop takes the screenshot, mask and shadow out of the window, leaving only the
            // navigation view.
            EXPECT_EQ(page->backgroundImageView()->superview(), nullptr);
            EXPECT_EQ(ui.window().subviews().size(), 1u);
        } else {
            // Snapped back: covered again, the screen still on top.
            EXPECT_FLOAT_EQ(page->backgroundImageView()->center().x, 0);
            EXPECT_EQ(nav->topViewController(), page);
            // The page is removed without animation, so the next case pushes onto the root again.
            nav->originalPopViewControllerAnimated(false);
        }
    }
}

TEST_F(ZVScreenTransitionTest, PanFollowsTheFingerAndNeverPullsLeft) {
    auto page = pushPage("详情", true);
    ui.advance(0.4);
    auto background = page->backgroundImageView();
    auto mask = ui.window().subviews()[1];
    auto shadow = ui.window().subviews()[2];

    // The pan begins at 200 and moves half a width, so its offset is W/2 whatever the start. That
    // gives an origin of W/2, a mask of 0.6 × (1 − 0.5) = 0.3, a screenshot centre of W/4 and a
    // shadow at W/2 − 5.
    panFrom(200, {200 + W / 2}, false);
    EXPECT_FLOAT_EQ(nav->view()->frame().origin.x, W / 2);
    EXPECT_FLOAT_EQ(mask->alpha(), 0.3f);
    EXPECT_FLOAT_EQ(background->center().x, W / 4);
    expectRect(shadow->frame(), W / 2 - 5, 0, 5, H);

    // Left of where it began: the navigation view stays at 0, the dimming grows past 0.6.
    ui.touchMove({100, 300});
    // Moving to 100 is a translation of −100. The origin is clamped at 0, but the mask still
    // follows 0.6 × (1 − t/W), which here gives 0.6 × (1 + 100/W).
    EXPECT_FLOAT_EQ(nav->view()->frame().origin.x, 0);
    EXPECT_NEAR(mask->alpha(), (1 + 100 / W) * 0.6f, 1e-5);
    expectRect(shadow->frame(), -5, 0, 5, H);
    ui.touchUp({100, 300});
    ui.advance(0.35);
    // A release left of where the pan began snaps back, so the stack keeps both screens.
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    expectRect(nav->view()->frame(), 0, 0, W, H);
}

TEST_F(ZVScreenTransitionTest, PushWithoutAnimationRestsScreenshotInMarginGeometry) {
    // Without animation the page is in place at once. The screenshot rests in margin geometry,
    // inset 6 points at the sides and 8 at the top and bottom, with a mask of 0.6 and the shadow
    // at −5.
    auto page = pushPage("设置", false);
    EXPECT_FALSE(nav->view()->hasPresentation());
    expectRect(nav->view()->frame(), 0, 0, W, H);
    auto background = page->backgroundImageView();
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(page->ios7PushStyle());
    expectRect(background->frame(), 6, 8, W - 12, H - 16);
    EXPECT_FLOAT_EQ(ui.window().subviews()[1]->alpha(), 0.6f);
    expectRect(ui.window().subviews()[2]->frame(), -5, 0, 5, H);
    // Waiting 0.4 s checks that no slide starts later.
    ui.advance(0.4);
    expectRect(nav->view()->frame(), 0, 0, W, H);

    // The iOS-7 style pan then moves that smaller screenshot by its centre.
    panFrom(0, {W / 2}, false);
    // At a half-width pan, the centre reaches W/4 as in the full-size case, while the bounds keep
    // the smaller width of W − 12.
    EXPECT_FLOAT_EQ(background->center().x, W / 4);
    EXPECT_FLOAT_EQ(background->center().y, H / 2);
    EXPECT_FLOAT_EQ(background->bounds().size.width, W - 12);
    ui.touchUp({W / 2, 300});
    ui.advance(0.35);
    // W/2 is beyond one third, so the release pops.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(ZVScreenTransitionTest, MarginStyleShrinksTheScreenshotAndGrowsItBackUnderThePan) {
    auto page = pf::make<PageScreen>("相册", Color::white());
    // Turning the iOS-7 style off before the push chooses the margin style for the pan.
    page->setIos7PushStyle(false);
    nav->pushViewController(page, true);
    ui.advance(0.4);
    expectRect(page->backgroundImageView()->frame(), 6, 8, W - 12, H - 16);
    panFrom(0, {W / 2}, false);
    // At half a width the insets halve, 6 to 3 and 8 to 4, so the screenshot grows back toward
    // full size as the finger nears W.
    expectRect(page->backgroundImageView()->frame(), 3, 4, W - 6, H - 8);
    ui.touchUp({W / 2, 300});
    ui.advance(0.35);
}

TEST_F(ZVScreenTransitionTest, BackSlidesOutThenPopsAndASecondBackPopsNothingMore) {
    // Both pushes are unanimated, so the back tap starts the only transition.
    auto second = pushPage("第二屏", false);
    auto third = pushPage("第三屏", false);
    ASSERT_EQ(nav->viewControllers().size(), 3u);

    ASSERT_TRUE(ui.tapText("第二屏"));  // the back button, titled after the screen below
    // The tap starts the slide-out, but the stack stays at three until the slide ends, where the
    // real pop happens.
    EXPECT_TRUE(third->isSlidingOut());
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    // Slide-out: from the covered state to the uncovered one.
    ui.advance(0.05);
    // After 0.05 s the presentation has already moved right of 0.
    EXPECT_GT(nav->view()->presentationFrame().origin.x, 0);

    // More backs while it runs: a tap, a direct pop (a screen's own back button), a pan.
    ui.tapText("第二屏");
    // During the slide-out, a direct pop returns the sliding screen instead of popping another.
    // The tap and the pan add nothing either, so exactly one pop happens: two screens are left,
    // third's count is 1 and second's is 0.
    EXPECT_EQ(nav->popViewControllerAnimated(true), third);
    panFrom(0, {W / 2, W - 10});
    ui.advance(0.5);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->topViewController(), second);
    EXPECT_EQ(third->willPopCount, 1);
    EXPECT_EQ(second->willPopCount, 0);
    expectRect(nav->view()->frame(), 0, 0, W, H);
    EXPECT_FALSE(third->isSlidingOut());
}

TEST_F(ZVScreenTransitionTest, PopsThatDoNotSlide) {
    // Popping with only the root returns null and leaves the stack unchanged.
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    auto page = pushPage("详情", true);
    ui.advance(0.4);
    // An unanimated pop removes the page at once without calling willPopToPrevious, and clears its
    // screenshot views from the window.
    EXPECT_EQ(nav->popViewControllerAnimated(false), page);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(page->willPopCount, 0);
    EXPECT_EQ(ui.window().subviews().size(), 1u);

    // A plain screen goes the platform's way.
    auto plain = pf::make<pf::ViewController>();
    // A plain ViewController's view is placed inside the navigation view, and its animated pop
    // still empties the stack down to the root.
    nav->pushViewController(plain, false);
    EXPECT_EQ(plain->view()->superview(), nav->view());
    EXPECT_EQ(nav->popViewControllerAnimated(true), plain);
    ui.advance(0.5);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(ZVScreenTransitionTest, PopNotificationReachesOnlyTheNamedNavigationController) {
    auto page = pushPage("详情", false);
    auto otherRoot = pf::make<PageScreen>("别处", Color::white());
    auto other = ZVPortraitNavigationController::withRootViewController(otherRoot);
    auto otherPage = pf::make<PageScreen>("别处详情", Color::white());
    other->pushViewController(otherPage, false);

    // The notification's object chooses which controller pops: only `other` loses its top page and
    // counts a pop, while nav keeps both screens.
    pf::NotificationCenter::defaultCenter().post(kZVPopAnimationDidFinishNotification, other);
    EXPECT_EQ(other->viewControllers().size(), 1u);
    EXPECT_EQ(otherPage->willPopCount, 1);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(page->willPopCount, 0);
    // An object that is no navigation controller pops nothing.
    pf::NotificationCenter::defaultCenter().post(kZVPopAnimationDidFinishNotification, pf::Value("no controller"));
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(ZVScreenTransitionTest, PlainNavigationControllerGivesRecognizerButPanDoesNothing) {
    auto root = pf::make<PageScreen>("根", Color::white());
    auto plain = pf::NavigationController::withRootViewController(root);
    // With the interactive pop off, a plain navigation controller still gives the page a
    // recognizer, but no screenshot, and its pan moves nothing, so both screens stay.
    plain->setInteractivePopEnabled(false);
    ui.window().setRootViewController(plain);
    auto page = pf::make<PageScreen>("详情", Color::white());
    plain->pushViewController(page, false);
    ui.layout();
    ASSERT_NE(page->panGR(), nullptr);
    EXPECT_EQ(page->backgroundImageView(), nullptr);
    panFrom(0, {W / 2}, false);
    EXPECT_FLOAT_EQ(plain->view()->frame().origin.x, 0);
    ui.touchUp({W / 2, 300});
    ui.advance(0.5);
    EXPECT_EQ(plain->viewControllers().size(), 2u);
}

TEST_F(ZVScreenTransitionTest, PanBackHonoursItsDelegateForSimultaneousRecognition) {
    for (bool together : {false, true}) {
        SCOPED_TRACE(together);
        auto page = pushPage("网页", false);
        // The screen's own horizontal pan, on its content.
        int innerSteps = 0;
        auto content = pf::make<View>(Rect(0, 100, W, 400));
        page->view()->addSubview(content);
        // The inner pan sits on a content view spanning y 100 to 500, which contains the drag's y
        // of 300.
        auto inner = pf::make<pf::PanGestureRecognizer>(
            pf::Action(content, [&innerSteps](const Ref<pf::GestureRecognizer>&) { ++innerSteps; }));
        content->addGestureRecognizer(inner);
        auto delegate = pf::make<Simultaneous>();
        // Only the second pass gives the pan-back this delegate.
        if (together) page->panGR()->setDelegate(Ref<pf::GestureRecognizerDelegate>(delegate));

        // Alone, the inner pan (nearer the finger) takes the drag; allowed, both follow it.
        panFrom(0, {W / 2}, false);
        EXPECT_GT(innerSteps, 0);
        // Without the delegate, the inner pan alone takes the drag and the origin stays at 0. With
        // it, both recognize and the origin follows to W/2.
        EXPECT_FLOAT_EQ(nav->view()->frame().origin.x, together ? W / 2 : 0);
        ui.touchUp({W / 2, 300});
        ui.advance(0.5);
        // A release at W/2 may have popped the page. Whatever is left above the root is removed so
        // the next pass starts the same way.
        if (nav->viewControllers().size() > 1) nav->originalPopViewControllerAnimated(false);
    }
}

TEST_F(ZVScreenTransitionTest, ModalFlowSlidesUpOverScreenshotAndDown) {
    auto loginScreen = pf::make<PageScreen>("登录", Color(0.9f, 1.0f, 0.9f));
    auto login = ZVPortraitNavigationController::withRootViewController(loginScreen);
    bool presented = false, dismissed = false;
    // The completion has already run when presentViewController returns, before the slide-up
    // finishes.
    ASSERT_TRUE(nav->presentViewController(login, true, [&] { presented = true; }));
    EXPECT_TRUE(presented);
    ASSERT_NE(login->backgroundImageView(), nullptr);
    EXPECT_NE(login->backgroundImageView()->image(), nullptr);
    auto mask = login->maskView();
    // Screenshot, mask, then the modal stack; the presenting stack has left the window.
    ASSERT_EQ(ui.window().subviews().size(), 3u);
    EXPECT_EQ(ui.window().subviews()[0], login->backgroundImageView());
    EXPECT_EQ(ui.window().subviews()[1], mask);
    EXPECT_EQ(ui.window().subviews()[2], login->view());

    // The modal stack starts one full height below the screen.
    expectRect(login->view()->presentationFrame(), 0, H, W, H);
    // Half-way, give or take the display frame that has not been drawn yet.
    ui.advance(0.125);
    // Half of the roughly 0.25 s slide-up; the tolerance of 7% of H covers one undrawn display
    // frame.
    EXPECT_NEAR(login->view()->presentationFrame().origin.y, H / 2, 0.07 * H);
    ui.advance(0.14);
    expectRect(login->view()->frame(), 0, 0, W, H);
    EXPECT_FALSE(login->view()->hasPresentation());
    // At rest, the screenshot is inset 5 points at the sides and 8 at the top and bottom, under a
    // mask of 0.8.
    expectRect(login->backgroundImageView()->frame(), 5, 8, W - 10, H - 16);
    EXPECT_FLOAT_EQ(mask->alpha(), 0.8f);
    // A further second leaves the view in place, which shows the slide-up runs only once.
    ui.advance(1);
    expectRect(login->view()->frame(), 0, 0, W, H);  // slides up once only

    // The screen inside hands its dismissal to its modal stack, which slides down.
    loginScreen->dismissViewController(true, [&] { dismissed = true; });
    // The second dismissal is ignored, so login stays presented and the slide-down starts from 0.
    loginScreen->dismissViewController(true);  // a second one while sliding changes nothing
    EXPECT_EQ(nav->presentedViewController(), login);
    expectRect(login->view()->presentationFrame(), 0, 0, W, H);
    ui.advance(0.125);
    EXPECT_NEAR(login->view()->presentationFrame().origin.y, H / 2, 0.07 * H);
    // Half-way down, the mask has faded from 0.8 to about 0.4.
    EXPECT_NEAR(mask->presentation().alpha, 0.4, 0.06);
    ui.advance(0.13);
    // About 0.255 s after the dismissal, it has finished, its completion has run and only nav's
    // view is left in the window.
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_TRUE(dismissed);
    ASSERT_EQ(ui.window().subviews().size(), 1u);
    EXPECT_EQ(ui.window().subviews()[0], nav->view());
    EXPECT_EQ(home->appearanceState(), pf::ViewController::AppearanceState::Appeared);
}

// The slides stand for the presentation and the dismissal: what waits for the stack to be at rest
// waits for them, and nothing is presented from a stack sliding away (the real dismissal at the
// slide's end would take that screen away in the stack's place and leave the stack on screen).
TEST_F(ZVScreenTransitionTest, SlidesCountAsPresentationAndDismissal) {
    auto write = ZVPortraitNavigationController::withRootViewController(pf::make<PageScreen>("写", Color::white()));
    std::vector<std::string> log;
    ASSERT_TRUE(nav->presentViewController(write, true));
    // The stack counts as being presented for as long as the slide-up runs. The queued block
    // waits: it has not run at 0.1 s but has by 0.3 s.
    EXPECT_TRUE(write->isBeingPresented());
    write->performAfterModalTransition([&] { log.push_back("up"); });
    ui.advance(0.1);
    EXPECT_TRUE(log.empty());
    ui.advance(0.2);
    EXPECT_EQ(log, std::vector<std::string>{"up"});
    EXPECT_FALSE(write->isBeingPresented());

    write->dismissViewController(true);
    ui.advance(0.1);
    EXPECT_TRUE(write->isBeingDismissed());
    auto other = ZVPortraitNavigationController::withRootViewController(pf::make<PageScreen>("另", Color::white()));
    // Presenting from a stack that is sliding away is refused with false.
    EXPECT_FALSE(write->presentViewController(other, false));
    // The block records whether nav still presents anything when it runs; "down" shows it ran
    // after the real dismissal.
    write->performAfterModalTransition([&] { log.push_back(nav->presentedViewController() ? "down early" : "down"); });
    ui.advance(0.2);
    EXPECT_EQ(log, (std::vector<std::string>{"up", "down"}));
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    // The refused stack's view never entered the window, and nav's view is on top again.
    EXPECT_EQ(other->view()->superview(), nullptr);
    EXPECT_EQ(ui.window().subviews().back(), nav->view());
}

TEST_F(ZVScreenTransitionTest, ModalWithoutAnimationOrWithTwoScreensDoesNotSlideUp) {
    auto first = ZVPortraitNavigationController::withRootViewController(pf::make<PageScreen>("甲", Color::white()));
    // An unanimated present takes no screenshot and no mask and puts the frame in place at once.
    ASSERT_TRUE(nav->presentViewController(first, false));
    EXPECT_EQ(first->backgroundImageView(), nullptr);
    EXPECT_EQ(first->maskView(), nullptr);
    expectRect(first->view()->frame(), 0, 0, W, H);
    // Sliding down still shows the screen it leaves for, not an empty window.
    first->dismissViewController(true);
    ASSERT_NE(first->backgroundImageView(), nullptr);
    EXPECT_EQ(ui.window().subviews()[0], first->backgroundImageView());
    ui.advance(0.3);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(first->backgroundImageView()->superview(), nullptr);

    auto second = ZVPortraitNavigationController::withRootViewController(pf::make<PageScreen>("乙", Color::white()));
    second->pushViewController(pf::make<PageScreen>("乙二", Color::white()), false);
    // A stack already two screens deep gets no slide-up even when animated: no screenshot, frame
    // at 0 at once.
    ASSERT_TRUE(nav->presentViewController(second, true));
    EXPECT_EQ(second->backgroundImageView(), nullptr);
    expectRect(second->view()->frame(), 0, 0, W, H);
}

TEST_F(ZVScreenTransitionTest, PresentingOtherControllersHidesScreenshotsUntilBack) {
    auto page = pushPage("详情", false);
    auto picker = pf::make<pf::ViewController>();
    // Presenting a plain controller hides the page's screenshot; dismissing through the page shows
    // it again.
    ASSERT_TRUE(nav->presentViewController(picker, true));
    EXPECT_TRUE(page->backgroundImageView()->isHidden());
    ui.advance(0.5);
    page->dismissViewController(true);  // the screen dismisses what its stack presents
    ui.advance(0.5);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_FALSE(page->backgroundImageView()->isHidden());
}

TEST_F(ZVScreenTransitionTest, StackBuiltOffScreenSlidesItsTopInOnceShown) {
    auto root = pf::make<PageScreen>("写作", Color::white());
    auto compose = ZVPortraitNavigationController::withRootViewController(root);
    auto draft = pf::make<PageScreen>("草稿", Color::white());
    // A push made while the stack is off screen takes its screenshot right away. The slide-in
    // starts only once the stack is shown: four window subviews, origin at W, at rest after 0.35
    // s.
    compose->pushViewController(draft, true);
    ASSERT_NE(draft->previousControllerScreeshot(), nullptr);
    ui.window().setRootViewController(compose);
    ui.layout();
    ASSERT_NE(draft->backgroundImageView(), nullptr);
    EXPECT_EQ(draft->backgroundImageView()->superview(), ui.windowRef());
    EXPECT_EQ(ui.window().subviews().size(), 4u);
    expectRect(compose->view()->presentationFrame(), W, 0, W, H);
    ui.advance(0.35);
    expectRect(compose->view()->frame(), 0, 0, W, H);
    EXPECT_FLOAT_EQ(draft->backgroundImageView()->center().x, 0);
}

TEST_F(ZVScreenTransitionTest, StackPresentedByAPlainScreenLeavesTheWayThePlatformDoes) {
    auto plain = pf::make<pf::ViewController>();
    ui.window().setRootViewController(plain);
    auto loginScreen = pf::make<PageScreen>("登录", Color::white());
    auto login = ZVPortraitNavigationController::withRootViewController(loginScreen);
    // A plain presenter gives no screenshot, so the dismissal puts the plain view back in the
    // window before the slide-down, and it lies under the stack.
    ASSERT_TRUE(plain->presentViewController(login, true));
    ui.advance(0.5);
    EXPECT_EQ(login->backgroundImageView(), nullptr);
    // No screenshot to slide down over: the covered screen comes back under the stack instead.
    loginScreen->dismissViewController(true);
    EXPECT_EQ(plain->view()->superview(), ui.windowRef());
    ui.advance(0.5);
    EXPECT_EQ(plain->presentedViewController(), nullptr);
    EXPECT_EQ(login->view()->superview(), nullptr);
}

TEST_F(ZVScreenTransitionTest, FlipStyleStackFlipsInAndOutInSevenTenths) {
    // true maps to a flip from the right and false to a flip from the left.
    EXPECT_EQ(ZVNavigationController::flipOptions(true), uint32_t(View::TransitionFlipFromRight));
    EXPECT_EQ(ZVNavigationController::flipOptions(false), uint32_t(View::TransitionFlipFromLeft));
    auto about = ZVPortraitNavigationController::withRootViewController(pf::make<PageScreen>("关于", Color::white()));
    about->setModalTransitionStyle(pf::ViewController::ModalTransitionStyle::FlipHorizontal);
    // The flip style ignores the animated flag. The stack counts as presented until between 0.69
    // and 0.71 s, so the flip lasts 0.7 s.
    ASSERT_TRUE(nav->presentViewController(about, false));  // flips whatever the flag says
    EXPECT_TRUE(about->isBeingPresented());
    ui.advance(0.69);
    EXPECT_TRUE(about->isBeingPresented());
    ui.advance(0.02);
    EXPECT_FALSE(about->isBeingPresented());
    EXPECT_EQ(about->view()->superview(), ui.windowRef());

    // The dismissal flips as well: by 0.71 s nothing is presented and nav's view is back in the
    // window.
    about->dismissViewController(true);
    EXPECT_TRUE(about->isBeingDismissed());
    ui.advance(0.71);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(nav->view()->superview(), ui.windowRef());
}

TEST_F(ZVScreenTransitionTest, EveryStackIsLockedToPortrait) {
    using O = ZVPortraitNavigationController::InterfaceOrientation;
    // Autorotation is off and only portrait is supported; each of the other three orientations is
    // refused.
    EXPECT_FALSE(nav->shouldAutorotate());
    EXPECT_EQ(nav->supportedInterfaceOrientations(), uint32_t(pf::ViewController::OrientationPortrait));
    EXPECT_EQ(nav->preferredInterfaceOrientationForPresentation(), O::Portrait);
    EXPECT_TRUE(nav->shouldAutorotateToInterfaceOrientation(O::Portrait));
    for (O o : {O::PortraitUpsideDown, O::LandscapeLeft, O::LandscapeRight})
        EXPECT_FALSE(nav->shouldAutorotateToInterfaceOrientation(o));
}

// Five pictures are written: the push half-way, at rest, a pan held at W/2, the slide-out under
// way, and after the pop. The release at W/2 is past one third, so it pops within 0.35 s.
TEST_F(ZVScreenTransitionTest, RecordsPushHalfwayPanAndPopAsPictures) {
    pushPage("详情", true);
    ui.advance(0.15);
    EXPECT_FALSE(ui.writePNG("zvscreens_1_push_halfway.png").empty());
    ui.advance(0.2);
    EXPECT_FALSE(ui.writePNG("zvscreens_2_pushed.png").empty());
    panFrom(0, {W / 4, W / 2}, false);
    EXPECT_FALSE(ui.writePNG("zvscreens_3_pan_halfway.png").empty());
    ui.touchUp({W / 2, 300});
    ui.advance(0.15);
    EXPECT_FALSE(ui.writePNG("zvscreens_4_sliding_out.png").empty());
    ui.advance(0.2);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_FALSE(ui.writePNG("zvscreens_5_popped.png").empty());
}

}  // namespace
