// The verification code of a phone registration or recovery: asks the server to text a code to
// the number when it loads, counts 60 seconds down before a new code may be asked for, and has
// the server check the typed code. Pushed by the number input; pushes the registration or the
// password reset. Hub: requestVerifyCodeWithPhoneNumber, checkVerifyCodeWithPhoneNumber.
// The countdown timer lives in the screen's lifetime, so it stops when the screen leaves.
#pragma once

#include <string>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "ZVKits/ZVViewController/ZVViewController.h"
#include "pf/runtime/Timer.h"
#include "pf/ui/Button.h"
#include "pf/ui/Label.h"
#include "pf/ui/TextField.h"
#include "ui/ScreenServices.h"

class JVVerifyCodeViewController : public ZVViewController, public pf::TextFieldDelegate, protected ScreenServices {
public:
    static constexpr int kCountdownSeconds = 60;
    static constexpr double kBackDelay = 1.0;

    ~JVVerifyCodeViewController() override;

    bool isFetchingPassword() const { return isFetchingPassword_; }
    void setIsFetchingPassword(bool on) { isFetchingPassword_ = on; }
    const std::string& phoneNumber() const { return phoneNumber_; }
    void setPhoneNumber(const std::string& number) { phoneNumber_ = number; }

    void loadView() override;
    void viewDidLoad() override;
    void willPopToPrevious() override { stopCountdown(); }
    void hidesKeyboard() override { codeTextField_->becomeFirstResponder(); }

    void requestVerifyCode();
    void resendButtonPressed() { requestVerifyCode(); }
    void countdown();
    void nextButtonPressed();
    void backButtonPressed();
    void onRequestCodeResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onCheckCodeResult(pf::Ref<ZVTaskResult> result, pf::Value context);

    int count() const { return count_; }
    bool isCounting() const { return countdownTimer_ != nullptr; }
    const pf::Ref<pf::Label>& countdownLabel() const { return countdownLabel_; }
    const pf::Ref<pf::TextField>& codeTextField() const { return codeTextField_; }
    const pf::Ref<pf::Button>& nextButton() const { return nextButton_; }
    const pf::Ref<pf::Button>& resendButton() const { return resendButton_; }

private:
    void stopCountdown();
    void resetCountdownLabel();

    pf::Ref<ZVTaskFacade> requestCodeTask_, checkCodeTask_;
    pf::Ref<pf::Timer> countdownTimer_;
    int count_ = 0;
    bool isFetchingPassword_ = false;
    std::string phoneNumber_;
    pf::Ref<pf::Label> countdownLabel_;
    pf::Ref<pf::TextField> codeTextField_;
    pf::Ref<pf::Button> nextButton_, resendButton_;
};
