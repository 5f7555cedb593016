// The base of nearly every screen. Pushed onto a ZVNavigationController it makes its own
// transition: the navigation controller pushes without animation and hands the screen a
// screenshot of the screen it covers; the screen lays that screenshot (with a dimming mask and a
// thin shadow) beside the navigation view in its superview, slides the navigation view in from
// the right, and lets one finger drag the whole navigation view to the right to go back. A back
// that finishes posts "PopAnimationDidFinish" and the navigation controller pops for real.
//
//   class FeedbackScreen : public ZVViewController {
//       void hidesKeyboard() override { view()->endEditing(true); }
//       void willPopToPrevious() override { countdown_->invalidate(); }
//   };
//   nav->pushViewController(pf::make<FeedbackScreen>(), true);
//
// What a screen starts (requests, timers, observers, delayed calls) goes into its lifetime();
// the lifetime is cleared when the screen leaves the navigation stack (right after
// willPopToPrevious for a slide-out) and when the screen is destroyed, so nothing it started
// calls it afterwards. The lifecycle operations check that they run on the main thread.
#pragma once

#include <functional>

#include "pf/graphics/Geometry.h"
#include "pf/graphics/Image.h"
#include "pf/ui/GestureRecognizer.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/PanGestureRecognizer.h"
#include "pf/runtime/Lifetime.h"
#include "pf/ui/ViewController.h"

// Posted (object: the screen's navigation controller) when a slide-out has finished.
inline constexpr const char* kZVPopAnimationDidFinishNotification = "PopAnimationDidFinish";

class ZVViewController : public pf::ViewController {
public:
    static constexpr double kSlideDuration = 0.3;
    static constexpr float kShadowWidth = 5;
    static constexpr float kMaskAlpha = 0.6f;

    ZVViewController();
    ~ZVViewController() override;

    // Given by the navigation controller before it pushes this screen.
    void setPreviousControllerScreeshot(const pf::Ref<const pf::Image>& screenshot);
    const pf::Ref<const pf::Image>& previousControllerScreeshot() const { return previousControllerScreeshot_; }
    void enableNavigationAnimation() { navigationAnimation_ = true; }

    // Inside a ZVModalNavigationController these hand the call to it, so that its own slide-down
    // runs; elsewhere the platform's dismissal runs. (They hide the platform's names: a call
    // made through a plain pf::ViewController reference dismisses the platform's way.)
    void dismissModalViewControllerAnimated(bool animated);
    void dismissViewController(bool animated, std::function<void()> completion = {});

    // Called when a pan-back begins; screens with text input end editing here.
    virtual void hidesKeyboard() {}
    // The pan-back's action; also the target of a recognizer a screen swaps in through setPanGR.
    void pan(const pf::Ref<pf::GestureRecognizer>& recognizer);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void willMoveToParentViewController(const pf::Ref<pf::ViewController>& parent) override;
    void didMoveToParentViewController(const pf::Ref<pf::ViewController>& parent) override;

    // What this screen started and must not outlive it (see above).
    pf::Lifetime& lifetime() { return lifetime_; }

    // The slide-out; the navigation controller calls it for an animated pop. Does nothing while
    // a slide-out is already running, so a second back pops no second screen.
    virtual void doPopAnimation();
    // Called by the navigation controller on the top screen just before a finished slide-out
    // becomes the real pop; screens with running work stop it here.
    virtual void willPopToPrevious() {}

    const pf::Ref<pf::PanGestureRecognizer>& panGR() const { return panGR_; }
    void setPanGR(const pf::Ref<pf::PanGestureRecognizer>& recognizer) { panGR_ = recognizer; }
    bool ios7PushStyle() const { return ios7PushStyle_; }
    void setIos7PushStyle(bool on) { ios7PushStyle_ = on; }
    const pf::Ref<pf::ImageView>& backgroundImageView() const { return backgroundImageView_; }
    void setBackgroundImageView(const pf::Ref<pf::ImageView>& view) { backgroundImageView_ = view; }

    // A slide-out (a finishing pan or doPopAnimation) is running.
    bool isSlidingOut() const { return slidingOut_; }

private:
    // What every step measures against: the navigation controller's view, its size and
    // vertical origin, and the view the screenshot views share with it.
    struct Stage {
        pf::Ref<pf::View> nav;
        pf::Ref<pf::View> superview;
        float W = 0, H = 0, y = 0;
    };
    bool stage(Stage& s, bool ownNavigationOnly);
    bool inZVNavigationWithBelow() const;
    void buildScreenshotViews(const Stage& s);
    void setCovered(const Stage& s);
    void setUncovered(const Stage& s);
    void slideOut(const Stage& s);
    void removeScreenshotViews();

    bool ios7PushStyle_ = true;
    pf::Ref<const pf::Image> previousControllerScreeshot_;
    bool navigationAnimation_ = false;
    pf::Point startPoint_;
    pf::Ref<pf::ImageView> backgroundImageView_;
    pf::Ref<pf::View> maskView_;
    pf::Ref<pf::ImageView> shadowImageView_;
    pf::Ref<pf::PanGestureRecognizer> panGR_;
    bool everAppear_ = false;
    bool slidingOut_ = false;
    pf::Lifetime lifetime_;  // last member: cleared first when the screen goes
};
