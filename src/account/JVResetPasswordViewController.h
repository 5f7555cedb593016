// The new password of a phone-number account after a confirmed code; the server sets it and the
// screen signs the account in with it, which closes the login flow. Pushed by the verification
// screen. Hub: resetPasswordWithPhoneNumber, then the login engine (type 4). Closing the reset's
// HUD cancels the reset itself, so no login follows a reset the user abandoned.
#pragma once

#include <string>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "account/JVLoginBaseViewController.h"
#include "pf/ui/Button.h"
#include "pf/ui/TextField.h"

class JVResetPasswordViewController : public JVLoginBaseViewController, public pf::TextFieldDelegate {
public:
    static constexpr const char* kResetContext = "resetPassword";

    ~JVResetPasswordViewController() override;

    void setPhoneNumber(const std::string& v) { phoneNumber_ = v; }
    const std::string& phoneNumber() const { return phoneNumber_; }
    void setVerifyCode(const std::string& v) { verifyCode_ = v; }
    const std::string& verifyCode() const { return verifyCode_; }

    void loadView() override;
    void viewDidLoad() override;
    void hidesKeyboard() override { passwordTextField_->resignFirstResponder(); }

    void resetButtonPressed();
    void switchButtonPressed();
    void backButtonPressed() { popBack(); }
    void onResetPasswordResult(pf::Ref<ZVTaskResult> result, pf::Value context);

    void loginNeedsRegister() override;
    void loginNeedsChangeNickname() override;
    void hudWasCanceled(const pf::Value& context) override;
    bool textFieldShouldReturn(pf::TextField&) override { return false; }

    const pf::Ref<pf::TextField>& passwordTextField() const { return passwordTextField_; }
    const pf::Ref<pf::Button>& confirmButton() const { return confirmButton_; }
    const pf::Ref<pf::Button>& switchButton() const { return switchButton_; }
    bool isResetting() const { return resetPasswordTask_ != nullptr; }

private:
    void cancelReset();

    pf::Ref<ZVTaskFacade> resetPasswordTask_;
    bool isPasswordVisible_ = false;
    std::string phoneNumber_, verifyCode_;
    std::string sentPassword_;
    pf::Ref<pf::TextField> passwordTextField_;
    pf::Ref<pf::Button> confirmButton_, switchButton_;
};
