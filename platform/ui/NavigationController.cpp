/*
 * Keeps a stack of child view controllers and shows the top one's view below a navigation bar,
 * inside a container view. Every stack change (push, pop, pop-to, set) goes through showTop.
 * showTop syncs the bar and the tab bar and tells the delegate. Then it either swaps the views at
 * once or starts appearance calls and an animation. That animation's completion runs a stored
 * finish closure guarded by a sequence number. Each stack change first calls
 * finishRunningTransition, so a pending animation or drag completes before the stack moves again.
 * A root given to the constructor waits in pendingRoot_ until the stack is first used.
 */
#include "pf/ui/NavigationController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pf/ui/ScreenEdgePanGestureRecognizer.h"
#include "pf/ui/Screen.h"
#include "pf/ui/TabBarController.h"
#include "pf/ui/TransitionAnimator.h"

namespace pf {

// The controller's view: lays the bar and the top screen out whenever its size changes.
class NavigationContainerView : public View {
public:
    explicit NavigationContainerView(const Rect& frame) : View(frame) {}
    void layoutSubviews() override {
        // Layout is skipped while a transition runs, because layoutContent would snap the moving
        // top view back to contentFrame mid-animation.
        if (auto nav = controller.lock(); nav && !nav->isTransitioning()) nav->layoutContent();
    }
    // Weak, so the view holds no strong reference back to the controller that owns it.
    Weak<NavigationController> controller;
};

// The back swipe's default delegate: it starts only with a screen to go back to and the
// standard back button showing; as on the phone, a screen with its own left buttons (or a
// hidden back button) goes back its own way.
class BackSwipeDelegate : public GestureRecognizerDelegate {
public:
    explicit BackSwipeDelegate(Weak<NavigationController> nav) : nav_(std::move(nav)) {}
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override {
        auto nav = nav_.lock();
        return nav && nav->isInteractivePopEnabled() && nav->viewControllers().size() >= 2 && !nav->isTransitioning() &&
               nav->navigationBar()->backButton();
    }

private:
    Weak<NavigationController> nav_;
};

// The bar exists from construction, so navigationBar() and setNavigationBarHidden work before the
// view loads.
NavigationController::NavigationController() { bar_ = make<NavigationBar>(); }

NavigationController::NavigationController(const Ref<ViewController>& root) : NavigationController() {
    if (root) pendingRoot_ = root;
}

Ref<NavigationController> NavigationController::withRootViewController(const Ref<ViewController>& root) {
    auto nav = make<NavigationController>(root);
    nav->adoptRoot();
    return nav;
}

NavigationController::~NavigationController() = default;

// Runs at most once per pending root. The root only joins an empty stack, so a stack already set
// explicitly wins over the constructor's root.
void NavigationController::adoptRoot() {
    if (!pendingRoot_) return;
    auto root = std::move(pendingRoot_);
    pendingRoot_ = nullptr;
    // With an empty stack, from is null, so showTop takes its immediate path with no animation or
    // appearance pairing for the old screen.
    if (stack_.empty()) setViewControllers({root}, false);
}

// Adopting first means a controller built with a root never reports an empty stack.
const std::vector<Ref<ViewController>>& NavigationController::viewControllers() {
    adoptRoot();
    return stack_;
}

Ref<ViewController> NavigationController::topViewController() {
    adoptRoot();
    return stack_.empty() ? nullptr : stack_.back();
}

void NavigationController::loadView() {
    auto v = make<NavigationContainerView>(Screen::main().bounds());
    // The link lets the container's layoutSubviews call back into layoutContent.
    v->controller = self<NavigationController>();
    v->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    v->setBackgroundColor(Color::white());
    setView(v);
    v->addSubview(bar_);
    bar_->setHidden(barHidden_);
    Weak<NavigationController> weak = self<NavigationController>();
    // The handler captures a weak reference so the bar does not keep the controller alive.
    bar_->setBackHandler([weak] {
        if (auto nav = weak.lock()) nav->backTapped();
    });
    popDelegate_ = make<BackSwipeDelegate>(weakSelf<NavigationController>());
    popGesture_ = make<ScreenEdgePanGestureRecognizer>(
        Action(self<NavigationController>(), &NavigationController::handleBackSwipe));
    popGesture_->setDelegate(std::static_pointer_cast<BackSwipeDelegate>(popDelegate_));
    v->addGestureRecognizer(popGesture_);
    // The root is adopted before the top view is looked up, so a pending root's view is installed
    // here.
    adoptRoot();
    if (auto top = topViewController()) {
        auto tv = top->view();
        tv->setFrame(contentFrame());
        // Inserted below the bar so the bar draws on top of the screen's content.
        v->insertSubviewBelow(tv, bar_);
    }
    // Places the bar; the top view already has its frame.
    layoutContent();
}

Ref<ViewController> NavigationController::visibleViewController() {
    auto top = topViewController();
    if (!top) return nullptr;
    Ref<ViewController> v = top;
    while (auto p = v->presentedViewController()) {
        // Stops if a controller presents itself, which would otherwise loop forever.
        if (p == v) break;
        v = p;
    }
    return v;
}

bool NavigationController::isShowing() const {
    // Animations and appearance calls happen only when all three hold; otherwise showTop just
    // swaps views.
    return isViewLoaded() && appearanceState() == AppearanceState::Appeared && isViewInWindow();
}

Rect NavigationController::contentFrame() const {
    // Before the view loads, the main screen's bounds stand in for it; the cast is needed because
    // view() is non-const.
    Rect b = isViewLoaded() ? const_cast<NavigationController*>(this)->view()->bounds() : Screen::main().bounds();
    if (barHidden_) return b;
    // The offset is NavigationBar::kHeight, plus StatusBar::kHeight when the status bar shows. For
    // example, if the two sum to 64, bounds {0,0,320,480} give {0,64,320,416}.
    float top = (Screen::main().statusBar().isHidden() ? 0 : StatusBar::kHeight) + NavigationBar::kHeight;
    // The height is clamped so a view shorter than the bars gets zero height rather than a
    // negative one.
    return {b.origin.x, b.origin.y + top, b.size.width, std::max(0.f, b.size.height - top)};
}

void NavigationController::layoutContent() {
    if (!isViewLoaded()) return;
    Rect b = view()->bounds();
    float barY = Screen::main().statusBar().isHidden() ? 0 : StatusBar::kHeight;
    bar_->setFrame({b.origin.x, b.origin.y + barY, b.size.width, NavigationBar::kHeight});
    // The top view is resized only while it is actually a subview of the container, so a view
    // taken out elsewhere is left alone.
    if (auto top = topViewController(); top && top->isViewLoaded() && top->view()->superview() == view())
        top->view()->setFrame(contentFrame());
}

// ---- Pushing and popping ----------------------------------------------------------------------

void NavigationController::pushViewController(const Ref<ViewController>& controller, bool animated) {
    adoptRoot();
    // Null, a controller already in the stack, or one with any parent is rejected with a log line
    // and no change.
    if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end() ||
        controller->parentViewController()) {
        std::fprintf(stderr, "pf::NavigationController: cannot push %s: it is already in a container\n",
                     controller ? controller->className().c_str() : "nothing");
        return;
    }
    // Finishing first makes from the real top after any pending pop has completed.
    finishRunningTransition();
    auto from = topViewController();
    addChildViewController(controller);
    stack_.push_back(controller);
    // Passing {controller} as added makes settle call didMoveToParentViewController once the push
    // completes.
    showTop(from, controller, {}, {controller}, true, animated);
}

