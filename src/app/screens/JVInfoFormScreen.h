// What the two forms on one info share (feedback "反馈" and report "举报"): the reason buttons with
// their radio images, the message view with its placeholder, the send button in the navigation
// bar, the progress HUD whose close cancels the request, the form moved above the keyboard while
// the screen is visible, and a vertical swipe that ends editing. Presented modally by the info
// detail screen's action sheet.
#pragma once

#include <vector>

#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "pf/runtime/Lifetime.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/TextView.h"
#include "ui/JVRouter.h"
#include "ui/JovaBaseViewController.h"
#include "ui/ZVSimpleHUD.h"

class ZVTaskFacade;

class JVInfoFormScreen : public JovaBaseViewController,
                         public pf::TextViewDelegate,
                         public ZVSimpleHUDDelegate,
                         public JVRoutable {
public:
    static constexpr double kFormSlide = 0.15;
    static constexpr double kCloseDelay = 1.5;
    static constexpr int64_t kTitleTag = 100;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void typeButtonPressed(pf::Button& button);
    void sendMessage();
    void onReportResult(pf::Ref<ZVTaskResult> result);
    void closeButtonPressed();
    void hideKeyboard();
    void hudWasCanceled(const pf::Value& context) override;
    void keyboardFrameWillChange(const pf::Notification& notification);
    void configView();
    void textViewDidChange(pf::TextView& view) override;

    int32_t selectType() const { return selectType_; }
    const pf::Ref<pf::View>& contentView() const { return contentView_; }
    const pf::Ref<pf::TextView>& messageView() const { return messageView_; }
    const pf::Ref<ZVTaskFacade>& task() const { return task_; }
    pf::Ref<pf::Button> sendButton();

protected:
    struct Choice {
        int64_t buttonTag, radioTag, labelTag;
        std::string text;
    };
    virtual const char* screenTitle() const = 0;
    virtual const char* placeholder() const = 0;
    virtual const char* formTitle() const = 0;
    virtual std::vector<Choice> choices() const = 0;
    // Whether "提交" may be pressed now.
    virtual bool canSend() const = 0;
    // Starts the request (the checks and the HUD are done); answers its handle.
    virtual pf::Ref<ZVTaskFacade> startRequest(pf::Action observer) = 0;
    virtual const char* successText() const = 0;
    virtual const char* failureText() const = 0;
    // The message trimmed of white space and line breaks.
    std::string trimmedMessage() const;
    void updateSendButton();

    pf::Ref<ZVTaskFacade> task_;
    int32_t selectType_ = 0;
    pf::Ref<pf::View> contentView_;
    pf::Ref<pf::ImageView> bgImageView_;
    pf::Ref<pf::TextView> messageView_;

private:
    pf::Lifetime visibleLifetime_;  // the keyboard observer while the screen shows
};
