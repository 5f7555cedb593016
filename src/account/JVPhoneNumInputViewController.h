// The phone number of a registration (with the user terms to agree to) or of a password
// recovery. Pushed by the phone login and the registration choice; pushes the verification
// screen; presents the terms page. No hub calls.
#pragma once

#include <string>

#include "ZVKits/ZVViewController/ZVViewController.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/TextField.h"
#include "ui/JVRouter.h"
#include "ui/ScreenServices.h"

class JVPhoneNumInputViewController : public ZVViewController, public JVRoutable, protected ScreenServices {
public:
    static constexpr int64_t kPolicyLinkTag = 997;

    bool isFetchingPassword() const { return isFetchingPassword_; }
    void setIsFetchingPassword(bool on) { isFetchingPassword_ = on; }
    const std::string& phoneNum() const { return phoneNum_; }
    void setPhoneNum(const std::string& number) { phoneNum_ = number; }
    bool agreed() const { return agreed_; }
    void applyRouteParameters(const pf::Dictionary& parameters) override;

    void loadView() override;
    void viewDidLoad() override;
    void hidesKeyboard() override { phoneNumTextField_->resignFirstResponder(); }

    void nextButtonPressed();
    void agreeButtonPressed();
    void policyButtonPressed();
    void backButtonPressed();

    const pf::Ref<pf::TextField>& phoneNumTextField() const { return phoneNumTextField_; }
    const pf::Ref<pf::Button>& nextButton() const { return nextButton_; }
    const pf::Ref<pf::View>& policyView() const { return policyView_; }
    const pf::Ref<pf::ImageView>& checkImageView() const { return checkImageView_; }

private:
    void showAgreement();

    bool agreed_ = true;
    bool isFetchingPassword_ = false;
    std::string phoneNum_;
    pf::Ref<pf::Label> inputPromtLabel_, readPromtLabel_;
    pf::Ref<pf::ImageView> checkImageView_;
    pf::Ref<pf::TextField> phoneNumTextField_;
    pf::Ref<pf::Button> nextButton_;
    pf::Ref<pf::View> policyView_;
};