Ref<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    adoptRoot();
    finishRunningTransition();
    // With only the root, or nothing, there is no screen to pop to.
    if (stack_.size() < 2) return nullptr;
    auto popped = popToViewController(stack_[stack_.size() - 2], animated);
    // The last removed entry is the screen that was on top.
    return popped.empty() ? nullptr : popped.back();
}

std::vector<Ref<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
    adoptRoot();
    finishRunningTransition();
    if (stack_.empty()) return {};
    return popToViewController(stack_.front(), animated);
}

std::vector<Ref<ViewController>> NavigationController::popToViewController(const Ref<ViewController>& controller,
                                                                           bool animated) {
    adoptRoot();
    finishRunningTransition();
    auto it = std::find(stack_.begin(), stack_.end(), controller);
    // An unknown controller, or one already on top, pops nothing.
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    // The result is in stack order: for [A,B,C,D], popping to B removes [C,D] and moves from D to
    // B.
    std::vector<Ref<ViewController>> removed(it + 1, stack_.end());
    auto from = stack_.back();
    stack_.erase(it + 1, stack_.end());
    // willMove is called now; removeFromParentViewController follows later in settle, after any
    // animation.
    for (auto& r : removed) r->willMoveToParentViewController(nullptr);
    showTop(from, controller, removed, {}, false, animated);
    return removed;
}

