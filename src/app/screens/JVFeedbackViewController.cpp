/*
 * Runs the feedback form inside a scroll view: a multi-line text view with a hint laid over its
 * first line, and an optional contact field. sendMessage trims both, refuses empty feedback, shows
 * a cancellable progress HUD and sends the pair through DataEngineFeedback. feedbackReturn reports
 * the outcome and closes the screen on success. Keyboard frame and hide notifications resize the
 * scroll view so the fields stay above the keyboard, and a left swipe pushes the log viewer.
 */
#include "app/screens/JVFeedbackViewController.h"

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "app/DataEngineFeedback.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Text.h"
#include "pf/ui/Keyboard.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"

// ---- Layout ---------------------------------------------------------------------------------------

void JVFeedbackViewController::loadView() {
    // The root is 320 wide and 64 points shorter than the screen.
    auto root = pf::make<pf::View>(pf::Rect(0, 0, 320, pf::Screen::main().bounds().size.height - 64));
    scrollView_ = pf::make<pf::ScrollView>(root->bounds());
    scrollView_->setBackgroundColor(pf::Color::clear());
    root->addSubview(scrollView_);

    contentBackground_ = pf::make<pf::ImageView>(pf::Rect(10, 10, 300, 130));
    // The text view sits 4 points in from the background's left and 2 from its top.
    contentTextView_ = pf::make<pf::TextView>(pf::Rect(14, 12, 292, 126));
    contentTextView_->setBackgroundColor(pf::Color::clear());
    contentTipsLabel_ = pf::make<pf::Label>(pf::Rect(20, 18, 280, 20));
    contentTipsLabel_->setBackgroundColor(pf::Color::clear());
    contentTipsLabel_->setText("说说你的意见或建议吧");
    // The hint takes no touches, so a tap on it reaches the text view beneath.
    contentTipsLabel_->setUserInteractionEnabled(false);
    emailBackgound_ = pf::make<pf::ImageView>(pf::Rect(10, 150, 300, 40));
    emailTextField_ = pf::make<pf::TextField>(pf::Rect(18, 150, 284, 40));
    emailTextField_->setPlaceholder("联系方式（QQ、邮箱或手机，选填）");
    emailTextField_->setReturnKeyType(pf::ReturnKeyType::Send);
    for (const auto& v : std::vector<pf::Ref<pf::View>>{contentBackground_, contentTextView_, contentTipsLabel_,
                                                        emailBackgound_, emailTextField_})
        scrollView_->addSubview(v);
    setView(root);
}

void JVFeedbackViewController::viewDidLoad() {
    ZVViewController::viewDidLoad();
    auto me = self<JVFeedbackViewController>();
    auto& theme = themeManager();
    JV::setCustomTitle(*navigationItem(), "意见反馈");
    view()->setBackgroundColor(theme.getColorDicWithKey("kPublicMainBgColor"));
    ThemedText::styleLabel(contentTipsLabel_, "kPublicInputNotificationTextColor", "kPublicInputNotificationTextSize");
    contentTextView_->setFont(pf::Font::systemFont(15));
    // The hint lies on the text view's first line, so what is typed starts where the hint did.
    contentTipsLabel_->setFrame(contentTextView_->convertRect(contentTextView_->firstLineRect(), scrollView_.get()));
    emailTextField_->setFont(pf::Font::systemFont(15));
    contentTextView_->setDelegate(me);
    emailTextField_->setDelegate(me);
    JV::setRightButtonWithTitle(*navigationItem(), "提交", pf::Action(me, &JVFeedbackViewController::sendMessage));
    JV::setCancelButtonWithTarget(*navigationItem(), pf::Action(me, &JVFeedbackViewController::pressBack));
    // The content stays exactly as wide as the scroll view and kContentHeight tall.
    scrollView_->setContentSize(pf::Size(scrollView_->bounds().size.width, kContentHeight));
    // Both backgrounds use the same text-area picture with 10-point insets on each side, at their
    // different sizes.
    contentBackground_->setImage(CustomDir::imageWithFileName("form_textarea", pf::EdgeInsets{10, 10, 10, 10}));
    emailBackgound_->setImage(CustomDir::imageWithFileName("form_textarea", pf::EdgeInsets{10, 10, 10, 10}));

    swipeGR_ = pf::make<pf::SwipeGestureRecognizer>(pf::Action(me, [this] { showFileLog(); }));
    swipeGR_->setDirection(pf::SwipeGestureRecognizer::Left);
    view()->addGestureRecognizer(swipeGR_);

    // A keyboard frame change refits the scroll view above the keyboard, and hiding the keyboard
    // gives the scroll view the whole view back.
    lifetime().observe(pf::Keyboard::DidChangeFrameNotification, {},
                       [this](const pf::Notification& n) { keyboardDidChange(n); });
    lifetime().observe(pf::Keyboard::DidHideNotification, {}, [this](const pf::Notification&) { resetViewPosition(); });
}

void JVFeedbackViewController::viewDidAppear(bool animated) {
    ZVViewController::viewDidAppear(animated);
    // Focusing the text view on each appearance raises the keyboard, whose notifications then
    // shrink the scroll view.
    contentTextView_->becomeFirstResponder();
}

