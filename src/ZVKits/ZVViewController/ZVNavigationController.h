// The navigation controller of the system's screens. It hands every pushed ZVViewController a
// screenshot of the screen being covered and lets the screen slide itself in and out; a
// screen's "PopAnimationDidFinish" becomes the real pop. Presenting a ZVModalNavigationController
// hands it a screenshot so that it slides up by itself; a flip-style ZVNavigationController
// flips in 0.7 s. Made with withRootViewController (its subclass ZVPortraitNavigationController
// is what the system creates).
//
//   auto nav = ZVPortraitNavigationController::withRootViewController(home);
//   nav->pushViewController(detail, true);        // detail slides itself in over a screenshot
//   nav->presentViewController(loginNav, true);   // loginNav slides up over a screenshot
#pragma once

#include <functional>

#include "ZVKits/ZVViewController/ZVModalNavigationController.h"
#include "pf/runtime/Lifetime.h"
#include "pf/runtime/Notification.h"

class ZVViewController;

class ZVNavigationController : public ZVModalNavigationController {
public:
    static constexpr float kFlipDuration = 0.7f;

    explicit ZVNavigationController(const pf::Ref<pf::ViewController>& root = nullptr);
    // The root joins the stack at once and the controller starts listening for the slide-outs
    // and slide-downs of its screens.
    static pf::Ref<ZVNavigationController> withRootViewController(const pf::Ref<pf::ViewController>& root);

    void viewDidAppear(bool animated) override;
    void loadView() override;
    void pushViewController(const pf::Ref<pf::ViewController>& controller, bool animated) override;
    // An animated pop of a ZVViewController starts its slide-out and answers that screen; it
    // stays on the stack until the slide-out has finished.
    pf::Ref<pf::ViewController> popViewControllerAnimated(bool animated) override;
    // The platform's push and pop, without screenshots.
    void originalPushViewController(const pf::Ref<pf::ViewController>& controller, bool animated);
    pf::Ref<pf::ViewController> originalPopViewControllerAnimated(bool animated);

    // Hides the platform's presentation for callers that hold a ZVNavigationController.
    bool presentViewController(const pf::Ref<pf::ViewController>& controller, bool animated,
                               std::function<void()> completion = {});
    bool presentModalViewController(const pf::Ref<pf::ViewController>& controller, bool animated);
    void dismissViewController(bool animated, std::function<void()> completion = {}) override;

    // What the controller (or the tab bar controller it is in) shows now.
    pf::Ref<pf::Image> currentScreenshot();

    void popAnimationDidFinish(const pf::Ref<pf::Notification>& notification);
    void dismissAnimationDidFinish(const pf::Ref<pf::Notification>& notification);

    // The flip's direction: from the left for a dismissal, from the right for a presentation.
    static uint32_t flipOptions(bool presenting);

protected:
    // A flip-style controller flips itself in and out; other styles animate as the platform does.
    void animateModalTransition(const pf::Ref<pf::View>& presentedView, const pf::Ref<pf::View>& presentingView,
                                bool presenting, std::function<void()> completion) override;

    template <class T>
    static pf::Ref<T> makeWithRoot(const pf::Ref<pf::ViewController>& root) {
        auto nav = pf::make<T>(root);
        nav->startObserving();
        nav->viewControllers();  // the root joins now
        return nav;
    }

private:
    void startObserving();
    void setScreenshotsHidden(bool hidden);

    bool observing_ = false;
    pf::Lifetime lifetime_;  // the animation observers
};