void NavigationController::setViewControllers(std::vector<Ref<ViewController>> controllers, bool animated) {
    // Only a non-empty list replaces the pending root; an empty one leaves it to be adopted later.
    if (pendingRoot_ && !controllers.empty()) pendingRoot_ = nullptr;
    finishRunningTransition();
    std::erase(controllers, nullptr);
    auto from = stack_.empty() ? nullptr : stack_.back();
    std::vector<Ref<ViewController>> removed, added;
    // The old and new lists are diffed. Controllers in both keep their parent link and get no
    // parent calls.
    for (auto& old : stack_)
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) removed.push_back(old);
    for (auto& c : controllers)
        if (std::find(stack_.begin(), stack_.end(), c) == stack_.end()) added.push_back(c);
    for (auto& r : removed) r->willMoveToParentViewController(nullptr);
    for (auto& a : added) addChildViewController(a);
    // It counts as a push when the new top is newly added. [A,B] to [A,B,C] pushes; [A,B,C] to
    // [A,B] pops, since B was already there.
    bool pushing = controllers.empty() || std::find(added.begin(), added.end(), controllers.back()) != added.end();
    stack_ = std::move(controllers);
    // The tab item takes the root's title only if it has none yet.
    if (!stack_.empty() && tabBarItem()->title().empty()) tabBarItem()->setTitle(stack_.front()->title());
    showTop(from, topViewController(), removed, added, pushing, animated);
}

void NavigationController::showTop(const Ref<ViewController>& from, const Ref<ViewController>& to,
                                   std::vector<Ref<ViewController>> removed, std::vector<Ref<ViewController>> added,
                                   bool pushing, bool animated) {
    // A strong reference keeps the controller alive inside settle and the finish closure until
    // they run.
    auto self = this->self<NavigationController>();
    syncBar();
    updateTabBar(animated);
    if (to) {
        if (auto d = delegate()) d->navigationControllerWillShow(*this, *to, animated);
    }
    // settle completes the parent moves started by the caller (willMove / addChild). It runs after
    // the views have changed places.
    auto settle = [self, removed, added] {
        for (auto& r : removed) r->removeFromParentViewController();
        for (auto& a : added) a->didMoveToParentViewController(self);
    };
    // The immediate path covers: off screen, the same controller, or a missing side (first root,
    // or an emptied stack).
    if (!isShowing() || from == to || !from || !to) {
        // Off screen (or nothing to move): the views change places without appearance calls.
        if (isViewLoaded()) {
            if (from && from != to && from->isViewLoaded()) from->view()->removeFromSuperview();
            if (to) {
                // Checked before to->view(), which may load the view.
                bool wasIn = to->isViewLoaded() && to->view()->superview() == view();
                auto tv = to->view();
                tv->setFrame(contentFrame());
                view()->insertSubviewBelow(tv, bar_);
                // Only a newly inserted view on a showing controller gets an immediate appear
                // pair, e.g. the first root set while on screen.
                if (!wasIn && isShowing()) {
                    to->beginAppearanceTransition(true, false);
                    to->endAppearanceTransition();
                }
            }
        }
        settle();
        if (to) {
            if (auto d = delegate()) d->navigationControllerDidShow(*this, *to, animated);
        }
        return;
    }
    auto toView = to->view();
    auto fromView = from->view();
    toView->setFrame(contentFrame());
    from->beginAppearanceTransition(false, animated);
    to->beginAppearanceTransition(true, animated);
    // A push puts the new view above the old one but below the bar. A pop puts it below the old
    // view, which then slides away to uncover it.
    if (pushing) view()->insertSubviewBelow(toView, bar_);
    else view()->insertSubviewBelow(toView, fromView);
    transition_ = pushing ? Transition::Push : Transition::Pop;
    // Each transition gets a new number, so a late completion from an earlier one finds a mismatch
    // and does nothing.
    uint64_t seq = ++transitionSeq_;
    finishTransition_ = [self, from, to, settle, animated, seq] {
        if (self->transitionSeq_ != seq) return;
        auto fromView = from->view();
        fromView->removeFromSuperview();
        // Transform and alpha are reset in case an overriding animation changed them.
        fromView->setTransform(AffineTransform());
        fromView->setAlpha(1);
        self->transition_ = Transition::None;
        self->runningAnimation_ = nullptr;
        self->finishTransition_ = nullptr;
        to->view()->setTransform(AffineTransform());
        to->view()->setFrame(self->contentFrame());
        // The parent moves finish before the appearance calls end.
        settle();
        from->endAppearanceTransition();
        to->endAppearanceTransition();
        if (auto d = self->delegate()) d->navigationControllerDidShow(*self, *to, animated);
    };
    auto done = [weak = Weak<NavigationController>(self), seq] {
        auto nav = weak.lock();
        // A missing finish closure means it already ran through finishRunningTransition, so a late
        // animator completion is ignored.
        if (!nav || nav->transitionSeq_ != seq || !nav->finishTransition_) return;
        // The closure is copied before the call, because running it clears finishTransition_ and
        // would otherwise destroy the function mid-call.
        auto f = nav->finishTransition_;
        f();
    };
    if (!animated) {
        // Without animation, the transition completes synchronously before showTop returns.
        done();
    } else if (pushing) {
        animatePush(from, to, done);
    } else {
        animatePop(from, to, done);
    }
}

