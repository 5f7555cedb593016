/*
 * Drives code verification for a phone number, in registration or recovery mode as
 * isFetchingPassword_ says. viewDidLoad styles the view and calls requestVerifyCode, which
 * restarts a one-second countdown timer and asks the server to send a code. onRequestCodeResult
 * stops the countdown on failure and may pop back. nextButtonPressed sends the typed code for
 * checking, and onCheckCodeResult on success pushes the password reset or the phone registration
 * with the number and code. count_, countdownTimer_ and the resend button are shared by
 * requestVerifyCode, countdown and both result handlers.
 */
#include "account/JVVerifyCodeViewController.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "account/AccountViews.h"
#include "account/JVPhoneNumRegViewController.h"
#include "account/JVResetPasswordViewController.h"
#include "api/DataEngine.h"
#include "pf/foundation/Text.h"
#include "pf/ui/NavigationController.h"
#include "pf/runtime/MainThread.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Screen.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"
#include "ui/ZVSimpleHUD.h"

JVVerifyCodeViewController::~JVVerifyCodeViewController() = default;

// ---- Layout ---------------------------------------------------------------------------------------

void JVVerifyCodeViewController::loadView() {
    auto root = pf::make<pf::View>(pf::Screen::main().bounds());
    auto me = self<JVVerifyCodeViewController>();
    root->addSubview(AccountViews::promptLabel(pf::Rect(12, 12, 296, 20), "验证码已通过短信发送到你的手机", 998));
    auto fieldBg = pf::make<pf::ImageView>(pf::Rect(10, 38, 300, 44));
    // viewDidLoad finds this background again by tag 1000 to give it its image.
    fieldBg->setTag(1000);
    root->addSubview(fieldBg);
    codeTextField_ = pf::make<pf::TextField>(pf::Rect(20, 38, 280, 44));
    codeTextField_->setPlaceholder("请输入验证码");
    codeTextField_->setKeyboardType(pf::KeyboardType::NumberPad);
    codeTextField_->setFont(pf::Font::systemFont(16));
    root->addSubview(codeTextField_);
    countdownLabel_ = AccountViews::promptLabel(pf::Rect(12, 88, 296, 24), "", 999);
    root->addSubview(countdownLabel_);
    resendButton_ = pf::make<pf::Button>(pf::Rect(10, 86, 130, 30));
    resendButton_->setTitle("重新发送验证码", pf::Control::StateNormal);
    resendButton_->titleLabel()->setFont(pf::Font::systemFont(14));
    resendButton_->addTarget(pf::Action(me, &JVVerifyCodeViewController::resendButtonPressed),
                             pf::Control::TouchUpInside);
    root->addSubview(resendButton_);
    nextButton_ = AccountViews::bigButton(pf::Rect(10, 126, 300, 44), "下一步");
    nextButton_->addTarget(pf::Action(me, &JVVerifyCodeViewController::nextButtonPressed), pf::Control::TouchUpInside);
    root->addSubview(nextButton_);
    setView(root);
}

void JVVerifyCodeViewController::viewDidLoad() {
    ZVViewController::viewDidLoad();
    auto& theme = themeManager();
    view()->setBackgroundColor(theme.getColorDicWithKey("kPublicMainBgColor"));
    JV::setCustomTitle(*navigationItem(), "填写验证码");
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(self<JVVerifyCodeViewController>(),
                                                              &JVVerifyCodeViewController::backButtonPressed));
    if (auto bg = pf::cast<pf::ImageView>(view()->viewWithTag(1000)))
        bg->setImage(CustomDir::imageWithFileName("form_textarea", pf::EdgeInsets{10, 10, 10, 10}));
    resendButton_->setBackgroundImage(CustomDir::imageWithFileName("button_editor", pf::EdgeInsets{0, 10, 0, 10}),
                                      pf::Control::StateNormal);
    resendButton_->setBackgroundImage(
        CustomDir::imageWithFileName("button_editor_highlighted", pf::EdgeInsets{0, 10, 0, 10}),
        pf::Control::StateHighlighted);
    resendButton_->setTitleColor(theme.getColorDicWithKey("kPublicBigButtonTextColor"), pf::Control::StateNormal);
    resendButton_->setTitleEdgeInsets(pf::EdgeInsets{1, 0, 0, 0});
    // Hidden while counting; countdown shows it once kCountdownSeconds ticks have run.
    resendButton_->setHidden(true);
    codeTextField_->setDelegate(self<JVVerifyCodeViewController>());
    // The code is asked for as soon as the view loads, before any user action.
    requestVerifyCode();
    codeTextField_->becomeFirstResponder();
}

// ---- Results ---------------------------------------------------------------------------------------

