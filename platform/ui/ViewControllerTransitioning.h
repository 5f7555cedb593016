// Custom modal transitions. A presented controller's transitioning delegate may hand over an
// animator for its presentation and for its dismissal; the animator gets a context with the
// container view (the window) and both controllers, moves the views as it likes, and calls
// completeTransition when done. The appearance calls stay those of any modal transition.
//
//   class FlipNavigation : public pf::NavigationController, public pf::ViewControllerTransitioningDelegate,
//                          public pf::ViewControllerAnimatedTransitioning { ... };
//   nav->setTransitioningDelegate(nav);   // weak
#pragma once

#include "pf/foundation/Object.h"

namespace pf {

class View;
class ViewController;

class ViewControllerContextTransitioning {
public:
    enum class Key { From, To };
    virtual ~ViewControllerContextTransitioning() = default;
    // The view the transition happens in: the presenting screen's window.
    virtual Ref<View> containerView() const = 0;
    // From: the presenting controller when presenting, the presented one when dismissing.
    virtual Ref<ViewController> viewControllerForKey(Key key) const = 0;
    virtual bool isAnimated() const = 0;
    // Ends the transition; the appearance calls and the completion run now. Once only.
    virtual void completeTransition(bool didComplete) = 0;
};

class ViewControllerAnimatedTransitioning {
public:
    virtual ~ViewControllerAnimatedTransitioning() = default;
    virtual double transitionDuration(ViewControllerContextTransitioning& context) = 0;
    virtual void animateTransition(ViewControllerContextTransitioning& context) = 0;
};

class ViewControllerTransitioningDelegate {
public:
    virtual ~ViewControllerTransitioningDelegate() = default;
    // nullptr: the standard transition of the presented controller's style.
    virtual std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForPresentedController(
        ViewController& presented, ViewController& presenting, ViewController& source) {
        return nullptr;
    }
    virtual std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForDismissedController(
        ViewController& dismissed) {
        return nullptr;
    }
};

}  // namespace pf