void NavigationController::finishRunningTransition() {
    // A drag in progress is cancelled, not completed, before the stack changes.
    if (transition_ == Transition::Interactive) interactivePopEnded(false);
    if (auto a = cast<TransitionAnimator>(runningAnimation_)) a->finish();
    // A finish closure still set after the animator is told to finish runs here directly. The
    // local copy survives the closure clearing the member.
    if (auto f = finishTransition_) f();
}

void NavigationController::animatePush(const Ref<ViewController>& from, const Ref<ViewController>& to,
                                       std::function<void()> completion) {
    auto fromView = from->view();
    auto toView = to->view();
    // Start centers are captured so each frame is placed from the same origin.
    Point fc = fromView->center(), tc = toView->center();
    float w = view()->bounds().size.width;
    runningAnimation_ = TransitionAnimator::run(
        kTransitionDuration, true,
        [=](float p) {
            // At p=0 the new view sits one width to the right. With w=320 and p=0.5, it is 160
            // right and the old view 48 left, moving at 30% speed.
            toView->setCenter({tc.x + (1 - p) * w, tc.y});
            fromView->setCenter({fc.x - p * w * 0.3f, fc.y});
        },
        std::move(completion));
}

void NavigationController::animatePop(const Ref<ViewController>& from, const Ref<ViewController>& to,
                                      std::function<void()> completion) {
    auto fromView = from->view();
    auto toView = to->view();
    Point fc = fromView->center(), tc = toView->center();
    float w = view()->bounds().size.width;
    runningAnimation_ = TransitionAnimator::run(
        kTransitionDuration, true,
        [=](float p) {
            // Mirror of the push: the old view leaves rightward by a full width. With w=320 and
            // p=0.25, it is 80 right and the uncovered view (0.75·320·0.3) 72 left.
            fromView->setCenter({fc.x + p * w, fc.y});
            toView->setCenter({tc.x - (1 - p) * w * 0.3f, tc.y});
        },
        std::move(completion));
}

void NavigationController::backTapped() {
    // Taps during a transition are dropped rather than finishing the running one.
    if (isTransitioning()) return;
    popViewControllerAnimated(true);
}

// ---- The back swipe ---------------------------------------------------------------------------

const Ref<GestureRecognizer>& NavigationController::interactivePopGestureRecognizer() {
    // Forces the view to load, because the recognizer is created in loadView and is null before
    // that.
    view();
    return popGesture_;
}

void NavigationController::handleBackSwipe(const Ref<GestureRecognizer>& recognizer) {
    auto pan = cast<PanGestureRecognizer>(recognizer);
    if (!pan || !isViewLoaded()) return;
    // The width is at least 1, so a zero-width view cannot divide by zero.
    float width = std::max(1.f, view()->bounds().size.width);
    // Progress is the rightward drag as a fraction of the width: 200 points on 320 gives 0.625.
    // Leftward drags give 0.
    float progress = std::clamp(pan->translationInView(view().get()).x / width, 0.f, 1.f);
    switch (pan->state()) {
        case GestureRecognizer::State::Began:
            // The first frame already follows the finger.
            interactivePopBegan();
            interactivePopChanged(progress);
            break;
        case GestureRecognizer::State::Changed: interactivePopChanged(progress); break;
        case GestureRecognizer::State::Ended:
            // Past half way, or flicked, the pop goes through.
            interactivePopEnded(progress > 0.5f || pan->velocityInView(view().get()).x > kFlickVelocity);
            break;
        case GestureRecognizer::State::Cancelled:
        case GestureRecognizer::State::Failed: interactivePopEnded(false); break;
        default: break;
    }
}

void NavigationController::interactivePopBegan() {
    // When the preconditions fail, nothing starts. transition_ then stays off Interactive, so the
    // later Changed and Ended calls do nothing.
    if (stack_.size() < 2 || isTransitioning() || !isShowing()) return;
    interactiveFrom_ = stack_.back();
    interactiveTo_ = stack_[stack_.size() - 2];
    auto toView = interactiveTo_->view();
    toView->setFrame(contentFrame());
    // The screen below goes under the current one, so dragging the top view away reveals it.
    view()->insertSubviewBelow(toView, interactiveFrom_->view());
    interactiveFrom_->beginAppearanceTransition(false, true);
    interactiveTo_->beginAppearanceTransition(true, true);
    // From here isTransitioning() is true, which blocks back taps and a second swipe.
    transition_ = Transition::Interactive;
}

