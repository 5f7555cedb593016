// The nickname of a new account that exists elsewhere (an SNS account, a passport account): the
// user confirms or changes the proposed name and the login engine registers the account with
// it, which signs it in and closes the login flow. Pushed by the login, passport login and
// authorize screens with a LoginModel holding the credentials. Hub: the login engine's
// registration (passport or SNS by the model's type).
#pragma once

#include "account/JVLoginBaseViewController.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/TextField.h"

class JVUpdateNicknameViewController : public JVLoginBaseViewController, public pf::TextFieldDelegate {
public:
    const pf::Ref<LoginModel>& loginModel() const { return loginModel_; }
    void setLoginModel(pf::Ref<LoginModel> model) { loginModel_ = std::move(model); }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void hidesKeyboard() override { nicknameTextField_->resignFirstResponder(); }

    // True when the rules hold; otherwise shows the HUD of the first rule broken.
    bool checkNickname(const std::string& nickname);
    void confirmButtonPressed();
    void backButtonPressed();

    void loginNeedsRegister() override;
    void loginNeedsChangeNickname() override;
    bool textFieldShouldReturn(pf::TextField&) override {
        confirmButtonPressed();
        return false;
    }

    const pf::Ref<pf::TextField>& nicknameTextField() const { return nicknameTextField_; }

private:
    pf::Ref<LoginModel> loginModel_;
    pf::Ref<pf::TextField> nicknameTextField_;
    pf::Ref<pf::ImageView> textBg_;
};
