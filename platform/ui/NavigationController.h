// A navigation controller: a stack of screens, the top one showing under a navigation bar.
// Pushing slides the new screen in from the right, popping slides it back out; the bar shows
// the top screen's navigation item with a back button to the one below.
//
// The animations are hooks: animatePush / animatePop move the views and call the completion,
// and a subclass may replace them (the system's own controllers slide screenshots). A subclass
// that animates a pop entirely by itself (a finger dragging the screen away) ends it with
// popViewControllerAnimated(false), which makes the real pop without any animation. The
// interactive back swipe (a pan from the left edge) goes through interactivePopBegan / Changed /
// Ended.
//
//   auto nav = pf::make<pf::NavigationController>(home);
//   window->setRootViewController(nav);
//   nav->pushViewController(detail, true);   // done after 0.35 s on the clock
#pragma once

#include <vector>

#include "pf/ui/GestureRecognizer.h"
#include "pf/ui/NavigationBar.h"
#include "pf/ui/ViewController.h"

namespace pf {

class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShow(NavigationController& nav, ViewController& controller, bool animated) {}
    virtual void navigationControllerDidShow(NavigationController& nav, ViewController& controller, bool animated) {}
};

class NavigationController : public ViewController {
public:
    static constexpr double kTransitionDuration = 0.35;
    static constexpr double kBarHideDuration = 0.2;

    NavigationController();
    // The root joins the stack on first use of the controller (a Ref to it is needed for that);
    // withRootViewController() makes it join at once.
    explicit NavigationController(const Ref<ViewController>& root);
    static Ref<NavigationController> withRootViewController(const Ref<ViewController>& root);
    ~NavigationController() override;

    // ---- The stack ---------------------------------------------------------------------------
    const std::vector<Ref<ViewController>>& viewControllers();
    void setViewControllers(std::vector<Ref<ViewController>> controllers, bool animated = false);
    Ref<ViewController> topViewController();
    // The top screen, or what it presents.
    Ref<ViewController> visibleViewController();
    virtual void pushViewController(const Ref<ViewController>& controller, bool animated);
    // The popped screen, or nullptr at the root.
    virtual Ref<ViewController> popViewControllerAnimated(bool animated);
    // The screens popped, top last.
    virtual std::vector<Ref<ViewController>> popToViewController(const Ref<ViewController>& controller, bool animated);
    virtual std::vector<Ref<ViewController>> popToRootViewControllerAnimated(bool animated);
    // A push or pop is running (its animation not done yet).
    bool isTransitioning() const { return transition_ != Transition::None; }

    void setDelegate(const Weak<NavigationControllerDelegate>& delegate) { delegate_ = delegate; }
    Ref<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }

    // ---- The bar -----------------------------------------------------------------------------
    const Ref<NavigationBar>& navigationBar() const { return bar_; }
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // Where the top screen's view goes: under the bar (and the status bar), or the whole view.
    Rect contentFrame() const;

    // ---- The back swipe ----------------------------------------------------------------------
    static constexpr float kFlickVelocity = 1000;  // points per second
    // The left-edge pan that drives the interactive pop. Its delegate may be replaced (to let
    // it recognize together with a screen's own gestures); the default one lets it begin only
    // when there is a screen to go back to and the bar shows the standard back button.
    const Ref<GestureRecognizer>& interactivePopGestureRecognizer();
    bool isInteractivePopEnabled() const { return interactivePopEnabled_; }
    void setInteractivePopEnabled(bool on) { interactivePopEnabled_ = on; }
    // A pop driven by a finger: began puts the screen below in place and starts the appearance
    // calls, changed follows the finger (0..1 of the width), ended finishes the pop or puts
    // everything back. Subclasses replace them to drag their own pictures.
    virtual void interactivePopBegan();
    virtual void interactivePopChanged(float progress);
    virtual void interactivePopEnded(bool finish);

    void loadView() override;

protected:
    // Move `to`'s view in over `from`'s, then call completion.
    virtual void animatePush(const Ref<ViewController>& from, const Ref<ViewController>& to,
                             std::function<void()> completion);
    // Move `from`'s view out, uncovering `to`'s, then call completion.
    virtual void animatePop(const Ref<ViewController>& from, const Ref<ViewController>& to,
                            std::function<void()> completion);
    // Lays out the bar and the top screen's view.
    virtual void layoutContent();

private:
    enum class Transition { None, Push, Pop, Interactive };
    friend class NavigationContainerView;

    bool isShowing() const;
    void adoptRoot();
    void showTop(const Ref<ViewController>& from, const Ref<ViewController>& to,
                 std::vector<Ref<ViewController>> removed, std::vector<Ref<ViewController>> added, bool pushing,
                 bool animated);
    void finishRunningTransition();
    void syncBar();
    void updateTabBar(bool animated);
    void backTapped();
    void handleBackSwipe(const Ref<GestureRecognizer>& recognizer);

    std::vector<Ref<ViewController>> stack_;
    Ref<ViewController> pendingRoot_;
    uint64_t transitionSeq_ = 0;
    Ref<NavigationBar> bar_;
    Weak<NavigationControllerDelegate> delegate_;
    Ref<Object> runningAnimation_;  // the TransitionAnimator of the transition in progress
    std::function<void()> finishTransition_;
    Ref<ViewController> interactiveFrom_, interactiveTo_;
    Ref<GestureRecognizer> popGesture_;
    std::shared_ptr<GestureRecognizerDelegate> popDelegate_;
    Transition transition_ = Transition::None;
    bool barHidden_ = false;
    bool interactivePopEnabled_ = true;
};

}  // namespace pf
