// A view controller owns one screen: it makes its view when first asked (loadView, then
// viewDidLoad), hears when the view comes and goes (viewWillAppear / viewDidAppear /
// viewWillDisappear / viewDidDisappear, each with the animated flag), and takes part in the
// containers (navigation, tab bar, child controllers) and in modal presentation.
//
// In every kind of transition the calls come in the phone's order: the leaving screen's
// viewWillDisappear, the arriving screen's viewWillAppear, the animation, then the leaving
// screen's viewDidDisappear and the arriving screen's viewDidAppear, and last the completion.
// An animated transition ends after its duration on pf::Clock.
//
//   class DetailScreen : public pf::ViewController {
//       void loadView() override { setView(pf::make<pf::View>(pf::Screen::main().bounds())); }
//       void viewDidLoad() override { navigationItem()->setTitle("详情"); }
//   };
//   screen->presentViewController(composer, true, [] { ... });
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pf/ui/NavigationItem.h"
#include "pf/ui/Responder.h"
#include "pf/ui/Screen.h"
#include "pf/ui/TabBarItem.h"
#include "pf/ui/View.h"
#include "pf/ui/ViewControllerTransitioning.h"

namespace pf {

class NavigationController;
class TabBarController;
class TransitionAnimator;

class ViewController : public Responder {
public:
    enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };
    enum class ModalPresentationStyle { FullScreen, PageSheet, FormSheet, CurrentContext, OverFullScreen };
    enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };
    enum RectEdge : uint32_t { EdgeNone = 0, EdgeTop = 1, EdgeLeft = 2, EdgeBottom = 4, EdgeRight = 8, EdgeAll = 15 };
    enum InterfaceOrientationMask : uint32_t {
        OrientationPortrait = 1 << 1,
        OrientationPortraitUpsideDown = 1 << 2,
        OrientationLandscapeLeft = 1 << 4,
        OrientationLandscapeRight = 1 << 3,
    };

    ViewController();
    ~ViewController() override;

    // ---- The view ----------------------------------------------------------------------------
    // Loads the view on first use.
    const Ref<View>& view();
    void setView(const Ref<View>& view);
    bool isViewLoaded() const { return view_ != nullptr; }
    void loadViewIfNeeded() { view(); }
    // Makes the view; by default a plain view the size of the screen.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    // Told when the application receives a memory warning (every controller on screen, its
    // children and what it presents).
    virtual void didReceiveMemoryWarning() {}
    // The view is loaded and in a window.
    bool isViewInWindow() const;
    AppearanceState appearanceState() const { return appearance_; }

    // ---- Items shown by the containers -------------------------------------------------------
    const std::string& title() const { return title_; }
    // Also the navigation item's and the tab bar item's title, as on the phone.
    virtual void setTitle(const std::string& title);
    const Ref<NavigationItem>& navigationItem();
    const Ref<TabBarItem>& tabBarItem();
    void setTabBarItem(const Ref<TabBarItem>& item) { tabBarItem_ = item; }
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool on) { hidesBottomBarWhenPushed_ = on; }

    // Layout flags the phone's screens set. They are kept but change nothing: content always
    // sits between the bars.
    uint32_t edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
    void setEdgesForExtendedLayout(uint32_t edges) { edgesForExtendedLayout_ = edges; }
    bool extendedLayoutIncludesOpaqueBars() const { return extendedIncludesOpaque_; }
    void setExtendedLayoutIncludesOpaqueBars(bool on) { extendedIncludesOpaque_ = on; }
    bool automaticallyAdjustsScrollViewInsets() const { return adjustsScrollInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool on) { adjustsScrollInsets_ = on; }
    bool wantsFullScreenLayout() const { return wantsFullScreenLayout_; }
    void setWantsFullScreenLayout(bool on) { wantsFullScreenLayout_ = on; }

    // The phone version is portrait only; a screen that turns with the device answers both.
    virtual uint32_t supportedInterfaceOrientations() const { return OrientationPortrait; }
    virtual bool shouldAutorotate() const { return false; }
    // Whether the screen turns to `o` when the device does (the topmost screen decides):
    // by default shouldAutorotate() and `o` among the supported orientations.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) const;
    // A turn, in order: before it (nothing moved yet), inside its animation (the window already
    // has its new size; changes made here animate with the turn), after it.
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation to, double duration) {}
    virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation to, double duration) {}
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation from) {}
    InterfaceOrientation interfaceOrientation() const;

    // ---- Containers --------------------------------------------------------------------------
    Ref<ViewController> parentViewController() const { return parent_.lock(); }
    // The nearest navigation / tab bar controller above this one (through presentations not).
    Ref<NavigationController> navigationController() const;
    Ref<TabBarController> tabBarController() const;
    const std::vector<Ref<ViewController>>& childViewControllers() const { return children_; }
    // Calls willMoveToParentViewController(this) on the child; the caller adds the child's view
    // and then calls child->didMoveToParentViewController(this).
    void addChildViewController(const Ref<ViewController>& child);
    // Calls didMoveToParentViewController(nullptr); the caller calls willMove... before.
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(const Ref<ViewController>& parent) {}
    virtual void didMoveToParentViewController(const Ref<ViewController>& parent) {}
    // Plain controllers pass their appearance calls on to the children whose views are inside
    // their own; containers answer false and call their children themselves.
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }
    // For containers: starts and ends an appearance change of this controller (and forwarded
    // children). Repeated calls in the same direction do nothing.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    // ---- Modal presentation ------------------------------------------------------------------
    // The controller shown over this one (or over the container this one is in).
    Ref<ViewController> presentedViewController() const;
    // The controller that presented this one (or the container this one is in).
    Ref<ViewController> presentingViewController() const;
    // Covers the screen of this controller's outermost container with `controller`'s view.
    // Refused (false) while this one already presents another, is being dismissed (what it
    // presented would outlive it, with nothing left to dismiss it), or has no view in a window.
    // Virtual so a container can put its own transition first and call these without animation.
    virtual bool presentViewController(const Ref<ViewController>& controller, bool animated,
                                       std::function<void()> completion = {});
    // Dismisses what this controller presents, or, when it presents nothing, itself.
    virtual void dismissViewController(bool animated, std::function<void()> completion = {});
    // The older names of the same calls.
    bool presentModalViewController(const Ref<ViewController>& controller, bool animated) {
        return presentViewController(controller, animated);
    }
    void dismissModalViewControllerAnimated(bool animated) { dismissViewController(animated); }
    Ref<ViewController> modalViewController() const { return presentedViewController(); }
    ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle style) { transitionStyle_ = style; }
    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { presentationStyle_ = style; }
    // Asked for a custom animator when this controller is presented or dismissed animated.
    void setTransitioningDelegate(const Weak<ViewControllerTransitioningDelegate>& d) { transitioningDelegate_ = d; }
    Ref<ViewControllerTransitioningDelegate> transitioningDelegate() const { return transitioningDelegate_.lock(); }
    // Presented or dismissed and not yet at rest. A subclass that animates its own arrival or
    // departure around an unanimated presentation answers for that time too.
    virtual bool isBeingPresented() const { return beingPresented_; }
    virtual bool isBeingDismissed() const { return beingDismissed_; }
    // Runs `then` once this controller is neither being presented nor being dismissed: at once
    // when it is at rest, else right after the transition under way has ended (its completion
    // first). For what must not land on a screen that is still coming or going.
    void performAfterModalTransition(std::function<void()> then);

    // How long the modal transition of this style takes.
    static double modalTransitionDuration(ModalTransitionStyle style);

    // ---- Responder ---------------------------------------------------------------------------
    Ref<Responder> nextResponder() const override;
    std::string description() const override;