void JVVerifyCodeViewController::onRequestCodeResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    requestCodeTask_.reset();
    if (result->isSuccess()) {
        ZVLogInfo("验证码获取成功");
        return;
    }
    // On failure the countdown stops at once and the label goes back to the full
    // kCountdownSeconds, while the resend button stays hidden.
    count_ = 0;
    resetCountdownLabel();
    stopCountdown();
    // A result without an error object counts as code 0 and gets the generic message.
    int64_t code = result->error() ? result->error()->code() : 0;
    const char* text = code == 101   ? "用户未注册"
                       : code == 103 ? "用户已注册"
                       : code == 109 ? "验证码请求次数过多"
                                     : nullptr;
    if (!text) {
        ZVSimpleHUD::showWithTitle("验证码获取失败", "");
        return;
    }
    ZVSimpleHUD::showWithTitle(text, "");
    // Only the three listed codes pop the screen, kBackDelay seconds after their HUD; the generic
    // failure leaves the user here.
    lifetime().performAfterDelay(kBackDelay, [this] { backButtonPressed(); });
}

void JVVerifyCodeViewController::onCheckCodeResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    // Emptying checkCodeTask_ lets nextButtonPressed start a new check after this result.
    if (checkCodeTask_) dataEngine().cancelTask(checkCodeTask_);
    checkCodeTask_.reset();
    if (!result->isSuccess()) {
        // A wrong code leaves the countdown running so the user can type again.
        ZVSimpleHUD::showWithTitle("验证码错误", "");
        return;
    }
    // Hides the progress HUD from nextButtonPressed without animation before the push.
    ZVSimpleHUD::hideAnimated(false);
    count_ = 0;
    resetCountdownLabel();
    stopCountdown();
    pf::Ref<pf::ViewController> next;
    if (isFetchingPassword_) {
        auto reset = pf::make<JVResetPasswordViewController>();
        reset->setPhoneNumber(phoneNumber_);
        // The pushed screen takes the field's current text as the code, alongside the stored phone
        // number.
        reset->setVerifyCode(codeTextField_->text());
        next = reset;
    } else {
        auto reg = pf::make<JVPhoneNumRegViewController>();
        reg->setPhoneNumber(phoneNumber_);
        reg->setVerifyCode(codeTextField_->text());
        next = reg;
    }
    navigationController()->pushViewController(next, true);
}

// ---- Actions ---------------------------------------------------------------------------------------

void JVVerifyCodeViewController::requestVerifyCode() {
    PF_CHECK_MAIN_THREAD();
    // A resend cancels the earlier request task before starting a new one, so only one request
    // task is held.
    if (requestCodeTask_) dataEngine().cancelTask(requestCodeTask_);
    requestCodeTask_.reset();
    count_ = 0;
    stopCountdown();
    // Fires every 1.0 second and repeats; it is added to lifetime() and also held in
    // countdownTimer_ so stopCountdown can invalidate it early.
    countdownTimer_ = lifetime().add(pf::Timer::scheduled(1.0, true, [this](pf::Timer&) { countdown(); }));
    resendButton_->setHidden(true);
    resetCountdownLabel();
    requestCodeTask_ = dataEngine().requestVerifyCodeWithPhoneNumber(
        phoneNumber_, isFetchingPassword_,
        pf::Action(self<JVVerifyCodeViewController>(), &JVVerifyCodeViewController::onRequestCodeResult), {});
    lifetime().add(requestCodeTask_);
}

void JVVerifyCodeViewController::countdown() {
    // Trace: resetCountdownLabel showed 60; the first tick with count_ 0 shows 59, and the
    // sixtieth shows 0 and brings count_ to 60. That last tick clears the label, shows the resend
    // button and stops the timer.
    countdownLabel_->setText(pf::format("重新发送验证码 (%d秒)", kCountdownSeconds - 1 - count_));
    ++count_;
    if (count_ >= kCountdownSeconds) {
        count_ = 0;
        resendButton_->setHidden(false);
        countdownLabel_->setText("");
        stopCountdown();
    }
}

void JVVerifyCodeViewController::nextButtonPressed() {
    const std::string& code = codeTextField_->text();
    if (code.empty()) {
        ZVSimpleHUD::showWithTitle("请输入验证码", "");
        return;
    }
    // While a check is in flight, further presses do nothing until onCheckCodeResult clears
    // checkCodeTask_.
    if (checkCodeTask_) return;
    ZVSimpleHUD::showProgressWithMessage("");
    checkCodeTask_ = dataEngine().checkVerifyCodeWithPhoneNumber(
        phoneNumber_, isFetchingPassword_, code,
        pf::Action(self<JVVerifyCodeViewController>(), &JVVerifyCodeViewController::onCheckCodeResult), {});
    lifetime().add(checkCodeTask_);
}

void JVVerifyCodeViewController::backButtonPressed() {
    // willPopToPrevious stops the countdown, so no tick runs after the screen leaves.
    willPopToPrevious();
    hidesKeyboard();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void JVVerifyCodeViewController::stopCountdown() {
    // Invalidates, then drops the reference so isCounting turns false; with no timer only the
    // empty pointer is reset.
    if (countdownTimer_) countdownTimer_->invalidate();
    countdownTimer_.reset();
}

void JVVerifyCodeViewController::resetCountdownLabel() {
    countdownLabel_->setText(pf::format("重新发送验证码 (%d秒)", kCountdownSeconds));
}
