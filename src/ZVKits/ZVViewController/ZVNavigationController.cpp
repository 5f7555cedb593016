/*
 * Replaces the platform's animated push, pop, present and dismiss with slides the screens draw
 * themselves. Before a ZVViewController is pushed, or a cover-vertical ZVModalNavigationController
 * is presented, it is handed a snapshot of what is on screen, and the platform transition then
 * runs without animation, so the new screen can slide over that picture. An animated pop or
 * dismissal only starts a slide. The real pop or dismissal happens when the matching finish
 * notification, posted with this controller as object, reaches popAnimationDidFinish or
 * dismissAnimationDidFinish. The observers for both are registered through startObserving, from
 * the factory, loadView or a push, and are held in lifetime_.
 */
#include "ZVKits/ZVViewController/ZVNavigationController.h"

#include "ZVKits/ZVViewController/ZVViewController.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/TabBarController.h"

using pf::Ref;
using pf::View;
using pf::ViewController;

ZVNavigationController::ZVNavigationController(const Ref<ViewController>& root) : ZVModalNavigationController(root) {
    // The screens drag themselves back; the platform's edge swipe would pull the same view.
    setInteractivePopEnabled(false);
}

Ref<ZVNavigationController> ZVNavigationController::withRootViewController(const Ref<ViewController>& root) {
    return makeWithRoot<ZVNavigationController>(root);
}

void ZVNavigationController::startObserving() {
    // The flag keeps the two observers from being added twice, since the factory, loadView and
    // pushViewController all call this.
    if (observing_) return;
    observing_ = true;
    auto self = this->self<ZVNavigationController>();
    // Every controller observes these names; each handler drops posts whose object is another
    // controller.
    lifetime_.observe(pf::Action(self, &ZVNavigationController::popAnimationDidFinish),
                      kZVPopAnimationDidFinishNotification);
    lifetime_.observe(pf::Action(self, &ZVNavigationController::dismissAnimationDidFinish),
                      kZVDismissAnimationDidFinishNotification);
}

void ZVNavigationController::loadView() {
    // Observing starts before the view loads, so a stack made with the plain constructor still
    // hears its screens' slides.
    startObserving();
    ZVModalNavigationController::loadView();
}

void ZVNavigationController::setScreenshotsHidden(bool hidden) {
    // Only ZVViewController screens that already have a screenshot view are touched; other
    // controllers lay nothing beside the navigation view.
    for (auto& c : viewControllers())
        if (auto screen = pf::cast<ZVViewController>(c); screen && screen->backgroundImageView())
            screen->backgroundImageView()->setHidden(hidden);
}

void ZVNavigationController::viewDidAppear(bool animated) {
    ZVModalNavigationController::viewDidAppear(animated);
    // Screenshots hidden for a presentation or a platform dismissal come back once this stack is
    // on screen again.
    setScreenshotsHidden(false);
}

// ---- Push and pop -----------------------------------------------------------------------------

void ZVNavigationController::pushViewController(const Ref<ViewController>& controller, bool animated) {
    // A push can come before the view loads, so observing starts here too.
    startObserving();
    if (auto screen = pf::cast<ZVViewController>(controller)) {
        // Taken before the push, so it shows the screen being covered.
        screen->setPreviousControllerScreeshot(currentScreenshot());
        // The slide-in runs in the screen's own viewDidAppear only when this flag is set, so the
        // platform push is always unanimated; without the flag the screen appears at rest over its
        // screenshot.
        if (animated) screen->enableNavigationAnimation();
        pf::NavigationController::pushViewController(controller, false);
        return;
    }
    // Any other controller gets the platform push with the caller's animation flag and no
    // screenshot.
    pf::NavigationController::pushViewController(controller, animated);
}

Ref<ViewController> ZVNavigationController::popViewControllerAnimated(bool animated) {
    // With only the root left there is nothing to pop, and nullptr is answered without calling the
    // platform.
    if (viewControllers().size() < 2) return nullptr;
    if (animated) {
        if (auto top = pf::cast<ZVViewController>(topViewController())) {
            // The screen stays on the stack during its slide-out; popAnimationDidFinish removes it
            // later.
            top->doPopAnimation();
            return top;
        }
    }
    return pf::NavigationController::popViewControllerAnimated(animated);
}

void ZVNavigationController::originalPushViewController(const Ref<ViewController>& controller, bool animated) {
    pf::NavigationController::pushViewController(controller, animated);
}

Ref<ViewController> ZVNavigationController::originalPopViewControllerAnimated(bool animated) {
    return pf::NavigationController::popViewControllerAnimated(animated);
}

