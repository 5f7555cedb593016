// The last step of a phone registration: nickname and password for the confirmed number; the
// registration signs the new account in and closes the login flow. Pushed by the verification
// screen. Hub: the login engine's registration (type 4).
#pragma once

#include <string>

#include "account/JVLoginBaseViewController.h"
#include "pf/ui/Button.h"
#include "pf/ui/Label.h"
#include "pf/ui/TextField.h"

class JVPhoneNumRegViewController : public JVLoginBaseViewController, public pf::TextFieldDelegate {
public:
    void setPhoneNumber(const std::string& v) { phoneNumber_ = v; }
    const std::string& phoneNumber() const { return phoneNumber_; }
    void setVerifyCode(const std::string& v) { verifyCode_ = v; }
    const std::string& verifyCode() const { return verifyCode_; }

    void loadView() override;
    void viewDidLoad() override;
    void hidesKeyboard() override;

    void confirmButtonPressed();
    void switchButtonPressed();
    void backButtonPressed() { popBack(); }
    void loginNeedsRegister() override;
    void loginNeedsChangeNickname() override;
    bool textFieldShouldReturn(pf::TextField& field) override;

    bool isPasswordVisible() const { return isPasswordVisible_; }
    const pf::Ref<pf::TextField>& nicknameTextField() const { return nicknameTextField_; }
    const pf::Ref<pf::TextField>& passwordTextField() const { return passwordTextField_; }
    const pf::Ref<pf::Button>& confirmButton() const { return confirmButton_; }
    const pf::Ref<pf::Button>& switchButton() const { return switchButton_; }

private:
    bool isPasswordVisible_ = false;
    std::string phoneNumber_, verifyCode_;
    pf::Ref<pf::Label> inputPromtLabel_, timePromtLabel_;
    pf::Ref<pf::TextField> nicknameTextField_, passwordTextField_;
    pf::Ref<pf::Button> confirmButton_, switchButton_;
};
