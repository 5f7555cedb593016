/*
 * Draws a screen's own push and pop over a snapshot of the screen below. On the first appearance
 * inside a ZVNavigationController with a screen below, a screenshot view, a black dimming mask and
 * a shadow strip are inserted under the navigation view in its superview, and the navigation view
 * slides in from the right if the push was animated. A one-finger pan, or doPopAnimation, moves
 * the same views back. A finished slide-out posts the pop-finished notification with the
 * navigation controller as object, and that controller then pops for real. Every geometry step
 * measures from a Stage filled by stage().
 */
#include "ZVKits/ZVViewController/ZVViewController.h"

#include <algorithm>

#include "ZVKits/ZVViewController/ZVModalNavigationController.h"
#include "ZVKits/ZVViewController/ZVNavigationController.h"
#include "pf/foundation/Bundle.h"
#include "pf/runtime/MainThread.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/NavigationController.h"

using pf::Point;
using pf::Rect;
using pf::Ref;
using pf::View;

namespace {

// The thin vertical shadow the sliding navigation view casts on the screenshot below it.
Ref<const pf::Image> shadowLineImage() {
    // Loaded once, on first use; a missing resource leaves the shadow view without an image.
    static Ref<const pf::Image> image = [] {
        auto path = pf::Bundle::main().pathForResource("v_shadow_line", "png");
        return path ? Ref<const pf::Image>(pf::Image::fromArtworkFile(*path)) : nullptr;
    }();
    return image;
}

}  // namespace

ZVViewController::ZVViewController() { ios7PushStyle_ = true; }

// The screenshot views live in the navigation view's superview, not in this screen's view, so they
// have to be taken out explicitly.
ZVViewController::~ZVViewController() { removeScreenshotViews(); }

void ZVViewController::setPreviousControllerScreeshot(const Ref<const pf::Image>& screenshot) {
    previousControllerScreeshot_ = screenshot;
}

void ZVViewController::dismissModalViewControllerAnimated(bool animated) { dismissViewController(animated, {}); }

void ZVViewController::dismissViewController(bool animated, std::function<void()> completion) {
    if (auto modal = pf::cast<ZVModalNavigationController>(navigationController())) {
        modal->dismissViewController(animated, std::move(completion));
        return;
    }
    pf::ViewController::dismissViewController(animated, std::move(completion));
}

// ---- Geometry ---------------------------------------------------------------------------------

bool ZVViewController::stage(Stage& s, bool ownNavigationOnly) {
    auto nav = navigationController();
    // False outside a navigation controller, under a non-ZV one when ownNavigationOnly is set, or
    // before the navigation view has a superview; callers then skip all geometry.
    if (!nav || (ownNavigationOnly && !pf::cast<ZVNavigationController>(nav))) return false;
    s.nav = nav->view();
    s.superview = s.nav->superview();
    if (!s.superview) return false;
    s.W = s.nav->bounds().size.width;
    s.H = s.nav->bounds().size.height;
    // y keeps the navigation view's vertical origin, so every later frame moves the view only
    // horizontally.
    s.y = s.nav->frame().origin.y;
    return true;
}

bool ZVViewController::inZVNavigationWithBelow() const {
    auto nav = pf::cast<ZVNavigationController>(navigationController());
    return nav && nav->viewControllers().size() > 1;
}

// The screen below, pushed aside: half a width to the left, or shrunk inside a margin.
void ZVViewController::setCovered(const Stage& s) {
    if (!backgroundImageView_) return;
    if (ios7PushStyle_) {
        // Example with W = 320 and H = 568: the size stays 320 by 568 and the center goes to (0,
        // 284), so the screenshot spans x from -160 to 160, half of it off screen.
        backgroundImageView_->setBounds({0, 0, s.W, s.H});
        backgroundImageView_->setCenter({0, s.H / 2});
    } else {
        // With W = 320 and H = 568 this frame is (6, 8, 308, 552).
        backgroundImageView_->setFrame({6, 8, s.W - 12, s.H - 16});
    }
}

void ZVViewController::setUncovered(const Stage& s) {
    // The full superview bounds, which is the screen below back in place as the navigation view
    // leaves.
    if (backgroundImageView_) backgroundImageView_->setFrame(s.superview->bounds());
}

// ---- Lifecycle --------------------------------------------------------------------------------

void ZVViewController::viewDidLoad() {
    PF_CHECK_MAIN_THREAD();
    pf::ViewController::viewDidLoad();
    setEdgesForExtendedLayout(EdgeNone);
    setExtendedLayoutIncludesOpaqueBars(false);
}

