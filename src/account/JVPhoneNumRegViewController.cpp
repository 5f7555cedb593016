/*
 * The last step of a phone registration: a nickname, a password with a show/hide switch, and a
 * confirm button. The number and verification code that it submits come from phoneNumber_ and
 * verifyCode_, which this file only reads. Confirm checks the trimmed nickname and the password,
 * builds a type 4 LoginModel with all four values, and calls startRegister. The server's answers
 * come back through loginNeedsRegister and loginNeedsChangeNickname as failure HUDs. Return on the
 * nickname moves to the password, and Return on the password confirms.
 */
#include "account/JVPhoneNumRegViewController.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "account/AccountInput.h"
#include "account/AccountViews.h"
#include "pf/ui/Screen.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"

// ---- Layout ---------------------------------------------------------------------------------------

void JVPhoneNumRegViewController::loadView() {
    auto root = pf::make<pf::View>(pf::Screen::main().bounds());
    auto me = self<JVPhoneNumRegViewController>();
    inputPromtLabel_ = AccountViews::promptLabel(pf::Rect(12, 12, 296, 20), "设置你的昵称和登录密码:");
    root->addSubview(inputPromtLabel_);
    nicknameTextField_ = AccountViews::formField(*root, pf::Rect(10, 38, 300, 44), "昵称");
    passwordTextField_ = AccountViews::formField(*root, pf::Rect(10, 92, 300, 44), "密码(6-32位)", true);
    // The switch shares the password field's y and covers its right end, from x 266 to 310, so it
    // sits inside the field.
    switchButton_ = pf::make<pf::Button>(pf::Rect(266, 92, 44, 44));
    switchButton_->addTarget(pf::Action(me, &JVPhoneNumRegViewController::switchButtonPressed),
                             pf::Control::TouchUpInside);
    root->addSubview(switchButton_);
    // The 30-minute validity is only shown to the user; this screen does not time the code.
    timePromtLabel_ = AccountViews::promptLabel(pf::Rect(12, 142, 296, 20), "验证码30分钟内有效");
    root->addSubview(timePromtLabel_);
    confirmButton_ = AccountViews::bigButton(pf::Rect(10, 172, 300, 44), "完成注册");
    confirmButton_->addTarget(pf::Action(me, &JVPhoneNumRegViewController::confirmButtonPressed),
                              pf::Control::TouchUpInside);
    root->addSubview(confirmButton_);
    setView(root);
}

void JVPhoneNumRegViewController::viewDidLoad() {
    JVLoginBaseViewController::viewDidLoad();
    view()->setBackgroundColor(themeManager().getColorDicWithKey("kPublicMainBgColor"));
    JV::setCustomTitle(*navigationItem(), "手机注册");
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(self<JVPhoneNumRegViewController>(),
                                                              &JVPhoneNumRegViewController::backButtonPressed));
    // This sets the switch's look from isPasswordVisible_ before the first toggle, so it matches
    // the field's starting state.
    AccountViews::showPasswordSwitch(*switchButton_, isPasswordVisible_);
    nicknameTextField_->setDelegate(self<JVPhoneNumRegViewController>());
    passwordTextField_->setDelegate(self<JVPhoneNumRegViewController>());
    nicknameTextField_->becomeFirstResponder();
}

void JVPhoneNumRegViewController::hidesKeyboard() {
    nicknameTextField_->resignFirstResponder();
    passwordTextField_->resignFirstResponder();
}

// ---- Actions ---------------------------------------------------------------------------------------

void JVPhoneNumRegViewController::switchButtonPressed() {
    isPasswordVisible_ = !isPasswordVisible_;
    // The flag flips first, and then the field and the switch are updated together so they stay in
    // step.
    AccountViews::setPasswordVisible(*passwordTextField_, *switchButton_, isPasswordVisible_);
}

void JVPhoneNumRegViewController::confirmButtonPressed() {
    std::string nickname = AccountInput::trimmed(nicknameTextField_->text());
    // The password is not trimmed, unlike the nickname.
    const std::string& password = passwordTextField_->text();
    // Only an empty nickname is caught here; a nickname that is already taken comes back from the
    // server through loginNeedsChangeNickname.
    if (nickname.empty()) return AccountViews::showInputError("昵称不能为空");
    // Any text from passwordProblem is shown and stops the registration before a model is built.
    if (auto problem = AccountInput::passwordProblem(password); !problem.empty())
        return AccountViews::showInputError(problem);
    auto model = LoginModel::modelWithType(4);
    model->setUsername(phoneNumber_);
    model->setNickname(nickname);
    model->setPassword(password);
    model->setVerifyCode(verifyCode_);
    startRegister(model);
}

void JVPhoneNumRegViewController::loginNeedsRegister() {
    // A register request that is answered with "needs register" is not an expected outcome, so it
    // is logged as an error and shown as a plain failure.
    ZVLogError("手机注册请求服务器返回需要注册, 客户端提示出错");
    ZVSimpleHUD::showWithTitle("注册失败", "");
}

// In a registration, a nickname-change reply means the nickname is already taken.
void JVPhoneNumRegViewController::loginNeedsChangeNickname() { ZVSimpleHUD::showWithTitle("注册失败", "昵称已存在"); }

// The method returns false for both fields.
bool JVPhoneNumRegViewController::textFieldShouldReturn(pf::TextField& field) {
    if (&field == nicknameTextField_.get()) passwordTextField_->becomeFirstResponder();
    else if (&field == passwordTextField_.get()) confirmButtonPressed();
    return false;
}
