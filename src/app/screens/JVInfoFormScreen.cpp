/*
 * Implements the shared info form. loadView places a title, the subclass's choices in two columns
 * and a message box inside contentView_. viewDidLoad sets up the navigation bar, theme,
 * placeholder and choice handlers. A choice tap marks its radio, stores its button tag in
 * selectType_ and rechecks the send button, as every text change also does. sendMessage checks
 * login and canSend, shows a cancelable progress HUD, and starts the subclass's request, whose
 * result arrives in onReportResult. On success the screen closes after kCloseDelay. While the
 * screen is visible, keyboard frame changes slide the form up or back.
 */
#include "app/screens/JVInfoFormScreen.h"

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "api/RunInfo.h"
#include "pf/foundation/Text.h"
#include "pf/ui/Keyboard.h"
#include "pf/ui/Label.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "pf/ui/SwipeGestureRecognizer.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"

namespace {

constexpr float kChoiceHeight = 36;
constexpr float kMessageHeight = 120;

}  // namespace

// ---- Layout ---------------------------------------------------------------------------------------

void JVInfoFormScreen::loadView() {
    auto root = pf::make<pf::View>(pf::Rect(0, 0, 320, pf::Screen::main().bounds().size.height - 64));
    const auto list = choices();
    // Rounds up for two columns: 4 choices give 2 rows, 5 give 3, and 8 give 4.
    const int rows = int(list.size() + 1) / 2;
    // Four choices give 44+72+12+120+12 = 260 points, and eight give 332.
    const float formHeight = 44 + rows * kChoiceHeight + 12 + kMessageHeight + 12;
    contentView_ = pf::make<pf::View>(pf::Rect(0, 0, 320, formHeight));
    contentView_->setBackgroundColor(pf::Color::clear());
    auto title = pf::make<pf::Label>(pf::Rect(15, 10, 290, 26));
    title->setTag(kTitleTag);
    title->setBackgroundColor(pf::Color::clear());
    title->setText(formTitle());
    contentView_->addSubview(title);
    for (size_t i = 0; i < list.size(); ++i) {
        // Even indices go in the left column and odd ones in the right; index 3 lands at x 165, y
        // 80.
        const float x = i % 2 == 0 ? 15 : 165;
        const float y = 44 + float(i / 2) * kChoiceHeight;
        // Centred vertically in its 36-point row: 9 above plus 18 high plus 9 below.
        auto radio = pf::make<pf::ImageView>(pf::Rect(x, y + 9, 18, 18));
        radio->setTag(list[i].radioTag);
        auto label = pf::make<pf::Label>(pf::Rect(x + 26, y, 120, kChoiceHeight));
        label->setTag(list[i].labelTag);
        label->setBackgroundColor(pf::Color::clear());
        label->setText(list[i].text);
        // The button covers both the radio and the label and is added after them, so it sits on
        // top and takes the taps.
        auto button = pf::make<pf::Button>(pf::Rect(x, y, 145, kChoiceHeight));
        button->setTag(list[i].buttonTag);
        for (const auto& v : std::vector<pf::Ref<pf::View>>{radio, label, button}) contentView_->addSubview(v);
    }
    const float messageY = 44 + rows * kChoiceHeight + 12;
    bgImageView_ = pf::make<pf::ImageView>(pf::Rect(10, messageY, 300, kMessageHeight));
    messageView_ = pf::make<pf::TextView>(pf::Rect(14, messageY + 2, 292, kMessageHeight - 4));
    messageView_->setBackgroundColor(pf::Color::clear());
    contentView_->addSubview(bgImageView_);
    contentView_->addSubview(messageView_);
    root->addSubview(contentView_);
    setView(root);
}

