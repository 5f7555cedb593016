// The phone-number login: number and password, a register link and a forgotten-password link.
// Pushed by the login screen's phone row; pushes the number input for a registration or a
// recovery. Hub: the login engine (type 4). Posts nothing itself.
#pragma once

#include "account/JVLoginBaseViewController.h"
#include "account/KeyboardTap.h"
#include "pf/ui/TextField.h"

class JVPhoneNumLoginViewController : public JVLoginBaseViewController, public pf::TextFieldDelegate {
public:
    void loadView() override;
    void viewDidLoad() override;
    void hidesKeyboard() override;

    void loginButtonPressed();
    void registerButtonPressed();
    void forgetButtonPressed();
    void backButtonPressed() { popBack(); }

    void loginNeedsRegister() override;
    void loginNeedsChangeNickname() override;
    bool textFieldShouldReturn(pf::TextField& field) override;

    const pf::Ref<pf::TextField>& phoneNumTextField() const { return phoneNumTextField_; }
    const pf::Ref<pf::TextField>& passwordTextField() const { return passwordTextField_; }
    const pf::Ref<pf::Button>& loginButton() const { return loginButton_; }
    const pf::Ref<KeyboardTap>& keyboardTap() const { return keyboardTap_; }

private:
    pf::Ref<pf::TextField> phoneNumTextField_, passwordTextField_;
    pf::Ref<pf::Button> loginButton_;
    pf::Ref<KeyboardTap> keyboardTap_;
};
