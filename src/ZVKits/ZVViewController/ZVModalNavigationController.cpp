/*
 * Runs the slide-up after the controller first appears and the slide-down on request, using two
 * views placed in the container rather than in this view: the screenshot image below the
 * controller and a black mask above that image. Flags mark each slide while it runs and are
 * cleared in the animation's completion, which then calls modalTransitionDidEnd.
 */
#include "ZVKits/ZVViewController/ZVModalNavigationController.h"

#include "pf/runtime/NotificationCenter.h"

using pf::Rect;
using pf::Ref;
using pf::View;

// The slide's views sit in the superview, so they are taken out explicitly rather than going with
// this view.
ZVModalNavigationController::~ZVModalNavigationController() { removeSlideViews(); }

void ZVModalNavigationController::setPreviousControllerScreeshot(const Ref<const pf::Image>& screenshot) {
    previousControllerScreeshot_ = screenshot;
}

void ZVModalNavigationController::dismissViewController(bool animated, std::function<void()> completion) {
    pf::ViewController::dismissViewController(animated, std::move(completion));
}

void ZVModalNavigationController::removeSlideViews() {
    if (maskView_) maskView_->removeFromSuperview();
    if (backgroundImageView_) backgroundImageView_->removeFromSuperview();
}

void ZVModalNavigationController::viewDidAppear(bool animated) {
    pf::NavigationController::viewDidAppear(animated);
    // Only once, only when asked for, and only with the root screen on the stack; a stack already
    // holding more screens skips the slide.
    if (everAppear_ || !presentAnimation_ || viewControllers().size() != 1) return;
    auto own = view();
    auto superview = own->superview();
    if (!superview) return;
    everAppear_ = true;
    float W = own->bounds().size.width, H = own->bounds().size.height;
    // Starts one full height below and slides to y 0; for a 320x568 view it begins at (0, 568).
    own->setFrame({0, H, W, H});
    makeSlideViews();
    auto background = backgroundImageView_;
    auto mask = maskView_;
    slidingUp_ = true;
    auto self = this->self<ZVModalNavigationController>();
    View::animate(
        kSlideDuration,
        [own, background, mask, W, H] {
            own->setFrame({0, 0, W, H});
            // The screenshot ends inset 5 points at each side and 8 at top and bottom: 310x552 at
            // (5, 8) for a 320x568 view.
            background->setFrame({5, 8, W - 10, H - 16});
            mask->setAlpha(kMaskAlpha);
        },
        [self](bool) {
            self->slidingUp_ = false;
            self->modalTransitionDidEnd();
        });
}

void ZVModalNavigationController::makeSlideViews() {
    auto own = view();
    auto superview = own->superview();
    // Each view is made only when absent, so a later call keeps what exists; the mask spans the
    // whole container and sits above the screenshot.
    if (!backgroundImageView_) {
        backgroundImageView_ = pf::make<pf::ImageView>(own->bounds());
        backgroundImageView_->setImage(previousControllerScreeshot_);
        superview->insertSubviewBelow(backgroundImageView_, own);
    }
    if (!maskView_) {
        maskView_ = pf::make<View>(superview->bounds());
        maskView_->setBackgroundColor(pf::Color::black());
        maskView_->setAlpha(0);
        superview->insertSubviewAbove(maskView_, backgroundImageView_);
    }
}

void ZVModalNavigationController::doDismissAnimation() {
    auto own = view();
    auto superview = own->superview();
    // A second dismissal while sliding down would post twice.
    if (!superview || dismissing_) return;
    dismissing_ = true;
    // Presented without the slide-up, there is nothing below yet; the presenting screen has
    // left the window, so the screenshot must show through as the controller slides away.
    if (previousControllerScreeshot_ && (!backgroundImageView_ || !maskView_)) makeSlideViews();
    float W = own->bounds().size.width, H = own->bounds().size.height;
    auto background = backgroundImageView_;
    auto mask = maskView_;
    // The slide-down starts from where the slide-up ended, inset screenshot and darkened mask, and
    // plays it in reverse.
    if (background) background->setFrame({5, 8, W - 10, H - 16});
    if (mask) {
        mask->setFrame(superview->bounds());
        mask->setAlpha(kMaskAlpha);
    }
    auto self = this->self<ZVModalNavigationController>();
    View::animate(
        kSlideDuration,
        [own, superview, background, mask, W, H] {
            own->setFrame({0, H, W, H});
            if (background) background->setFrame(superview->bounds());
            if (mask) mask->setAlpha(0);
        },
        [self, own, superview](bool) {
            // Once off screen, the view's frame is set back to the container's bounds.
            own->setFrame(superview->bounds());
            self->dismissing_ = false;
            pf::NotificationCenter::defaultCenter().post(kZVDismissAnimationDidFinishNotification, self);
            // The real dismissal above has run what waited, unless nothing took the slide's end up.
            self->modalTransitionDidEnd();
        });
}
