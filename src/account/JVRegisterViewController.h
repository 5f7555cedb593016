// The registration choice: a greeting with the application's name and two ways to register, by
// phone number or with the passport system. Pushed by the login screen's register button;
// pushes the number input or the passport registration page. No hub calls.
#pragma once

#include "account/JVLoginBaseViewController.h"
#include "pf/ui/Button.h"
#include "pf/ui/Label.h"

class JVRegisterViewController : public JVLoginBaseViewController {
public:
    static constexpr int64_t kPromptTag = 998;

    void loadView() override;
    void viewDidLoad() override;

    void phoneNumberRegisterButtonPressed();
    void PGVRegisterButtonPressed();
    void backButtonPressed() { popBack(); }

    const pf::Ref<pf::Label>& textLabel() const { return textLabel_; }
    const pf::Ref<pf::Button>& phoneNumberRegisterButton() const { return phoneNumberRegisterButton_; }
    const pf::Ref<pf::Button>& pgvRegisterButton() const { return pgvRegisterButton_; }

private:
    pf::Ref<pf::Label> textLabel_;
    pf::Ref<pf::Button> phoneNumberRegisterButton_, pgvRegisterButton_;
};