void JVInfoFormScreen::viewDidLoad() {
    setHideAudioBar(true);
    JovaBaseViewController::viewDidLoad();
    auto me = self<JVInfoFormScreen>();
    auto& theme = themeManager();
    view()->setBackgroundColor(theme.getColorDicWithKey("kPublicMainBgColor"));
    JV::setCustomTitle(*navigationItem(), screenTitle());
    JV::setCancelButtonWithTarget(*navigationItem(), pf::Action(me, &JVInfoFormScreen::closeButtonPressed));
    JV::setRightButtonWithTitle(*navigationItem(), "提交", pf::Action(me, &JVInfoFormScreen::sendMessage));
    // Starts disabled because no reason is chosen yet.
    if (auto send = sendButton()) send->setEnabled(false);
    // Zero means no reason is chosen; the feedback subclass's canSend refuses it.
    selectType_ = 0;
    messageView_->setPlaceholder(placeholder());
    messageView_->setPlaceholderColor(theme.getColorDicWithKey("kPublicInputNotificationTextColor"));
    messageView_->setTextColor(pf::Color::black());
    messageView_->setFont(theme.getFontWithIdentifier("kPublicInputNotificationTextSize"));
    messageView_->setDelegate(me);
    // A stretchable image with 20-point insets, so it can fill the 300 by 120 box.
    bgImageView_->setImage(CustomDir::imageWithFileName("form_textarea", pf::EdgeInsets{20, 20, 20, 20}));
    for (const auto& choice : choices()) {
        // Each tap looks its button up again by tag instead of holding it in the closure.
        if (auto button = pf::cast<pf::Button>(contentView_->viewWithTag(choice.buttonTag)))
            button->addTarget(pf::Action(me,
                                         [this, tag = choice.buttonTag] {
                                             if (auto b = pf::cast<pf::Button>(contentView_->viewWithTag(tag)))
                                                 typeButtonPressed(*b);
                                         }),
                              pf::Control::TouchUpInside);
        if (auto radio = pf::cast<pf::ImageView>(contentView_->viewWithTag(choice.radioTag)))
            radio->setImage(CustomDir::imageWithFileName("form_radio_normal"));
    }
    // An up or down swipe anywhere ends editing, which dismisses the keyboard.
    auto swipe = pf::make<pf::SwipeGestureRecognizer>(pf::Action(me, [this] { hideKeyboard(); }));
    swipe->setDirection(pf::SwipeGestureRecognizer::Up | pf::SwipeGestureRecognizer::Down);
    view()->addGestureRecognizer(swipe);
    // Colours and fonts are found by tag, so this must run after loadView has tagged the title and
    // labels.
    configView();
}

void JVInfoFormScreen::configView() {
    auto& theme = themeManager();
    if (auto title = pf::cast<pf::Label>(contentView_->viewWithTag(kTitleTag))) {
        title->setTextColor(theme.getColorDicWithKey("kReportTitleColor"));
        title->setFont(theme.getFontWithIdentifier("kReportTitleSize"));
    }
    for (const auto& choice : choices())
        if (auto label = pf::cast<pf::Label>(contentView_->viewWithTag(choice.labelTag))) {
            label->setTextColor(theme.getColorDicWithKey("kReportOptionColor"));
            label->setFont(theme.getFontWithIdentifier("kReportOptionSize"));
        }
}

// ---- Lifecycle ------------------------------------------------------------------------------------

void JVInfoFormScreen::viewWillAppear(bool animated) {
    JovaBaseViewController::viewWillAppear(animated);
    // The observer is tied to visibleLifetime_, which viewWillDisappear clears, so only a visible
    // form reacts to the keyboard.
    visibleLifetime_.observe(pf::Keyboard::WillChangeFrameNotification, {},
                             [this](const pf::Notification& n) { keyboardFrameWillChange(n); });
}

void JVInfoFormScreen::viewWillDisappear(bool animated) {
    JovaBaseViewController::viewWillDisappear(animated);
    visibleLifetime_.clear();
}

// ---- Results --------------------------------------------------------------------------------------