protected:
    // The animation of this controller's modal transition (called on the presented controller),
    // from the state where `arriving` lies over `leaving` (presenting) or under it (dismissing).
    // Must call `completion` once done. The default animates by modalTransitionStyle().
    virtual void animateModalTransition(const Ref<View>& presentedView, const Ref<View>& presentingView,
                                        bool presenting, std::function<void()> completion);
    // Runs what waits in performAfterModalTransition, once this controller is at rest; a
    // subclass with its own arrival or departure animation calls it when that ends.
    void modalTransitionDidEnd();

private:
    Ref<ViewController> outermost();
    // Runs a custom animator when the presented controller's delegate gives one; false if none.
    bool runCustomTransition(const Ref<ViewController>& presented, const Ref<ViewController>& presenter,
                             bool presenting, std::function<void()> finish);
    void dismissPresented(bool animated, std::function<void()> completion);

    Ref<View> view_;
    std::string title_;
    Ref<NavigationItem> navigationItem_;
    Ref<TabBarItem> tabBarItem_;
    Weak<ViewController> parent_;
    std::vector<Ref<ViewController>> children_;
    Ref<ViewController> presented_;
    Weak<ViewControllerTransitioningDelegate> transitioningDelegate_;
    Ref<Object> transitionContext_;  // a custom transition in progress
    Weak<ViewController> presenting_;
    std::vector<std::function<void()>> afterTransition_;
    AppearanceState appearance_ = AppearanceState::Disappeared;
    bool appearanceAnimated_ = false;
    ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
    uint32_t edgesForExtendedLayout_ = EdgeAll;
    bool extendedIncludesOpaque_ = false;
    bool adjustsScrollInsets_ = true;
    bool wantsFullScreenLayout_ = false;
    bool hidesBottomBarWhenPushed_ = false;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool loading_ = false;
};

}  // namespace pf
