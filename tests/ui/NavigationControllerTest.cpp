// Navigation and tab bar controllers: appearance order for push, pop, pop to root and whole-stack
// changes, the bar's title and buttons, the back button, hooks for custom animations, and the
// tab bar hiding under pushed screens.
#include <gtest/gtest.h>

#include "support/ui/UiDriver.h"
#include "pf/ui/Application.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "pf/ui/TabBarController.h"
#include "pf/ui/Window.h"

namespace {

using Log = std::vector<std::string>;

// Logs each lifecycle call as name:event, with a trailing plus when the call says it is animated,
// so tests compare whole call orders as string lists.
class Probe : public pf::ViewController {
public:
    // The title is the name, which the bar, back button and delegate checks read back.
    Probe(std::string name, Log* log) : name_(std::move(name)), log_(log) { setTitle(name_); }
    void viewDidLoad() override { log_->push_back(name_ + ":load"); }
    void viewWillAppear(bool a) override { log_->push_back(name_ + ":willAppear" + (a ? "+" : "")); }
    void viewDidAppear(bool a) override { log_->push_back(name_ + ":didAppear" + (a ? "+" : "")); }
    void viewWillDisappear(bool a) override { log_->push_back(name_ + ":willDisappear" + (a ? "+" : "")); }
    void viewDidDisappear(bool a) override { log_->push_back(name_ + ":didDisappear" + (a ? "+" : "")); }

private:
    std::string name_;
    // Not owned by the probe.
    Log* log_;
};

class NavigationTest : public ::testing::Test {
protected:
    // The root loads and appears during setup; clearing the log afterwards leaves each test only
    // its own events.
    void SetUp() override {
        root = pf::make<Probe>("root", &log);
        nav = pf::NavigationController::withRootViewController(root);
        ui.window().setRootViewController(nav);
        ui.layout();
        log.clear();
    }
    pf::Ref<Probe> probe(const std::string& name) { return pf::make<Probe>(name, &log); }

    pftest::UiDriver ui;
    Log log;
    pf::Ref<Probe> root;
    pf::Ref<pf::NavigationController> nav;
};

TEST_F(NavigationTest, PushAndPopInThePhonesOrder) {
    auto a = probe("a");
    // Unanimated push: the new screen loads first, then both will calls come before both did
    // calls, outgoing before incoming, with no plus marks.
    nav->pushViewController(a, false);
    EXPECT_EQ(log, (Log{"a:load", "root:willDisappear", "a:willAppear", "root:didDisappear", "a:didAppear"}));
    EXPECT_EQ(a->navigationController(), nav);
    EXPECT_EQ(a->parentViewController(), nav);
    EXPECT_EQ(nav->topViewController(), a);

    log.clear();
    // Animated: only the will calls happen now; the did calls wait until kTransitionDuration has
    // passed, and the new top's view then fills the content frame.
    nav->pushViewController(probe("b"), true);
    EXPECT_TRUE(nav->isTransitioning());
    EXPECT_EQ(log, (Log{"b:load", "a:willDisappear+", "b:willAppear+"}));
    ui.advance(pf::NavigationController::kTransitionDuration);
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_EQ(log, (Log{"b:load", "a:willDisappear+", "b:willAppear+", "a:didDisappear+", "b:didAppear+"}));
    EXPECT_EQ(nav->topViewController()->view()->frame(), nav->contentFrame());

    log.clear();
    // Pop returns the removed controller, which is detached and out of the window once the slide
    // has ended.
    auto popped = nav->popViewControllerAnimated(true);
    ASSERT_TRUE(popped);
    EXPECT_EQ(popped->title(), "b");
    EXPECT_EQ(log, (Log{"b:willDisappear+", "a:willAppear+"}));
    ui.advance(0.4);
    EXPECT_EQ(log, (Log{"b:willDisappear+", "a:willAppear+", "b:didDisappear+", "a:didAppear+"}));
    EXPECT_EQ(popped->parentViewController(), nullptr);
    EXPECT_FALSE(popped->isViewInWindow());
    // An unanimated pop completes at once and returns the new former top, here a.
    EXPECT_EQ(nav->popViewControllerAnimated(false)->title(), "a");
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);  // the root stays
}