void ZVNavigationController::popAnimationDidFinish(const Ref<pf::Notification>& notification) {
    // slideOut posts with the navigation controller as object, so a post for another stack is
    // ignored here.
    if (!notification || notification->object().asObject().get() != this) return;
    if (auto top = pf::cast<ZVViewController>(topViewController())) {
        top->willPopToPrevious();
        top->lifetime().clear();
    }
    // Unanimated, because the slide has already shown the screen leaving and slideOut put the
    // navigation view back at x = 0.
    pf::NavigationController::popViewControllerAnimated(false);
}

// ---- Presenting and dismissing ----------------------------------------------------------------

bool ZVNavigationController::presentViewController(const Ref<ViewController>& controller, bool animated,
                                                   std::function<void()> completion) {
    auto modal = pf::cast<ZVModalNavigationController>(controller);
    // Only a cover-vertical modal stack slides itself: it gets the snapshot, and the platform
    // presents it without animation.
    if (modal && modal->modalTransitionStyle() == ModalTransitionStyle::CoverVertical) {
        modal->setPreviousControllerScreeshot(currentScreenshot());
        if (animated) modal->enablePresentAnimation();
        return ViewController::presentViewController(controller, false, std::move(completion));
    }
    // No screenshot may show through the platform's own transition.
    setScreenshotsHidden(true);
    // A flip-style ZVNavigationController is always presented animated, whatever the caller
    // passed.
    if (controller && controller->modalTransitionStyle() == ModalTransitionStyle::FlipHorizontal &&
        pf::cast<ZVNavigationController>(controller))
        return ViewController::presentViewController(controller, true, std::move(completion));
    return ViewController::presentViewController(controller, animated, std::move(completion));
}

bool ZVNavigationController::presentModalViewController(const Ref<ViewController>& controller, bool animated) {
    return presentViewController(controller, animated, {});
}

void ZVNavigationController::dismissViewController(bool animated, std::function<void()> completion) {
    if (modalTransitionStyle() == ModalTransitionStyle::CoverVertical && animated) {
        // Only a presented stack slides itself down, and only over the screenshot of what it
        // covered; what it presents itself, or a stack presented by a plain screen, goes the
        // platform's way.
        if (!presentedViewController() && presentingViewController() && previousControllerScreeshot()) {
            // While a slide-down is already running, the first completion is kept.
            if (!isDismissing()) dismissCompletion_ = std::move(completion);
            // The real dismissal waits for the dismiss-finished notification handled in
            // dismissAnimationDidFinish.
            doDismissAnimation();
            return;
        }
    }
    // Every other case dismisses the platform's way, with screenshots hidden so none show through
    // its animation.
    setScreenshotsHidden(true);
    ViewController::dismissViewController(animated, std::move(completion));
}

void ZVNavigationController::dismissAnimationDidFinish(const Ref<pf::Notification>& notification) {
    if (!notification || notification->object().asObject().get() != this) return;
    // The completion is moved out and the member cleared first, so a later slide-down starts with
    // none left over.
    auto completion = std::move(dismissCompletion_);
    dismissCompletion_ = nullptr;
    ViewController::dismissViewController(false, std::move(completion));
    removeSlideViews();
}

// ---- Screenshot -------------------------------------------------------------------------------

Ref<pf::Image> ZVNavigationController::currentScreenshot() {
    Ref<View> v;
    // Inside a tab bar controller the whole tab view is captured, so the tab bar is in the picture
    // too.
    if (auto tab = tabBarController()) v = tab->view();
    if (!v) v = view();
    return v->snapshot(0);
}

// ---- Flip -------------------------------------------------------------------------------------

uint32_t ZVNavigationController::flipOptions(bool presenting) {
    return presenting ? View::TransitionFlipFromRight : View::TransitionFlipFromLeft;
}

void ZVNavigationController::animateModalTransition(const Ref<View>& presentedView, const Ref<View>& presentingView,
                                                    bool presenting, std::function<void()> completion) {
    if (modalTransitionStyle() != ModalTransitionStyle::FlipHorizontal) {
        ZVModalNavigationController::animateModalTransition(presentedView, presentingView, presenting,
                                                            std::move(completion));
        return;
    }
    // Presenting flips from the presenting view to the presented one; dismissing flips the other
    // way round.
    const Ref<View>& from = presenting ? presentingView : presentedView;
    const Ref<View>& to = presenting ? presentedView : presentingView;
    // Both views are put into the container of whichever has a superview, trying from first, so
    // the transition has a common parent. If neither has one, both are left where they are.
    auto container = (from && from->superview()) ? from->superview() : to ? to->superview() : nullptr;
    if (container) {
        container->addSubview(from);
        container->addSubview(to);
    }
    // The transition's finished flag is ignored; the completion runs either way.
    View::transition(from, to, kFlipDuration, flipOptions(presenting), [completion = std::move(completion)](bool) {
        if (completion) completion();
    });
}