void ZVViewController::viewWillAppear(bool animated) {
    PF_CHECK_MAIN_THREAD();
    pf::ViewController::viewWillAppear(animated);
    auto nav = navigationController();
    // The recognizer is added once, and only when there is a screen below to go back to, so the
    // root never gets one.
    if (!panGR_ && nav && nav->viewControllers().size() > 1) {
        panGR_ = pf::make<pf::PanGestureRecognizer>(pf::Action(self<ZVViewController>(), &ZVViewController::pan));
        panGR_->setMaximumNumberOfTouches(1);
        view()->addGestureRecognizer(panGR_);
    }
    Stage s;
    // Screenshot views are built only before the first appearance; later appearances, such as
    // coming back from a pushed screen, keep the views already there.
    if (everAppear_ || !inZVNavigationWithBelow() || !stage(s, true)) return;
    buildScreenshotViews(s);
}

void ZVViewController::buildScreenshotViews(const Stage& s) {
    // An existing screenshot view is shown again, because the navigation controller hides it while
    // a presentation covers the stack.
    if (!backgroundImageView_) {
        backgroundImageView_ = pf::make<pf::ImageView>(s.superview->bounds());
        backgroundImageView_->setImage(previousControllerScreeshot_);
        // Bottom to top: screenshot, mask, shadow, then the navigation view. The mask dims only
        // the screenshot, and the shadow lies over both.
        s.superview->insertSubviewBelow(backgroundImageView_, s.nav);
    } else {
        backgroundImageView_->setHidden(false);
    }
    if (!maskView_) {
        maskView_ = pf::make<View>(s.superview->bounds());
        maskView_->setBackgroundColor(pf::Color::black());
        // The mask starts clear and reaches kMaskAlpha at rest or at the end of the slide-in.
        maskView_->setAlpha(0);
        s.superview->insertSubviewAbove(maskView_, backgroundImageView_);
    }
    if (!shadowImageView_) {
        shadowImageView_ = pf::make<pf::ImageView>(Rect(0, 0, kShadowWidth, s.H));
        shadowImageView_->setBackgroundColor(pf::Color::clear());
        shadowImageView_->setOpaque(false);
        shadowImageView_->setImage(shadowLineImage());
        s.superview->insertSubviewAbove(shadowImageView_, maskView_);
    }
    if (!navigationAnimation_) {
        // No slide-in: the screen below rests in the margin geometry whatever the push style.
        s.nav->setAlpha(1);
        backgroundImageView_->setFrame({6, 8, s.W - 12, s.H - 16});
        maskView_->setAlpha(kMaskAlpha);
        shadowImageView_->setFrame({-kShadowWidth, 0, kShadowWidth, s.H});
    } else {
        // Only the screenshot shows until the slide-in starts.
        s.nav->setAlpha(0);
    }
}

void ZVViewController::viewDidAppear(bool animated) {
    PF_CHECK_MAIN_THREAD();
    pf::ViewController::viewDidAppear(animated);
    Stage s;
    // Same gate as viewWillAppear. everAppear_ is set only here, so the slide-in runs at most once
    // per screen.
    if (everAppear_ || !inZVNavigationWithBelow() || !stage(s, true)) return;
    everAppear_ = true;
    // A stack coming on screen with this screen on top tells it before its view is in the
    // window; the screenshot views go in now.
    if (!backgroundImageView_) buildScreenshotViews(s);
    if (!navigationAnimation_) return;
    // Start: the navigation view sits one width to the right, with its shadow just left of its
    // edge.
    s.nav->setFrame({s.W, s.y, s.W, s.H});
    if (shadowImageView_) shadowImageView_->setFrame({s.W - kShadowWidth, 0, kShadowWidth, s.H});
    s.nav->setAlpha(1);
    auto self = this->self<ZVViewController>();
    // The block captures the screen and a copy of the Stage, so both outlive this call until the
    // animation runs.
    View::animate(kSlideDuration, [self, s] {
        s.nav->setFrame({0, s.y, s.W, s.H});
        self->setCovered(s);
        if (self->maskView_) self->maskView_->setAlpha(kMaskAlpha);
        if (self->shadowImageView_) self->shadowImageView_->setFrame({-kShadowWidth, 0, kShadowWidth, s.H});
    });
}

void ZVViewController::willMoveToParentViewController(const Ref<pf::ViewController>& parent) {
    PF_CHECK_MAIN_THREAD();
    pf::ViewController::willMoveToParentViewController(parent);
    // Leaving the navigation stack: what the screen started stops here, before the pop settles.
    if (!parent && pf::cast<pf::NavigationController>(parentViewController())) lifetime_.clear();
}

void ZVViewController::didMoveToParentViewController(const Ref<pf::ViewController>& parent) {
    pf::ViewController::didMoveToParentViewController(parent);
    // Off the stack the screenshot views have nothing left to show; they would otherwise wait
    // under the navigation view for as long as anything holds this screen.
    if (!parent) removeScreenshotViews();
}