void NavigationController::interactivePopChanged(float progress) {
    if (transition_ != Transition::Interactive) return;
    Rect cf = contentFrame();
    float w = cf.size.width;
    Point c = cf.center();
    // Positions come from contentFrame rather than captured centers. At progress 0.5 with w=320,
    // the top view is 160 right and the one below 48 left.
    interactiveFrom_->view()->setCenter({c.x + progress * w, c.y});
    interactiveTo_->view()->setCenter({c.x - (1 - progress) * w * 0.3f, c.y});
}

void NavigationController::interactivePopEnded(bool finish) {
    if (transition_ != Transition::Interactive) return;
    // State is cleared before any callbacks, so re-entrant calls see no drag in progress.
    auto from = std::move(interactiveFrom_);
    auto to = std::move(interactiveTo_);
    interactiveFrom_ = interactiveTo_ = nullptr;
    transition_ = Transition::None;
    if (finish) {
        // The screen below is already appearing; the pop itself moves nothing more.
        stack_.pop_back();
        from->willMoveToParentViewController(nullptr);
        from->view()->removeFromSuperview();
        // The dragged view's frame is restored so it is laid out normally if it is shown again.
        from->view()->setFrame(contentFrame());
        to->view()->setFrame(contentFrame());
        syncBar();
        updateTabBar(false);
        // The same order as the animated path: removeFromParent, then the appearance ends.
        from->removeFromParentViewController();
        from->endAppearanceTransition();
        to->endAppearanceTransition();
        if (auto d = delegate()) d->navigationControllerDidShow(*this, *to, true);
    } else {
        // The screen below leaves the hierarchy again, and its frame is reset from the drag
        // offset.
        to->view()->removeFromSuperview();
        to->view()->setFrame(contentFrame());
        from->view()->setFrame(contentFrame());
        // The begun appearance directions are reversed before ending, so the top screen ends as
        // appearing and the one below as disappearing.
        from->beginAppearanceTransition(true, true);
        to->beginAppearanceTransition(false, true);
        from->endAppearanceTransition();
        to->endAppearanceTransition();
    }
}

// ---- The bar ----------------------------------------------------------------------------------

void NavigationController::syncBar() {
    std::vector<Ref<NavigationItem>> items;
    // Items go in stack order, bottom first, so the bar holds the item below the top as well as
    // the top's own.
    for (auto& c : stack_) items.push_back(c->navigationItem());
    bar_->setItems(std::move(items));
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    // A call matching the current state does nothing, including starting no animation.
    if (barHidden_ == hidden) return;
    barHidden_ = hidden;
    // Before the view loads, only the flag and the bar's hidden state change; contentFrame reads
    // the flag when the view loads.
    if (!isViewLoaded()) {
        bar_->setHidden(hidden);
        return;
    }
    float barY = Screen::main().statusBar().isHidden() ? 0 : StatusBar::kHeight;
    Rect shown = {0, barY, view()->bounds().size.width, NavigationBar::kHeight};
    // The gone frame sits just above the view's top edge, so hiding slides the bar up out of
    // sight.
    Rect gone = {0, -NavigationBar::kHeight, shown.size.width, NavigationBar::kHeight};
    // The bar stays visible during the slide even when hiding; it is hidden at the end.
    bar_->setHidden(false);
    auto bar = bar_;
    Weak<NavigationController> weak = self<NavigationController>();
    TransitionAnimator::run(
        kBarHideDuration, animated,
        [=](float p) {
            // When hiding, t runs 0 to 1 (shown to gone); when showing, it runs 1 to 0.
            float t = hidden ? p : 1 - p;
            bar->setFrame(
                {0, shown.origin.y + (gone.origin.y - shown.origin.y) * t, shown.size.width, shown.size.height});
        },
        [weak, hidden] {
            auto nav = weak.lock();
            // A later call that flipped barHidden_ wins: a quick hide then show leaves the bar
            // shown.
            if (!nav || nav->barHidden_ != hidden) return;
            nav->bar_->setHidden(hidden);
            // The top view is resized to the new contentFrame only after the slide ends.
            nav->layoutContent();
        });
}

void NavigationController::updateTabBar(bool animated) {
    // An enclosing tab bar controller hears of each stack change, e.g. to react to the new top.
    if (auto tab = tabBarController()) tab->navigationStackDidChange(*this, animated);
}

}  // namespace pf
