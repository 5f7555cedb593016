// A navigation controller that, presented modally, slides itself up over a screenshot of the
// screen that presented it and down again when dismissed. The presenting ZVNavigationController
// hands it the screenshot (and asks for the animation) before presenting it without the
// platform's animation; the slide-up runs once the controller is on screen.
#pragma once

#include <functional>

#include "pf/graphics/Image.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/NavigationController.h"

// Posted (object: the modal navigation controller) when its slide-down has finished.
inline constexpr const char* kZVDismissAnimationDidFinishNotification = "DismissAnimationDidFinish";

class ZVModalNavigationController : public pf::NavigationController {
public:
    static constexpr double kSlideDuration = 0.25;
    static constexpr float kMaskAlpha = 0.8f;

    using pf::NavigationController::NavigationController;
    ~ZVModalNavigationController() override;

    void setPreviousControllerScreeshot(const pf::Ref<const pf::Image>& screenshot);
    const pf::Ref<const pf::Image>& previousControllerScreeshot() const { return previousControllerScreeshot_; }
    void enablePresentAnimation() { presentAnimation_ = true; }
    void viewDidAppear(bool animated) override;
    // The slide-down; posts "DismissAnimationDidFinish" when done.
    virtual void doDismissAnimation();

    // The dismissal the screens inside hand over; the platform's here, a ZVNavigationController
    // slides down instead.
    virtual void dismissViewController(bool animated, std::function<void()> completion = {});
    void dismissModalViewControllerAnimated(bool animated) { dismissViewController(animated, {}); }

    const pf::Ref<pf::ImageView>& backgroundImageView() const { return backgroundImageView_; }
    const pf::Ref<pf::View>& maskView() const { return maskView_; }
    // The slide-down is running.
    bool isDismissing() const { return dismissing_; }
    // The slides count as the presentation and the dismissal they stand for.
    bool isBeingPresented() const override { return pf::NavigationController::isBeingPresented() || slidingUp_; }
    bool isBeingDismissed() const override { return pf::NavigationController::isBeingDismissed() || dismissing_; }

protected:
    // Takes the slide's views out of the container (once the real dismissal has happened).
    void removeSlideViews();
    // The callback of a dismissal that slides down, run after the real dismissal.
    std::function<void()> dismissCompletion_;

private:
    void makeSlideViews();

    pf::Ref<const pf::Image> previousControllerScreeshot_;
    bool presentAnimation_ = false;
    bool everAppear_ = false;
    bool dismissing_ = false;
    bool slidingUp_ = false;
    pf::Ref<pf::ImageView> backgroundImageView_;
    pf::Ref<pf::View> maskView_;
};