void JVInfoFormScreen::onReportResult(pf::Ref<ZVTaskResult> result) {
    // The finished handle is dropped first, so a later send or HUD close has nothing to cancel.
    task_.reset();
    if (result && result->isSuccess()) {
        ZVSimpleHUD::showWithTitle(successText(), "");
        lifetime().performAfterDelay(kCloseDelay, [this] { closeButtonPressed(); });
        return;
    }
    // A null result passes no error, and the HUD shows the subclass's failure text.
    ZVSimpleHUD::showError(result ? result->error() : std::nullopt, failureText());
}

// ---- Actions --------------------------------------------------------------------------------------

pf::Ref<pf::Button> JVInfoFormScreen::sendButton() { return JV::rightButton(*navigationItem()); }

std::string JVInfoFormScreen::trimmedMessage() const {
    return pf::text::trimWhitespaceAndNewlines(messageView_->text());
}

void JVInfoFormScreen::updateSendButton() {
    if (auto send = sendButton()) send->setEnabled(canSend());
}

void JVInfoFormScreen::typeButtonPressed(pf::Button& button) {
    for (const auto& choice : choices())
        if (auto radio = pf::cast<pf::ImageView>(contentView_->viewWithTag(choice.radioTag)))
            radio->setImage(CustomDir::imageWithFileName(choice.buttonTag == button.tag() ? "form_radio_selected"
                                                                                          : "form_radio_normal"));
    // Whatever tag the subclass gave the button becomes the type the request sends.
    selectType_ = int32_t(button.tag());
    updateSendButton();
}

void JVInfoFormScreen::textViewDidChange(pf::TextView&) { updateSendButton(); }

void JVInfoFormScreen::sendMessage() {
    // A missing or guest user gets a HUD and no request is made.
    if (!runInfo().user() || runInfo().isGuestUser()) {
        ZVSimpleHUD::showWithTitle("发送失败", "用户未登录");
        return;
    }
    if (!canSend()) {
        ZVSimpleHUD::showWithTitle("多少留下一点宝贵意见吧", "");
        return;
    }
    auto me = self<JVInfoFormScreen>();
    ZVSimpleHUD::showProgressWithMessage("提交中...", std::static_pointer_cast<ZVSimpleHUDDelegate>(me));
    // Any earlier request is cancelled before its handle is replaced.
    if (task_) task_->cancel();
    task_ = startRequest(pf::Action(me, &JVInfoFormScreen::onReportResult));
    if (task_) lifetime().add(task_);
}

void JVInfoFormScreen::hudWasCanceled(const pf::Value&) {
    if (task_) task_->cancel();
    task_.reset();
}

void JVInfoFormScreen::closeButtonPressed() {
    view()->endEditing(true);
    auto nav = navigationController();
    // If the navigation controller was presented, it is dismissed whole; otherwise this screen is
    // dismissed if it was presented itself; failing both, it is popped.
    if (nav && nav->presentingViewController()) nav->dismissViewController(true);
    else if (presentingViewController()) dismissViewController(true);
    else if (nav) nav->popViewControllerAnimated(true);
}

void JVInfoFormScreen::hideKeyboard() { view()->endEditing(true); }

void JVInfoFormScreen::keyboardFrameWillChange(const pf::Notification& notification) {
    const pf::Rect end =
        pf::Keyboard::frameFromValue(pf::Value(notification.userInfo())[pf::Keyboard::FrameEndUserInfoKey]);
    const pf::Rect bounds = view()->bounds();
    // The view's bottom edge in window coordinates, so it can be compared with the keyboard's end
    // frame.
    const float viewBottom = view()->convertPoint(pf::Point(0, bounds.size.height), nullptr).y;
    pf::Rect frame = contentView_->frame();
    // A keyboard ending at or below the bottom is treated as hidden, and the form returns to the
    // top.
    if (end.origin.y >= viewBottom) {
        frame.origin = pf::Point(0, 0);
    } else {
        // Up by the keyboard less the free space under the form, never down.
        frame.origin.y = std::min(0.0f, bounds.size.height - frame.size.height - end.size.height);
    }
    auto form = contentView_;
    pf::View::animate(kFormSlide, [form, frame] { form->setFrame(frame); });
}
