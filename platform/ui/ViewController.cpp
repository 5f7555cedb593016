/*
 * Implements the view controller: the lazy view, titles passed to the navigation and tab items,
 * parent/child containment, the appearance state machine, and modal presentation and dismissal. A
 * presentation always hangs off the outermost controller of the parent chain. That controller owns
 * what it presents through presented_, and the presented controller points back through the weak
 * presenting_. Each present or dismiss first begins the leaving and then the arriving appearance.
 * It then animates through a delegate's animator, the built-in style animation or not at all, and
 * a finish closure ends both appearances, runs the completion and then drains work queued by
 * performAfterModalTransition.
 */
#include "pf/ui/ViewController.h"

#include <cstdio>

#include "pf/ui/Application.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "pf/ui/TabBarController.h"
#include "pf/ui/TransitionAnimator.h"
#include "pf/ui/Window.h"

namespace pf {

ViewController::ViewController() = default;

ViewController::~ViewController() {
    // The view keeps this controller as its delegate, so the link is cut before the controller
    // goes away.
    if (view_) view_->setViewDelegate({});
}

// ---- The view ---------------------------------------------------------------------------------

const Ref<View>& ViewController::view() {
    // loading_ stops recursion: a call to view() made inside loadView returns the still-empty
    // view_ instead of loading again.
    if (!view_ && !loading_) {
        loading_ = true;
        loadView();
        // An override of loadView that sets no view gets a screen-sized plain view, without the
        // autoresizing mask that the default loadView adds.
        if (!view_) setView(make<View>(Screen::main().bounds()));
        loading_ = false;
        // viewDidLoad runs after loading_ is cleared, so it can call view() and get the loaded
        // view.
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(const Ref<View>& view) {
    // Setting the same view again returns early, so its delegate link is not cleared and set
    // again.
    if (view_ == view) return;
    if (view_) view_->setViewDelegate({});
    view_ = view;
    if (view_) view_->setViewDelegate(weakSelf<Responder>());
}

void ViewController::loadView() {
    auto v = make<View>(Screen::main().bounds());
    v->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    setView(v);
}

bool ViewController::isViewInWindow() const { return view_ && view_->window() != nullptr; }

// ---- Items ------------------------------------------------------------------------------------

void ViewController::setTitle(const std::string& title) {
    title_ = title;
    // navigationItem() and tabBarItem() create their items lazily, so setting a title always
    // creates both.
    navigationItem()->setTitle(title);
    tabBarItem()->setTitle(title);
    // The root of a navigation stack names the stack's tab, as on the phone.
    if (auto nav = cast<NavigationController>(parentViewController());
        nav && !nav->viewControllers().empty() && nav->viewControllers().front().get() == this)
        nav->tabBarItem()->setTitle(title);
}

const Ref<NavigationItem>& ViewController::navigationItem() {
    // A lazily made item takes the current title, so a title set before first use is not lost.
    if (!navigationItem_) navigationItem_ = make<NavigationItem>(title_);
    return navigationItem_;
}

const Ref<TabBarItem>& ViewController::tabBarItem() {
    if (!tabBarItem_) {
        tabBarItem_ = make<TabBarItem>();
        tabBarItem_->setTitle(title_);
    }
    return tabBarItem_;
}

// ---- Containers -------------------------------------------------------------------------------

Ref<NavigationController> ViewController::navigationController() const {
    // Walks parent links only, so a presenting controller is never reached; the first
    // NavigationController found wins.
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (auto nav = cast<NavigationController>(p)) return nav;
    return nullptr;
}

Ref<TabBarController> ViewController::tabBarController() const {
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (auto tab = cast<TabBarController>(p)) return tab;
    return nullptr;
}

void ViewController::addChildViewController(const Ref<ViewController>& child) {
    // A null child or this controller itself is ignored, and so is re-adding a child to the same
    // parent.
    if (!child || child.get() == this) return;
    auto self = this->self<ViewController>();
    if (child->parentViewController() == self) return;
    // A child that already has another parent leaves it first, which calls its
    // didMoveToParentViewController(nullptr).
    if (child->parentViewController()) child->removeFromParentViewController();
    child->willMoveToParentViewController(self);
    children_.push_back(child);
    // The parent holds its children strongly and each child holds its parent weakly.
    child->parent_ = self;
}

void ViewController::removeFromParentViewController() {
    auto parent = parentViewController();
    if (!parent) return;
    // keep is the value std::erase matches, and it also keeps this controller alive once the
    // parent's strong reference is gone.
    auto keep = self<ViewController>();
    std::erase(parent->children_, keep);
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        // A repeated begin in the same direction does nothing, and so sends no second
        // viewWillAppear.
        if (appearance_ == AppearanceState::Appearing || appearance_ == AppearanceState::Appeared) return;
        // Loads the view before viewWillAppear; a disappearing transition never loads one.
        view();
        appearance_ = AppearanceState::Appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == AppearanceState::Disappearing || appearance_ == AppearanceState::Disappeared) return;
        appearance_ = AppearanceState::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    if (!shouldAutomaticallyForwardAppearanceMethods()) return;
    // Iterates a copy so that callbacks which add or remove children cannot invalidate the loop.
    // Only children with a loaded view inside this view are forwarded, and isViewLoaded is checked
    // first so c->view() never loads one.
    for (auto& c : std::vector<Ref<ViewController>>(children_))
        if (c->isViewLoaded() && view_ && c->view()->isDescendantOf(view_.get()))
            c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    // Reuses the animated flag from the matching begin call.
    bool animated = appearanceAnimated_;
    if (appearance_ == AppearanceState::Appearing) {
        appearance_ = AppearanceState::Appeared;
        viewDidAppear(animated);
    } else if (appearance_ == AppearanceState::Disappearing) {
        appearance_ = AppearanceState::Disappeared;
        viewDidDisappear(animated);
    } else {
        // At rest there is nothing to end: no callback runs and nothing is forwarded.
        return;
    }
    if (!shouldAutomaticallyForwardAppearanceMethods()) return;
    // Every child is ended, but children that never began are at rest and return at once.
    for (auto& c : std::vector<Ref<ViewController>>(children_)) c->endAppearanceTransition();
}

// ---- Modal presentation -----------------------------------------------------------------------

namespace {

// Gives a custom animator the container and both controllers, and turns completeTransition into
// the finish closure.
class TransitionContext : public Object, public ViewControllerContextTransitioning {
public:
    TransitionContext(Ref<View> container, Ref<ViewController> from, Ref<ViewController> to,
                      std::function<void()> finish)
        : container_(std::move(container)), from_(std::move(from)), to_(std::move(to)), finish_(std::move(finish)) {}
    Ref<View> containerView() const override { return container_; }
    Ref<ViewController> viewControllerForKey(Key key) const override { return key == Key::From ? from_ : to_; }
    // Only the animated path of runCustomTransition creates this context.
    bool isAnimated() const override { return true; }
    void completeTransition(bool) override {
        // The closure is moved out and emptied first, so a second completeTransition finds nothing
        // to run. The closure may also release the context while it runs.
        auto finish = std::move(finish_);
        finish_ = nullptr;
        if (finish) finish();
    }

private:
    Ref<View> container_;
    Ref<ViewController> from_, to_;
    std::function<void()> finish_;
};

}  // namespace

// Returns false when there is no delegate or no animator, and the caller then falls back to
// animateModalTransition.
bool ViewController::runCustomTransition(const Ref<ViewController>& presented, const Ref<ViewController>& presenter,
                                         bool presenting, std::function<void()> finish) {
    auto delegate = presented->transitioningDelegate();
    if (!delegate) return false;
    auto animator = presenting ? delegate->animationControllerForPresentedController(*presented, *presenter, *this)
                               : delegate->animationControllerForDismissedController(*presented);
    if (!animator) return false;
    // The presented view's superview is used first, since it is already in the container whether
    // presenting or dismissing.
    Ref<View> container = presented->view()->superview();
    if (!container) container = presenter->view()->superview();
    // The context lives on the presented controller until the animator completes it.
    auto weakPresented = Weak<ViewController>(presented);
    // From and to swap with direction: when presenting, from is the presenter; when dismissing, it
    // is the presented controller.
    auto context = make<TransitionContext>(container, presenting ? presenter : presented,
                                           presenting ? presented : presenter, [weakPresented, finish] {
                                               // The weak capture avoids a cycle, because the
                                               // presented controller holds the context, which
                                               // holds this closure. keep holds the context alive
                                               // until finish returns, since clearing
                                               // transitionContext_ could otherwise destroy the
                                               // context whose completeTransition is running.
                                               auto p = weakPresented.lock();
                                               auto keep = p ? p->transitionContext_ : nullptr;
                                               if (p) p->transitionContext_ = nullptr;
                                               finish();
                                           });
    // Stored on the presented controller so the context outlives animateTransition, because the
    // animator may complete later.
    presented->transitionContext_ = context;
    animator->animateTransition(*context);
    return true;
}

Ref<ViewController> ViewController::outermost() {
    Ref<ViewController> v = self<ViewController>();
    while (auto p = v->parentViewController()) v = p;
    return v;
}

// Falls back to the nearest ancestor's presentation, because presentations hang off the outermost
// container.
Ref<ViewController> ViewController::presentedViewController() const {
    if (presented_) return presented_;
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (p->presented_) return p->presented_;
    return nullptr;
}

Ref<ViewController> ViewController::presentingViewController() const {
    if (auto p = presenting_.lock()) return p;
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (auto q = p->presenting_.lock()) return q;
    return nullptr;
}

double ViewController::modalTransitionDuration(ModalTransitionStyle style) {
    switch (style) {
        case ModalTransitionStyle::FlipHorizontal: return 0.75;
        case ModalTransitionStyle::CrossDissolve: return 0.35;
        // CoverVertical, PartialCurl and any other style take 0.4.
        default: return 0.4;
    }
}

bool ViewController::presentViewController(const Ref<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
    // The outermost container presents, not necessarily this controller.
    auto presenter = outermost();
    // Refuses a controller that is null, is a child of another controller, or is already
    // presented.
    if (!controller || controller->parentViewController() || controller->presenting_.lock()) {
        std::fprintf(stderr, "pf::ViewController: cannot present %s: it is already shown\n",
                     controller ? controller->className().c_str() : "nothing");
        return false;
    }
    if (presenter->presented_) {
        std::fprintf(stderr, "pf::ViewController: %s already presents %s\n", presenter->className().c_str(),
                     presenter->presented_->className().c_str());
        return false;
    }
    if (presenter->isBeingDismissed()) {
        std::fprintf(stderr, "pf::ViewController: %s is being dismissed; cannot present\n",
                     presenter->className().c_str());
        return false;
    }
    Ref<View> fromView = presenter->view();
    Ref<View> container = fromView->superview();
    // A presentation needs both a container view to add to and a window.
    if (!container || !fromView->window()) {
        std::fprintf(stderr, "pf::ViewController: %s is not in a window; cannot present\n",
                     presenter->className().c_str());
        return false;
    }
    // The links and beingPresented_ are set before the controller's view loads, so viewDidLoad and
    // viewWillAppear already see it being presented.
    presenter->presented_ = controller;
    controller->presenting_ = presenter;
    controller->beingPresented_ = true;
    Ref<View> toView = controller->view();
    toView->setFrame(container->bounds());
    toView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);

    // Leaving begins before arriving, then toView goes on top of fromView.
    presenter->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    container->addSubview(toView);
    auto finish = [presenter, controller, fromView, toView, completion = std::move(completion)] {
        // The covered screen leaves the window until the presented one is dismissed.
        if (fromView->superview() == toView->superview()) fromView->removeFromSuperview();
        // Cleared before the appearance ends and the completion, so both see the controller at
        // rest; queued work runs last.
        controller->beingPresented_ = false;
        presenter->endAppearanceTransition();
        controller->endAppearanceTransition();
        if (completion) completion();
        controller->modalTransitionDidEnd();
    };
    // Without animation, finish runs before presentViewController returns.
    if (!animated) finish();
    else if (!runCustomTransition(controller, presenter, true, finish))
        controller->animateModalTransition(toView, fromView, true, std::move(finish));
    return true;
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    // If the outermost container presents something, that is dismissed; otherwise, if it was
    // itself presented, its presenter dismisses it. Otherwise nothing happens.
    auto root = outermost();
    if (root->presented_) {
        root->dismissPresented(animated, std::move(completion));
    } else if (auto presenter = root->presenting_.lock()) {
        presenter->dismissPresented(animated, std::move(completion));
    }
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
    auto presented = presented_;
    // With nothing presented, or a dismissal already under way, the completion is never run.
    if (!presented || presented->beingDismissed_) return;
    // Whatever the presented screen presents itself goes first, at once.
    if (presented->presented_) presented->dismissPresented(false, nullptr);
    auto self = this->self<ViewController>();
    Ref<View> fromView = presented->view();
    // This view was removed from the container by the presentation's finish.
    Ref<View> toView = view();
    Ref<View> container = fromView->superview();
    presented->beingDismissed_ = true;
    presented->beginAppearanceTransition(false, animated);
    beginAppearanceTransition(true, animated);
    if (container) {
        // Puts this view back under the presented one so it shows as that one leaves.
        container->insertSubviewBelow(toView, fromView);
        toView->setFrame(container->bounds());
    }
    auto finish = [self, presented, fromView, toView, completion = std::move(completion)] {
        fromView->removeFromSuperview();
        // Undoes whatever the flip or dissolve animation left on the view, so it can be shown
        // again unchanged.
        fromView->setTransform(AffineTransform());
        fromView->setAlpha(1);
        // The closure's own capture keeps presented alive after this strong reference is dropped.
        self->presented_ = nullptr;
        presented->presenting_.reset();
        presented->beingDismissed_ = false;
        presented->endAppearanceTransition();
        self->endAppearanceTransition();
        // A screen that turned with the device may have left the interface turned.
        if (Screen::main().interfaceOrientation() != InterfaceOrientation::Portrait)
            Application::sharedApplication().attemptRotationToDeviceOrientation();
        if (completion) completion();
        presented->modalTransitionDidEnd();
    };
    // With no container there is nothing to animate in, so the dismissal finishes at once.
    if (!animated || !container) finish();
    else if (!runCustomTransition(presented, self, false, finish))
        presented->animateModalTransition(fromView, toView, false, std::move(finish));
}

void ViewController::performAfterModalTransition(std::function<void()> then) {
    if (!then) return;
    afterTransition_.push_back(std::move(then));
    // Runs the work immediately when the controller is already at rest.
    modalTransitionDidEnd();
}

void ViewController::modalTransitionDidEnd() {
    // One of them may start another transition of this controller: the rest wait for its end.
    while (!afterTransition_.empty() && !isBeingPresented() && !isBeingDismissed()) {
        auto then = std::move(afterTransition_.front());
        afterTransition_.erase(afterTransition_.begin());
        then();
    }
}

void ViewController::animateModalTransition(const Ref<View>& presentedView, const Ref<View>& presentingView,
                                            bool presenting, std::function<void()> completion) {
    // Frame and center are read once, at the start, and every step uses those values.
    Rect full = presentedView->frame();
    Point center = presentedView->center();
    float height = full.size.height;
    double duration = modalTransitionDuration(transitionStyle_);
    std::function<void(float)> step;
    switch (transitionStyle_) {
        // For example, at p=0.25 leaving is scaled to half width, and at p=0.75 arriving is at
        // half width.
        case ModalTransitionStyle::FlipHorizontal:
            // Turned about the vertical axis: the leaving side narrows to an edge, the other widens.
            step = [=](float p) {
                const Ref<View>& leaving = presenting ? presentingView : presentedView;
                const Ref<View>& arriving = presenting ? presentedView : presentingView;
                if (p < 0.5f) {
                    // The 0.001 floor keeps the scale from reaching zero at p=0.5.
                    leaving->setTransform(AffineTransform::scale(std::max(0.001f, 1 - 2 * p), 1));
                    arriving->setHidden(true);
                } else {
                    leaving->setTransform(AffineTransform());
                    leaving->setHidden(p < 1);
                    arriving->setHidden(false);
                    arriving->setTransform(p < 1 ? AffineTransform::scale(std::max(0.001f, 2 * p - 1), 1)
                                                 : AffineTransform());
                }
                // At the end the leaving view is shown again; the finish closure removes it from
                // its superview on dismissal.
                if (p >= 1) leaving->setHidden(false);
            };
            break;
        case ModalTransitionStyle::CrossDissolve:
            // Only the presented view fades, from 0 to 1 on present and from 1 to 0 on dismiss.
            step = [=](float p) { presentedView->setAlpha(presenting ? p : 1 - p); };
            break;
        default:
            step = [=](float p) {
                // With height 480 and p=0.5 the offset is 240: a presented view rises from one
                // height below its center, and a dismissed view sinks by the same amount.
                float offset = presenting ? (1 - p) * height : p * height;
                presentedView->setCenter({center.x, center.y + offset});
                // After sliding away, the dismissed view is moved back to its center for later
                // reuse.
                if (!presenting && p >= 1) presentedView->setCenter(center);
            };
            break;
    }
    TransitionAnimator::run(duration, true, std::move(step), std::move(completion));
}

// ---- Responder --------------------------------------------------------------------------------

Ref<Responder> ViewController::nextResponder() const {
    // The responder chain goes to the view's superview first and to the parent controller only
    // when there is none.
    if (view_) {
        if (auto s = view_->superview()) return s;
    }
    return parentViewController();
}

std::string ViewController::description() const {
    // Yields "<Name>", or "<Name \"Title\">" when a title is set, where Name is className().
    return "<" + className() + (title_.empty() ? "" : " \"" + title_ + "\"") + ">";
}

}  // namespace pf
