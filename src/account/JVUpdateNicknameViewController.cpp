/*
 * Lets the user settle the nickname of an account described by a LoginModel handed in by the
 * previous screen. The field starts with the model's nickname. The right navigation button and the
 * keyboard's Done key both lead to confirmButtonPressed, which trims and checks the name, writes
 * it into the model and starts registration. The login engine's refusals come back through
 * loginNeedsRegister and loginNeedsChangeNickname. Going back returns to the login screen when one
 * is on the stack.
 */
#include "account/JVUpdateNicknameViewController.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "account/AccountInput.h"
#include "account/AccountViews.h"
#include "account/JVLoginViewController.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"

// ---- Layout ---------------------------------------------------------------------------------------

void JVUpdateNicknameViewController::loadView() {
    auto root = pf::make<pf::View>(pf::Screen::main().bounds());
    root->addSubview(AccountViews::promptLabel(pf::Rect(12, 12, 296, 20), "给自己起个昵称吧:"));
    textBg_ = pf::make<pf::ImageView>(pf::Rect(10, 38, 300, 44));
    root->addSubview(textBg_);
    nicknameTextField_ = pf::make<pf::TextField>(pf::Rect(20, 38, 280, 44));
    nicknameTextField_->setPlaceholder("2-16个字符, 一个汉字为2个字符");
    nicknameTextField_->setFont(pf::Font::systemFont(16));
    nicknameTextField_->setReturnKeyType(pf::ReturnKeyType::Done);
    root->addSubview(nicknameTextField_);
    setView(root);
}

void JVUpdateNicknameViewController::viewDidLoad() {
    JVLoginBaseViewController::viewDidLoad();
    auto me = self<JVUpdateNicknameViewController>();
    JV::setCustomTitle(*navigationItem(), "填写昵称");
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &JVUpdateNicknameViewController::backButtonPressed));
    JV::setRightButtonWithTitle(*navigationItem(), "确定",
                                pf::Action(me, &JVUpdateNicknameViewController::confirmButtonPressed));
    // With no model the field starts empty, and confirmButtonPressed later stops after the check,
    // so nothing is registered.
    nicknameTextField_->setText(loginModel_ ? loginModel_->nickname() : "");
    nicknameTextField_->setDelegate(me);
    view()->setBackgroundColor(themeManager().getColorDicWithKey("kPublicMainBgColor"));
    textBg_->setImage(CustomDir::imageWithFileName("form_textarea", pf::EdgeInsets{10, 10, 10, 10}));
}

void JVUpdateNicknameViewController::viewDidAppear(bool animated) {
    JVLoginBaseViewController::viewDidAppear(animated);
    // The keyboard is raised only once the screen has appeared, not when the view loads.
    nicknameTextField_->becomeFirstResponder();
}

// ---- Actions ---------------------------------------------------------------------------------------

bool JVUpdateNicknameViewController::checkNickname(const std::string& nickname) {
    std::string problem = AccountInput::nicknameProblem(nickname);
    if (problem.empty()) return true;
    ZVSimpleHUD::showWithTitle(problem, "");
    return false;
}

void JVUpdateNicknameViewController::confirmButtonPressed() {
    // The name is checked and stored in its trimmed form, so the check and the registration see
    // the same text.
    std::string nickname = AccountInput::trimmed(nicknameTextField_->text());
    // A failed check has already shown its HUD; a missing model returns without any message.
    if (!checkNickname(nickname) || !loginModel_) return;
    ZVSimpleHUD::showProgressWithMessage("正在注册...", pf::Value("register"), hudDelegate());
    // The model is changed in place, so anything else holding the same model also sees the new
    // nickname.
    loginModel_->setNickname(nickname);
    startRegister(loginModel_);
}

void JVUpdateNicknameViewController::backButtonPressed() {
    willPopToPrevious();
    hidesKeyboard();
    auto nav = navigationController();
    if (!nav) return;
    // Scans the stack from the bottom and pops to the first JVLoginViewController, dropping every
    // screen above it; with none on the stack, only this screen is popped.
    for (const auto& screen : nav->viewControllers())
        if (pf::cast<JVLoginViewController>(screen)) {
            nav->popToViewController(screen, true);
            return;
        }
    nav->popViewControllerAnimated(true);
}

void JVUpdateNicknameViewController::loginNeedsRegister() {
    ZVLogError("注册修改用户昵称，返回未注册");
    ZVSimpleHUD::showWithTitle("注册失败", "");
}

void JVUpdateNicknameViewController::loginNeedsChangeNickname() {
    // The engine's change-nickname answer keeps the user here to pick another name, since the HUD
    // is shown without leaving the screen.
    ZVSimpleHUD::showWithTitle("注册失败", "昵称已存在");
}
