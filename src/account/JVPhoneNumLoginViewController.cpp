/*
 * The phone-number login. loadView lays out the number and password fields, the login button, and
 * the register and forgotten-password text buttons with a line under each. viewDidLoad makes this
 * screen the delegate of both fields, installs a keyboard tap that calls hidesKeyboard, and
 * focuses the number. Login checks the input and passes a type 4 LoginModel to startLogin. Server
 * replies that ask for a registration or a nickname change come back through the two overrides and
 * end as failure HUDs, because this screen has no nickname step. Register and forget both push
 * JVPhoneNumInputViewController and differ only in mode and pre-filled number.
 */
#include "account/JVPhoneNumLoginViewController.h"

#include "account/AccountInput.h"
#include "account/AccountViews.h"
#include "account/JVPhoneNumInputViewController.h"
#include "pf/ui/NavigationController.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/Screen.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"

// ---- Layout ---------------------------------------------------------------------------------------

void JVPhoneNumLoginViewController::loadView() {
    auto root = pf::make<pf::View>(pf::Screen::main().bounds());
    auto me = self<JVPhoneNumLoginViewController>();
    phoneNumTextField_ = AccountViews::formField(*root, pf::Rect(10, 20, 300, 44), "请输入手机号码");
    phoneNumTextField_->setKeyboardType(pf::KeyboardType::NumberPad);
    passwordTextField_ = AccountViews::formField(*root, pf::Rect(10, 74, 300, 44), "请输入密码", true);
    // Go on the password field submits through textFieldShouldReturn.
    passwordTextField_->setReturnKeyType(pf::ReturnKeyType::Go);
    loginButton_ = AccountViews::bigButton(pf::Rect(10, 134, 300, 44), "登录");
    loginButton_->addTarget(pf::Action(me, &JVPhoneNumLoginViewController::loginButtonPressed),
                            pf::Control::TouchUpInside);
    root->addSubview(loginButton_);
    auto reg = AccountViews::textButton(pf::Rect(10, 194, 100, 30), "注册新帐号", 100);
    reg->addTarget(pf::Action(me, &JVPhoneNumLoginViewController::registerButtonPressed), pf::Control::TouchUpInside);
    root->addSubview(reg);
    auto forget = AccountViews::textButton(pf::Rect(210, 194, 100, 30), "忘记密码?", 101);
    forget->addTarget(pf::Action(me, &JVPhoneNumLoginViewController::forgetButtonPressed), pf::Control::TouchUpInside);
    root->addSubview(forget);
    // Each line sits 28 points below the top of its text button and is narrower than it: x 22 to
    // 98 under the register button, and x 222 to 298 under the forget button.
    root->addSubview(AccountViews::lineView(pf::Rect(22, 222, 76, 1), 999));
    root->addSubview(AccountViews::lineView(pf::Rect(222, 222, 76, 1), 1000));
    setView(root);
}

void JVPhoneNumLoginViewController::viewDidLoad() {
    // The login base's viewDidLoad runs first, before this screen's theming and delegates.
    JVLoginBaseViewController::viewDidLoad();
    view()->setBackgroundColor(themeManager().getColorDicWithKey("kPublicMainBgColor"));
    JV::setCustomTitle(*navigationItem(), "手机号登录");
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(self<JVPhoneNumLoginViewController>(),
                                                              &JVPhoneNumLoginViewController::backButtonPressed));
    phoneNumTextField_->setDelegate(self<JVPhoneNumLoginViewController>());
    passwordTextField_->setDelegate(self<JVPhoneNumLoginViewController>());
    // The tap is kept in keyboardTap_, and a tap on the view resigns both fields through
    // hidesKeyboard.
    keyboardTap_ = KeyboardTap::install(
        *view(), pf::Action(self<JVPhoneNumLoginViewController>(), &JVPhoneNumLoginViewController::hidesKeyboard));
    phoneNumTextField_->becomeFirstResponder();
}

void JVPhoneNumLoginViewController::hidesKeyboard() {
    phoneNumTextField_->resignFirstResponder();
    passwordTextField_->resignFirstResponder();
}

// ---- Actions ---------------------------------------------------------------------------------------

void JVPhoneNumLoginViewController::loginButtonPressed() {
    std::string number = AccountInput::trimmed(phoneNumTextField_->text());
    // The password is not trimmed, so spaces count as part of it.
    const std::string& password = passwordTextField_->text();
    // An empty number gets its own HUD before the general phone check, so the user sees "请输入手机号码"
    // instead of the checker's text.
    if (number.empty()) return ZVSimpleHUD::showWithTitle("请输入手机号码", "");
    if (auto problem = AccountInput::phoneNumberProblem(number); !problem.empty())
        return AccountViews::showInputError(problem);
    // Checks run in order (number, then password), and the first failure stops the login.
    if (password.empty()) return AccountViews::showInputError("密码不能为空");
    // Type 4 is the same model type that the phone registration screen submits.
    auto model = LoginModel::modelWithType(4);
    model->setUsername(number);
    model->setPassword(password);
    startLogin(model, false);
}

void JVPhoneNumLoginViewController::registerButtonPressed() {
    auto input = pf::make<JVPhoneNumInputViewController>();
    input->setIsFetchingPassword(false);
    navigationController()->pushViewController(input, true);
}

void JVPhoneNumLoginViewController::forgetButtonPressed() {
    auto input = pf::make<JVPhoneNumInputViewController>();
    input->setIsFetchingPassword(true);
    std::string number = AccountInput::trimmed(phoneNumTextField_->text());
    // The number is carried over only when it passes the check; for example, a partly typed "138"
    // leaves the recovery field empty.
    if (AccountInput::phoneNumberProblem(number).empty()) input->setPhoneNum(number);
    navigationController()->pushViewController(input, true);
}

// Both replies end here as a HUD, because a phone login cannot register or choose a nickname from
// this screen.
void JVPhoneNumLoginViewController::loginNeedsRegister() { ZVSimpleHUD::showWithTitle("登录失败", "用户名不存在"); }
void JVPhoneNumLoginViewController::loginNeedsChangeNickname() { ZVSimpleHUD::showWithTitle("登录失败", ""); }

bool JVPhoneNumLoginViewController::textFieldShouldReturn(pf::TextField& field) {
    // Return on the number moves focus to the password, and Return on the password submits; the
    // method returns false for both fields.
    if (&field == phoneNumTextField_.get()) passwordTextField_->becomeFirstResponder();
    else if (&field == passwordTextField_.get()) loginButtonPressed();
    return false;
}
