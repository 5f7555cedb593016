/*
 * Collects a phone number either for a registration or for a password recovery, chosen by
 * isFetchingPassword_. That flag and phoneNum_ are set through the setters or applyRouteParameters
 * before the view loads, because viewDidLoad reads them once. loadView builds the prompt, the
 * number field, a terms row (checkbox image, toggle button, prompt and link) and the next button.
 * viewDidLoad either pre-fills the number and hides the terms row, or shows the row and syncs it
 * with agreed_, which starts true. The next button checks the trimmed number and pushes the
 * verification screen with that number and the mode.
 */
#include "account/JVPhoneNumInputViewController.h"

#include "account/AccountInput.h"
#include "account/AccountViews.h"
#include "account/JVRegisterPolicyViewController.h"
#include "account/JVVerifyCodeViewController.h"
#include "pf/ui/NavigationController.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/Screen.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"
#include "ui/ZVNavigationBarDecorator.h"

// Both values are only stored here and take effect in viewDidLoad, so routing must happen before
// the view loads.
void JVPhoneNumInputViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    pf::Value p(parameters);
    setIsFetchingPassword(p["isFetchingPassword"].boolValue());
    setPhoneNum(p["phoneNum"].stringValue());
}

// ---- Layout ---------------------------------------------------------------------------------------

void JVPhoneNumInputViewController::loadView() {
    auto root = pf::make<pf::View>(pf::Screen::main().bounds());
    auto me = self<JVPhoneNumInputViewController>();
    inputPromtLabel_ = AccountViews::promptLabel(pf::Rect(12, 12, 296, 20), "请输入你的手机号码:");
    root->addSubview(inputPromtLabel_);
    phoneNumTextField_ = AccountViews::formField(*root, pf::Rect(10, 38, 300, 44), "11位手机号码");
    phoneNumTextField_->setKeyboardType(pf::KeyboardType::NumberPad);

    policyView_ = pf::make<pf::View>(pf::Rect(10, 90, 300, 30));
    checkImageView_ = pf::make<pf::ImageView>(pf::Rect(2, 7, 16, 16));
    policyView_->addSubview(checkImageView_);
    // The toggle button is 120 wide from x 0, so it covers the checkbox and most of the "我已阅读并同意"
    // label that follows.
    auto agree = pf::make<pf::Button>(pf::Rect(0, 0, 120, 30));
    agree->addTarget(pf::Action(me, &JVPhoneNumInputViewController::agreeButtonPressed), pf::Control::TouchUpInside);
    policyView_->addSubview(agree);
    readPromtLabel_ = AccountViews::promptLabel(pf::Rect(24, 5, 110, 20), "我已阅读并同意");
    policyView_->addSubview(readPromtLabel_);
    auto link = pf::make<pf::Button>(pf::Rect(132, 0, 160, 30));
    // The tag lets viewDidLoad find the link again and give it the theme's link colours.
    link->setTag(kPolicyLinkTag);
    link->setTitle("《星港通行证服务条款》", pf::Control::StateNormal);
    link->titleLabel()->setFont(pf::Font::systemFont(13));
    link->setContentHorizontalAlignment(pf::Control::HorizontalAlignment::Left);
    link->addTarget(pf::Action(me, &JVPhoneNumInputViewController::policyButtonPressed), pf::Control::TouchUpInside);
    policyView_->addSubview(link);
    root->addSubview(policyView_);

    nextButton_ = AccountViews::bigButton(pf::Rect(10, 130, 300, 44), "下一步");
    nextButton_->addTarget(pf::Action(me, &JVPhoneNumInputViewController::nextButtonPressed),
                           pf::Control::TouchUpInside);
    root->addSubview(nextButton_);
    setView(root);
}

void JVPhoneNumInputViewController::viewDidLoad() {
    ZVViewController::viewDidLoad();
    auto& theme = themeManager();
    view()->setBackgroundColor(theme.getColorDicWithKey("kPublicMainBgColor"));
    // In recovery mode showAgreement is never called, so the next button keeps the enabled state
    // it got in loadView whatever agreed_ holds.
    if (isFetchingPassword_) {
        JV::setCustomTitle(*navigationItem(), "取回密码");
        phoneNumTextField_->setText(phoneNum_);
        policyView_->setHidden(true);
    } else {
        JV::setCustomTitle(*navigationItem(), "手机号注册");
        policyView_->setHidden(false);
        // This draws the checked image and enables next, because agreed_ starts true.
        showAgreement();
    }
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(self<JVPhoneNumInputViewController>(),
                                                              &JVPhoneNumInputViewController::backButtonPressed));
    // The cast is checked, so a missing or non-button view under the tag simply skips the
    // colouring.
    if (auto link = pf::cast<pf::Button>(policyView_->viewWithTag(kPolicyLinkTag))) {
        link->setTitleColor(theme.getColorDicWithKey("kPublicLinkColor"), pf::Control::StateNormal);
        link->setTitleColor(theme.getColorDicWithKey("kPublicLinkHighlightColor"), pf::Control::StateHighlighted);
    }
    phoneNumTextField_->becomeFirstResponder();
}

// ---- Actions ---------------------------------------------------------------------------------------

void JVPhoneNumInputViewController::showAgreement() {
    checkImageView_->setImage(CustomDir::imageWithFileName(agreed_ ? "form_checkbox_checked" : "form_checkbox"));
    // Disabling next is the only thing that enforces agreement; nextButtonPressed does not read
    // agreed_ itself.
    nextButton_->setEnabled(agreed_);
}

void JVPhoneNumInputViewController::agreeButtonPressed() {
    agreed_ = !agreed_;
    showAgreement();
}

void JVPhoneNumInputViewController::policyButtonPressed() {
    // The terms page goes into its own navigation stack, which is why
    // JVRegisterPolicyViewController::closeButtonPressed dismisses through its navigation
    // controller.
    ZVNavigationBarDecorator::presentInOwnStack(pf::make<JVRegisterPolicyViewController>(), *this);
}

void JVPhoneNumInputViewController::nextButtonPressed() {
    // The number is trimmed first, so surrounding spaces neither fail the check nor reach the
    // verification screen.
    std::string number = AccountInput::trimmed(phoneNumTextField_->text());
    // A non-empty problem text means the number is rejected; it is shown and nothing is pushed.
    if (auto problem = AccountInput::phoneNumberProblem(number); !problem.empty())
        return AccountViews::showInputError(problem);
    auto verify = pf::make<JVVerifyCodeViewController>();
    verify->setPhoneNumber(number);
    // The mode is passed on so that the verification screen runs the same flow, registration or
    // recovery.
    verify->setIsFetchingPassword(isFetchingPassword_);
    navigationController()->pushViewController(verify, true);
}

void JVPhoneNumInputViewController::backButtonPressed() {
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