// ---- Results --------------------------------------------------------------------------------------

void JVFeedbackViewController::feedbackReturn(pf::Ref<ZVTaskResult> result) {
    feedbackTask_.reset();
    // A null result counts as a failure; the error is passed only when there is a result.
    if (!result || !result->isSuccess()) {
        ZVSimpleHUD::showError(result ? result->error() : std::nullopt, "提交失败，请稍后再试");
        return;
    }
    ZVSimpleHUD::showWithTitle("已收录，感谢你的反馈", "");
    // The screen closes only on success; on failure the typed text stays for another try.
    pressBack();
}

// ---- Actions --------------------------------------------------------------------------------------

void JVFeedbackViewController::sendMessage() {
    ZVConsole::write("messageSend:");
    // A send in flight is cancelled first, so at most one request is pending.
    if (feedbackTask_) feedbackTask_->cancel();
    feedbackTask_.reset();
    std::string text = pf::text::trimWhitespaceAndNewlines(contentTextView_->text());
    std::string contact = pf::text::trimWhitespaceAndNewlines(emailTextField_->text());
    // Only the feedback text is required; an empty contact is sent as it is.
    if (text.empty()) {
        ZVSimpleHUD::showWithTitle("多少留下一点宝贵意见吧", "");
        return;
    }
    auto me = self<JVFeedbackViewController>();
    // The HUD gets this controller as its delegate, so cancelling the HUD runs hudWasCanceled,
    // which cancels the request.
    ZVSimpleHUD::showProgressWithMessage("提交中…", pf::Value(kSendingContext),
                                         std::static_pointer_cast<ZVSimpleHUDDelegate>(me));
    feedbackTask_ = DataEngineFeedback::feedbackWithUserSuggest(
        text, contact, pf::Action(me, &JVFeedbackViewController::feedbackReturn), {});
    lifetime().add(feedbackTask_);
}

void JVFeedbackViewController::hudWasCanceled(const pf::Value&) {
    if (feedbackTask_) feedbackTask_->cancel();
    feedbackTask_.reset();
}

void JVFeedbackViewController::pressBack() {
    view()->endEditing(true);
    auto nav = navigationController();
    // Closes the way the screen was shown: a presented navigation controller is dismissed whole, a
    // presented screen dismisses itself, and a pushed one is popped.
    if (nav && nav->presentingViewController()) nav->dismissViewController(true);
    else if (presentingViewController()) dismissViewController(true);
    else if (nav) nav->popViewControllerAnimated(true);
}

void JVFeedbackViewController::hidesKeyboard() { view()->endEditing(true); }

void JVFeedbackViewController::keyboardDidChange(const pf::Notification& notification) {
    pf::Rect end = pf::Keyboard::frameFromValue(pf::Value(notification.userInfo())[pf::Keyboard::FrameEndUserInfoKey]);
    // Only the height of the keyboard's end frame is kept; its position is not used.
    currentKeyboardHeight_ = end.size.height;
    ZVConsole::writef("keyboard height:%f", double(currentKeyboardHeight_));
    fitCurrentKeboardWithContentHeight();
}

void JVFeedbackViewController::fitCurrentKeboardWithContentHeight() {
    const pf::Rect bounds = view()->bounds();
    auto scroll = scrollView_;
    // The scroll view keeps the view's width and loses the keyboard's height: a 504-point view
    // with a 216-point keyboard leaves 288.
    const float height = bounds.size.height - currentKeyboardHeight_;
    pf::View::animate(kFitDuration,
                      [scroll, bounds, height] { scroll->setFrame(pf::Rect(0, 0, bounds.size.width, height)); });
}

void JVFeedbackViewController::resetViewPosition() {
    // With the height cleared, a refit before the next keyboard change gives the full view back.
    currentKeyboardHeight_ = 0;
    auto scroll = scrollView_;
    const pf::Rect frame = view()->bounds();
    pf::View::animate(kFitDuration, [scroll, frame] { scroll->setFrame(frame); });
}

void JVFeedbackViewController::showFileLog() {
    JVRouter::shared()->openScreen("JVLogViewerViewController", {}, self<pf::ViewController>(),
                                   JVRouter::Presentation::Push);
}

// ---- Text callbacks -------------------------------------------------------------------------------

void JVFeedbackViewController::textViewDidBeginEditing(pf::TextView&) {
    // Starting to edit the feedback scrolls back to the top, where the text view is.
    scrollView_->setContentOffset(pf::Point(0, 0), true);
}

void JVFeedbackViewController::textViewDidChange(pf::TextView& textView) {
    // The hint shows only while the text is empty, and is checked again on each change.
    contentTipsLabel_->setHidden(!textView.text().empty());
}

// Refits with the last known keyboard height, since the field may take focus while the keyboard is
// already up.
void JVFeedbackViewController::textFieldDidBeginEditing(pf::TextField&) { fitCurrentKeboardWithContentHeight(); }

bool JVFeedbackViewController::textFieldShouldReturn(pf::TextField&) {
    // The Send key hides the keyboard, restores the full scroll view and submits the form.
    view()->endEditing(true);
    resetViewPosition();
    sendMessage();
    return false;
}
