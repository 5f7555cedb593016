// The application feedback form ("意见反馈"): the user's text and a contact, sent with the zipped
// log folder to the feedback service. Presented modally by the settings screen (router:
// "JVFeedbackViewController"). A leftward swipe on the form opens the file log
// (JVLogViewerViewController). Hub: feedbackWithUserSuggest (DataEngineFeedback). Observes the
// keyboard's frame and hide notifications.
#pragma once

#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "ZVKits/ZVViewController/ZVViewController.h"
#include "pf/runtime/Notification.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/ScrollView.h"
#include "pf/ui/SwipeGestureRecognizer.h"
#include "pf/ui/TextField.h"
#include "pf/ui/TextView.h"
#include "ui/JVRouter.h"
#include "ui/ScreenServices.h"
#include "ui/ZVSimpleHUD.h"

class ZVTaskFacade;

// Acts as its own text view, text field and HUD delegate, so its callbacks arrive on this object.
// It also takes routes, and ScreenServices is inherited as protected so those services stay inside
// the class.
class JVFeedbackViewController : public ZVViewController,
                                 public pf::TextViewDelegate,
                                 public pf::TextFieldDelegate,
                                 public ZVSimpleHUDDelegate,
                                 public JVRoutable,
                                 protected ScreenServices {
public:
    static constexpr const char* kSendingContext = "facebackSending";
    static constexpr double kFitDuration = 0.3;
    static constexpr float kContentHeight = 200;

    // Route parameters are ignored, so the router can open this form with any dictionary.
    void applyRouteParameters(const pf::Dictionary&) override {}

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void sendMessage();
    void feedbackReturn(pf::Ref<ZVTaskResult> result);
    void pressBack();
    // Overrides a base-class hook, so the base class can end editing through this controller.
    void hidesKeyboard() override;
    void keyboardDidChange(const pf::Notification& notification);
    void fitCurrentKeboardWithContentHeight();
    void resetViewPosition();
    void showFileLog();
    void hudWasCanceled(const pf::Value& context) override;

    void textViewDidBeginEditing(pf::TextView& view) override;
    void textViewDidChange(pf::TextView& view) override;
    void textFieldDidBeginEditing(pf::TextField& field) override;
    bool textFieldShouldReturn(pf::TextField& field) override;

    // These getters return const references to the held Refs, so callers read the views and the
    // task without taking or replacing them.
    const pf::Ref<ZVTaskFacade>& feedbackTask() const { return feedbackTask_; }
    float currentKeyboardHeight() const { return currentKeyboardHeight_; }
    const pf::Ref<pf::TextView>& contentTextView() const { return contentTextView_; }
    const pf::Ref<pf::TextField>& emailTextField() const { return emailTextField_; }
    const pf::Ref<pf::ScrollView>& scrollView() const { return scrollView_; }
    const pf::Ref<pf::Label>& contentTipsLabel() const { return contentTipsLabel_; }
    const pf::Ref<pf::SwipeGestureRecognizer>& swipeGR() const { return swipeGR_; }

private:
    // A shared pf::Ref, which is why a forward declaration of ZVTaskFacade is enough in this
    // header.
    pf::Ref<ZVTaskFacade> feedbackTask_;
    // Starts at zero until a keyboard height is stored.
    float currentKeyboardHeight_ = 0;
    pf::Ref<pf::SwipeGestureRecognizer> swipeGR_;
    pf::Ref<pf::TextView> contentTextView_;
    pf::Ref<pf::TextField> emailTextField_;
    pf::Ref<pf::ScrollView> scrollView_;
    pf::Ref<pf::Label> contentTipsLabel_;
    pf::Ref<pf::ImageView> contentBackground_;
    // Unlike the other views, this one has no getter, so only the controller's own code reaches
    // it.
    pf::Ref<pf::ImageView> emailBackgound_;
};