TEST_F(NavigationTest, PopToRootTellsOnlyTheTopAndTheRoot) {
    auto a = probe("a"), b = probe("b"), c = probe("c");
    nav->pushViewController(a, false);
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    log.clear();
    // The result holds the three removed controllers with c last; a and b were never visible and
    // get no callbacks.
    auto removed = nav->popToRootViewControllerAnimated(true);
    ASSERT_EQ(removed.size(), 3u);
    EXPECT_EQ(removed.back(), c);
    ui.advance(0.5);
    EXPECT_EQ(log, (Log{"c:willDisappear+", "root:willAppear+", "c:didDisappear+", "root:didAppear+"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // Every removed controller, shown or not, is detached from the navigation controller.
    for (auto& r : removed) EXPECT_EQ(r->parentViewController(), nullptr);
}

TEST_F(NavigationTest, PushDuringAnAnimationFinishesTheFirst) {
    auto a = probe("a"), b = probe("b");
    nav->pushViewController(a, true);
    // Pushing while a's slide runs first completes it, so a's full sequence is logged before b's,
    // and both end on the stack above the root.
    nav->pushViewController(b, true);
    ui.advance(0.5);
    EXPECT_EQ(log, (Log{"a:load", "root:willDisappear+", "a:willAppear+", "root:didDisappear+", "a:didAppear+",
                        "b:load", "a:willDisappear+", "b:willAppear+", "a:didDisappear+", "b:didAppear+"}));
    EXPECT_EQ(nav->viewControllers().size(), 3u);
}

TEST_F(NavigationTest, SetViewControllersAndDelegate) {
    struct Delegate : pf::NavigationControllerDelegate {
        Log* log;
        void navigationControllerWillShow(pf::NavigationController&, pf::ViewController& vc, bool) override {
            log->push_back("will:" + vc.title());
        }
        void navigationControllerDidShow(pf::NavigationController&, pf::ViewController& vc, bool) override {
            log->push_back("did:" + vc.title());
        }
    };
    auto d = pf::make<Delegate>();
    d->log = &log;
    // The delegate hears of the new top before it loads and after its did-appear call.
    nav->setDelegate(d);
    auto x = probe("x"), y = probe("y");
    // Replacing the whole stack without animation drops the root and parents both new controllers,
    // but runs the lifecycle only for the new top, y.
    nav->setViewControllers({x, y}, false);
    EXPECT_EQ(log, (Log{"will:y", "y:load", "root:willDisappear", "y:willAppear", "root:didDisappear", "y:didAppear",
                        "did:y"}));
    EXPECT_EQ(root->parentViewController(), nullptr);
    EXPECT_EQ(x->parentViewController(), nav);
    EXPECT_FALSE(x->isViewLoaded());  // never shown, never loaded
    // The back button names the controller below the top, x here, although x was never shown.
    EXPECT_EQ(nav->navigationBar()->backButtonTitle(), "x");
}

TEST_F(NavigationTest, BarShowsTopTitleAndCustomButtons) {
    auto a = probe("Detail");
    int tapped = 0;
    auto custom = pf::Button::buttonWithType(pf::Button::Type::Custom);
    custom->setFrame({0, 0, 40, 30});
    custom->addTarget(pf::Action::withoutTarget([&] { ++tapped; }), pf::Control::TouchUpInside);
    int done = 0;
    auto doneItem = pf::BarButtonItem::withSystemItem(pf::BarButtonItem::SystemItem::Done,
                                                      pf::Action::withoutTarget([&] { ++done; }));
    // A fixed space of -6 placed before the custom view moves it outward; 320 is the window width.
    a->navigationItem()->setRightBarButtonItems(
        {pf::BarButtonItem::fixedSpace(-6), pf::BarButtonItem::withCustomView(custom)});
    nav->pushViewController(a, false);
    ui.layout();
    auto bar = nav->navigationBar();
    EXPECT_EQ(bar->titleLabel()->text(), "Detail");
    ASSERT_TRUE(bar->backButton());
    // With no back item of its own on root, the back button takes the title of the controller
    // below the top.
    EXPECT_EQ(bar->backButton()->currentTitle(), "root");
    // The negative space pulls the custom button 6 points nearer the edge than the margin.
    EXPECT_FLOAT_EQ(custom->frame().maxX(), 320 - pf::NavigationBar::kEdgeMargin + 6);
    // The custom view is a live button inside the bar, so a tap reaches its action.
    EXPECT_TRUE(ui.tap(custom));
    EXPECT_EQ(tapped, 1);
    EXPECT_FALSE(ui.writePNG("navigation-bar-buttons.png").empty());

    // Left items replace the back button; the item's action gets the taps.
    a->navigationItem()->setLeftBarButtonItem(doneItem);
    ui.layout();
    EXPECT_FALSE(bar->backButton());
    // viewForItem finds the view the bar built for the Done item; its text is the system item's
    // title, and tapping it runs the item's action.
    auto doneView = bar->viewForItem(doneItem.get());
    ASSERT_TRUE(doneView);
    EXPECT_EQ(pftest::UiDriver::textOf(*doneView), "完成");
    EXPECT_TRUE(ui.tap(doneView));
    EXPECT_EQ(done, 1);

    // A title view replaces the title; the title follows the item.
    auto titleView = pf::make<pf::View>(pf::Rect(0, 0, 100, 30));
    a->navigationItem()->setTitleView(titleView);
    ui.layout();
    EXPECT_TRUE(bar->titleLabel()->isHidden());
    // A 100-wide title view is centred on the bar: its midX is 320 / 2 = 160.
    EXPECT_FLOAT_EQ(titleView->frame().midX(), 160);
    // The hidden label still follows the top controller's title while the title view is shown.
    a->setTitle("Renamed");
    EXPECT_EQ(bar->titleLabel()->text(), "Renamed");
}

TEST_F(NavigationTest, BackButtonPopsAndCanBeHidden) {
    auto a = probe("a");
    // The back item is set on the controller below, root, and appears when a is on top, its title
    // replacing root's.
    root->navigationItem()->setBackBarButtonItem(
        pf::BarButtonItem::withTitle("返回", pf::BarButtonItem::Style::Plain, {}));
    nav->pushViewController(a, false);
    ui.layout();
    auto back = nav->navigationBar()->backButton();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->currentTitle(), "返回");
    // The pop started by the tap is checked only after advancing 0.5 seconds.
    EXPECT_TRUE(ui.tap(back));
    ui.advance(0.5);
    EXPECT_EQ(nav->topViewController(), root);

    auto b = probe("b");
    // Hiding is per item: b's flag removes the back button as soon as b is on top.
    b->navigationItem()->setHidesBackButton(true);
    nav->pushViewController(b, false);
    EXPECT_FALSE(nav->navigationBar()->backButton());
}

TEST_F(NavigationTest, BarHidesWithAnimationAndContentTakesTheSpace) {
    // 64 is the status bar's 20 plus the bar's 44, the same figures the status bar test shows; 568
    // is the window height.
    EXPECT_EQ(nav->contentFrame(), pf::Rect(0, 64, 320, 568 - 64));
    nav->setNavigationBarHidden(true, true);
    // Animated hiding keeps the bar visible while it slides; only after kBarHideDuration plus a
    // margin is it hidden, with the root's view taking the whole window.
    EXPECT_FALSE(nav->navigationBar()->isHidden());  // still sliding away
    ui.advance(pf::NavigationController::kBarHideDuration + 0.05);
    EXPECT_TRUE(nav->navigationBar()->isHidden());
    EXPECT_EQ(root->view()->frame(), ui.window().bounds());
    // Showing without animation restores the bar and the content frame at once.
    nav->setNavigationBarHidden(false, false);
    EXPECT_FALSE(nav->navigationBar()->isHidden());
    EXPECT_EQ(root->view()->frame(), pf::Rect(0, 64, 320, 568 - 64));
}

TEST_F(NavigationTest, BarFollowsTheStatusBar) {
    // The status bar flag lives on the shared application, so the test turns it back on before
    // ending; the bar moves between y 0 and 20 and the content follows it.
    pf::Application::sharedApplication().setStatusBarHidden(true);
    ui.layout();
    EXPECT_EQ(nav->navigationBar()->frame(), pf::Rect(0, 0, 320, 44));
    EXPECT_EQ(root->view()->frame(), pf::Rect(0, 44, 320, 568 - 44));
    pf::Application::sharedApplication().setStatusBarHidden(false);
    ui.layout();
    EXPECT_EQ(nav->navigationBar()->frame(), pf::Rect(0, 20, 320, 44));
}

TEST_F(NavigationTest, BarAppearance) {
    auto bar = nav->navigationBar();
    auto image = pf::Image::filled({320, 64}, 2, 10, 20, 30);
    bar->setBackgroundImage(image, pf::NavigationBar::BarMetrics::Default);
    bar->setShadowImage(pf::Image::filled({1, 1}, 2, 0, 0, 0, 0));
    bar->setBarStyle(pf::NavigationBar::BarStyle::Black);
    bar->setTintColor(pf::Color::white());
    EXPECT_EQ(bar->backgroundImageForBarMetrics(pf::NavigationBar::BarMetrics::Default), image);
    // Only the Default metrics were given an image, so the landscape lookup finds none.
    EXPECT_EQ(bar->backgroundImageForBarMetrics(pf::NavigationBar::BarMetrics::LandscapePhone), nullptr);
    // After the tint is set to white, the title colour reads white.
    EXPECT_EQ(bar->titleColor(), pf::Color::white());
    auto shot = ui.renderScreen();
    // The background image reaches up under the status bar.
    auto px = shot->pixelAt(300 * 2, 30 * 2);
    EXPECT_EQ(px.r, 10);
    EXPECT_EQ(px.b, 30);
}

// A controller that slides its own pictures: the default animation never runs, and the pop is
// completed by itself without animation.
class OwnAnimation : public pf::NavigationController {
public:
    using pf::NavigationController::NavigationController;
    // Counts the push animations the base class hands to this hook.
    int pushes = 0;
    // Holds the completion animatePush receives; the push stays in transition until the test calls
    // it.
    std::function<void()> pendingPush;
    void animatePush(const pf::Ref<pf::ViewController>&, const pf::Ref<pf::ViewController>&,
                     std::function<void()> completion) override {
        ++pushes;
        pendingPush = std::move(completion);
    }
    // Animated pops set slidOut and then finish through the base class without animation, so the
    // log shows no plus marks.
    pf::Ref<pf::ViewController> popViewControllerAnimated(bool animated) override {
        if (!animated) return pf::NavigationController::popViewControllerAnimated(false);
        slidOut = true;  // its own slide would run here
        return pf::NavigationController::popViewControllerAnimated(false);
    }
    bool slidOut = false;
};

TEST(NavigationHooks, SubclassReplacesPushAndPopAnimations) {
    pftest::UiDriver ui;
    Log log;
    auto root = pf::make<Probe>("root", &log);
    auto nav = pf::make<OwnAnimation>(root);
    ui.window().setRootViewController(nav);
    log.clear();
    nav->pushViewController(pf::make<Probe>("a", &log), true);
    EXPECT_EQ(nav->pushes, 1);
    // Two seconds of clock time do not end the push; only calling pendingPush does, which then
    // delivers a's animated did-appear.
    ui.advance(2);
    EXPECT_TRUE(nav->isTransitioning());  // only the subclass's completion ends it
    nav->pendingPush();
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_EQ(log.back(), "a:didAppear+");
    log.clear();
    nav->popViewControllerAnimated(true);
    EXPECT_TRUE(nav->slidOut);
    EXPECT_EQ(log, (Log{"a:willDisappear", "root:willAppear", "a:didDisappear", "root:didAppear"}));
}

TEST_F(NavigationTest, EdgeSwipeGoesBackOrPutsTheScreenBack) {
    auto a = probe("a");
    nav->pushViewController(a, false);
    log.clear();
    // A short swipe: the screen goes back to its place.
    ui.drag({5, 300}, {100, 300});
    // A 95-point drag from the edge is short: both screens get will calls, then the reversed will
    // calls, then did calls for staying as they were, and a keeps its frame.
    EXPECT_EQ(nav->topViewController(), a);
    EXPECT_EQ(log, (Log{"a:willDisappear+", "root:willAppear+", "a:willAppear+", "root:willDisappear+", "a:didAppear+",
                        "root:didDisappear+"}));
    EXPECT_EQ(a->view()->frame(), nav->contentFrame());
    log.clear();
    // A 245-point drag completes the pop with the usual animated order.
    ui.drag({5, 300}, {250, 300});
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_EQ(log, (Log{"a:willDisappear+", "root:willAppear+", "a:didDisappear+", "root:didAppear+"}));
    EXPECT_TRUE(root->isViewInWindow());
    EXPECT_FALSE(a->isViewInWindow());

    // At the root, or starting away from the edge, nothing moves.
    log.clear();
    ui.drag({5, 300}, {250, 300});
    EXPECT_TRUE(log.empty());
    nav->pushViewController(a, false);
    log.clear();
    ui.drag({100, 300}, {300, 300});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(nav->topViewController(), a);
    ASSERT_TRUE(nav->interactivePopGestureRecognizer());
    // A screen with its own left button goes back its own way.
    a->navigationItem()->setLeftBarButtonItem(
        pf::BarButtonItem::withTitle("关闭", pf::BarButtonItem::Style::Plain, {}));
    ui.drag({5, 300}, {250, 300});
    EXPECT_EQ(nav->topViewController(), a);
    a->navigationItem()->setLeftBarButtonItem(nullptr);
    // Turning off the interactive pop stops the same swipe that worked before.
    nav->setInteractivePopEnabled(false);
    ui.drag({5, 300}, {250, 300});
    EXPECT_EQ(nav->topViewController(), a);
}

// ---- Tab bar controller ---------------------------------------------------------------------------

TEST(TabBarController, HidesItsBarUnderAPushedScreenThatAsks) {
    pftest::UiDriver ui;
    Log log;
    auto home = pf::make<Probe>("home", &log);
    auto nav = pf::NavigationController::withRootViewController(home);
    auto other = pf::make<Probe>("other", &log);
    auto tabs = pf::make<pf::TabBarController>();
    tabs->setViewControllers({nav, other});
    ui.window().setRootViewController(tabs);
    ui.layout();
    EXPECT_EQ(nav->tabBarController(), tabs);
    EXPECT_EQ(home->tabBarController(), tabs);
    EXPECT_FALSE(tabs->isTabBarHidden());
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    // Inside the tabs, the nav's view stops above the tab bar: its height is 568 - kHeight.
    EXPECT_EQ(nav->view()->frame(), pf::Rect(0, 0, 320, 568 - pf::TabBar::kHeight));

    auto detail = pf::make<Probe>("detail", &log);
    // Only this controller asks; after its animated push the bar hides and the nav view takes the
    // whole window.
    detail->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(detail, true);
    ui.advance(0.5);
    EXPECT_TRUE(tabs->isTabBarHidden());
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    EXPECT_EQ(nav->view()->frame(), ui.window().bounds());
    // Screens pushed above it keep the bar hidden.
    nav->pushViewController(pf::make<Probe>("more", &log), false);
    EXPECT_TRUE(tabs->isTabBarHidden());
    // Popping back to the root, which did not ask, shows the bar again.
    nav->popToRootViewControllerAnimated(false);
    EXPECT_FALSE(tabs->isTabBarHidden());
    EXPECT_FALSE(tabs->tabBar()->isHidden());
}

TEST(TabBarController, TappingATabAsksTheDelegateAndSwitchesScreens) {
    struct Delegate : pf::TabBarControllerDelegate {
        bool allow = true;
        Log* log;
        // Returns allow, so the test can first refuse the tap and then permit it.
        bool tabBarControllerShouldSelect(pf::TabBarController&, pf::ViewController& vc) override {
            log->push_back("should:" + vc.title());
            return allow;
        }
        void tabBarControllerDidSelect(pf::TabBarController&, pf::ViewController& vc) override {
            log->push_back("did:" + vc.title());
        }
    };
    pftest::UiDriver ui;
    Log log;
    auto one = pf::make<Probe>("one", &log), two = pf::make<Probe>("two", &log);
    two->tabBarItem()->setBadgeValue("3");
    auto tabs = pf::make<pf::TabBarController>();
    auto d = pf::make<Delegate>();
    d->log = &log;
    tabs->setDelegate(d);
    tabs->setViewControllers({one, two});
    ui.window().setRootViewController(tabs);
    ui.layout();
    // A badge view exists only at the tab whose item was given a badge value.
    ASSERT_TRUE(tabs->tabBar()->badgeAtIndex(1));
    EXPECT_EQ(tabs->tabBar()->badgeAtIndex(1)->text(), "3");
    EXPECT_FALSE(tabs->tabBar()->badgeAtIndex(0));
    log.clear();
    d->allow = false;
    // Refused: only the query is logged and the first tab stays selected.
    ui.tap(tabs->tabBar()->buttonAtIndex(1));
    EXPECT_EQ(log, (Log{"should:two"}));
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    log.clear();
    d->allow = true;
    // Allowed: the second tab's screen loads, the appearance calls run without animation, and the
    // delegate hears of the switch last.
    ui.tap(tabs->tabBar()->buttonAtIndex(1));
    EXPECT_EQ(log, (Log{"should:two", "two:load", "one:willDisappear", "two:willAppear", "one:didDisappear",
                        "two:didAppear", "did:two"}));
    EXPECT_EQ(tabs->selectedViewController(), two);
    EXPECT_EQ(tabs->tabBar()->selectedItem(), two->tabBarItem());
}

}  // namespace

namespace {

TEST(NavigationPicture, BarsAroundTheContent) {
    pftest::UiDriver ui;
    Log log;
    auto home = pf::make<Probe>("首页", &log);
    home->view()->setBackgroundColor(pf::Color::rgb(230, 240, 255));
    home->navigationItem()->setRightBarButtonItem(
        pf::BarButtonItem::withTitle("发帖", pf::BarButtonItem::Style::Done, {}));
    auto nav = pf::NavigationController::withRootViewController(home);
    nav->tabBarItem()->setBadgeValue("5");
    // The navigation controller's tab item takes its title from its root controller.
    EXPECT_EQ(nav->tabBarItem()->title(), "首页");
    auto me = pf::make<Probe>("我", &log);
    nav->tabBarItem()->setImage(pf::Image::filled({25, 25}, 2, 120, 120, 120));
    me->tabBarItem()->setImage(pf::Image::filled({25, 25}, 2, 120, 120, 120));
    auto tabs = pf::make<pf::TabBarController>();
    tabs->setViewControllers({nav, me});
    ui.window().setRootViewController(tabs);
    auto detail = pf::make<Probe>("详情", &log);
    nav->pushViewController(detail, false);
    // The animated pop is photographed 0.1 seconds in, then run to its end before the final
    // picture.
    nav->popViewControllerAnimated(true);
    ui.advance(0.1);  // mid-slide
    EXPECT_FALSE(ui.writePNG("navigation-mid-pop.png").empty());
    ui.advance(0.5);
    auto path = ui.writePNG("navigation-tabs.png");
    EXPECT_FALSE(path.empty());
    auto shot = ui.renderScreen();
    // The content colour shows between the bars, the bar's grey above it.
    auto content = shot->pixelAt(160 * 2, 300 * 2);
    // Point (160, 300) lies between the bars and shows the content colour; point (100, 50) lies in
    // the navigation bar.
    EXPECT_EQ(content.r, 230);
    EXPECT_EQ(content.b, 255);
    auto bar = shot->pixelAt(100 * 2, 50 * 2);
    EXPECT_EQ(bar.r, 247);
}

}  // namespace