void ZVViewController::removeScreenshotViews() {
    if (maskView_) maskView_->removeFromSuperview();
    if (backgroundImageView_) backgroundImageView_->removeFromSuperview();
    if (shadowImageView_) shadowImageView_->removeFromSuperview();
}

// ---- Pan-back ---------------------------------------------------------------------------------

void ZVViewController::pan(const Ref<pf::GestureRecognizer>& recognizer) {
    using State = pf::GestureRecognizer::State;
    Stage s;
    // Nothing happens outside a ZVNavigationController with a screen below, or before the
    // navigation view has a superview.
    if (!recognizer || !inZVNavigationWithBelow() || !stage(s, true)) return;
    State state = recognizer->state();
    // A running slide-out owns the navigation view; a finger must not start a second pop.
    if (state == State::Failed || slidingOut_) return;
    // Measured in the superview, which does not move with the dragged navigation view.
    Point location = recognizer->locationInView(s.superview.get());
    switch (state) {
        case State::Began:
            startPoint_ = location;
            hidesKeyboard();
            break;
        case State::Changed: {
            float dx = location.x - startPoint_.x;
            // p is the drag as a fraction of the width, and a zero width gives 1. Example: W = 320
            // dragged 80 points right gives p = 0.25, a mask alpha of 0.45 and, in the half-width
            // style, a screenshot center at x = 40.
            float p = s.W > 0 ? dx / s.W : 1;
            if (maskView_) maskView_->setAlpha((1 - p) * kMaskAlpha);
            if (backgroundImageView_) {
                if (ios7PushStyle_) {
                    backgroundImageView_->setCenter({(s.W / 2) * p, s.H / 2});
                } else {
                    float q = 1 - p;
                    // With p = 0.25, W = 320 and H = 568 the frame is (4.5, 6, 311, 556).
                    backgroundImageView_->setFrame({6 * q, 8 * q, s.W - 12 * q, s.H - 16 * q});
                }
            }
            // A drag to the left of the start point is clamped, so the navigation view never moves
            // left of x = 0.
            float x = std::max(dx, 0.f);
            s.nav->setFrame({x, s.y, s.W, s.H});
            if (shadowImageView_) shadowImageView_->setFrame({x - kShadowWidth, 0, kShadowWidth, s.H});
            break;
        }
        case State::Ended:
        case State::Cancelled:
            // The release completes the back only past a third of the width (over about 106.7
            // points for W = 320); otherwise the views spring back.
            if (s.nav->frame().origin.x > s.W / 3) {
                slideOut(s);
            } else {
                auto self = this->self<ZVViewController>();
                View::animate(kSlideDuration, [self, s] {
                    s.nav->setFrame({0, s.y, s.W, s.H});
                    self->setCovered(s);
                });
            }
            break;
        default: break;
    }
}

// ---- Slide-out --------------------------------------------------------------------------------

void ZVViewController::doPopAnimation() {
    Stage s;
    // Accepts any navigation controller, and first sets the covered rest state so the slide-out
    // always starts from it.
    if (slidingOut_ || !stage(s, false)) return;
    setCovered(s);
    if (maskView_) {
        maskView_->setFrame(s.superview->bounds());
        maskView_->setAlpha(kMaskAlpha);
    }
    if (shadowImageView_) shadowImageView_->setFrame({-kShadowWidth, 0, kShadowWidth, s.H});
    slideOut(s);
}

void ZVViewController::slideOut(const Stage& s) {
    // Set before the animation and cleared only in its completion, so pan and doPopAnimation
    // ignore input until the pop has been posted.
    slidingOut_ = true;
    auto self = this->self<ZVViewController>();
    // Held weakly: if the navigation controller is gone when the slide ends, nothing is posted.
    pf::Weak<pf::NavigationController> weakNav = navigationController();
    View::animate(
        kSlideDuration,
        [self, s] {
            s.nav->setFrame({s.W, s.y, s.W, s.H});
            if (self->shadowImageView_) self->shadowImageView_->setFrame({s.W - kShadowWidth, 0, kShadowWidth, s.H});
            self->setUncovered(s);
            if (self->maskView_) self->maskView_->setAlpha(0);
        },
        [self, s, weakNav](bool) {
            // The navigation view goes back to x = 0 without animation, so it is in place for the
            // screen below once the controller pops.
            s.nav->setFrame({0, s.y, s.W, s.H});
            auto nav = weakNav.lock();
            if (nav) pf::NotificationCenter::defaultCenter().post(kZVPopAnimationDidFinishNotification, nav);
            self->slidingOut_ = false;
        });
}
