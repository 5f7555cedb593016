/*
 * Sets a new password for a phone-number account and then signs in with it. resetButtonPressed
 * checks the field, shows a progress HUD tagged with kResetContext and starts the reset task.
 * onResetPasswordResult clears that task and, on success, starts a type-4 login with the stored
 * number, code and the password that was sent. Every press and every result goes through
 * cancelReset first, so at most one reset task is held. hudWasCanceled sends a cancel of the reset
 * HUD to cancelReset and hands any other context to the base class.
 */
#include "account/JVResetPasswordViewController.h"

#include "account/AccountInput.h"
#include "account/AccountViews.h"
#include "api/DataEngine.h"
#include "api/LoginEngine.h"
#include "pf/ui/Screen.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"

JVResetPasswordViewController::~JVResetPasswordViewController() = default;

// ---- Layout ---------------------------------------------------------------------------------------

void JVResetPasswordViewController::loadView() {
    auto root = pf::make<pf::View>(pf::Screen::main().bounds());
    auto me = self<JVResetPasswordViewController>();
    root->addSubview(AccountViews::promptLabel(pf::Rect(12, 12, 296, 20), "请设置新的登录密码:"));
    passwordTextField_ = AccountViews::formField(*root, pf::Rect(10, 38, 300, 44), "新密码(6-32位)", true);
    switchButton_ = pf::make<pf::Button>(pf::Rect(266, 38, 44, 44));
    switchButton_->addTarget(pf::Action(me, &JVResetPasswordViewController::switchButtonPressed),
                             pf::Control::TouchUpInside);
    root->addSubview(switchButton_);
    confirmButton_ = AccountViews::bigButton(pf::Rect(10, 98, 300, 44), "确定");
    confirmButton_->addTarget(pf::Action(me, &JVResetPasswordViewController::resetButtonPressed),
                              pf::Control::TouchUpInside);
    root->addSubview(confirmButton_);
    setView(root);
}

void JVResetPasswordViewController::viewDidLoad() {
    JVLoginBaseViewController::viewDidLoad();
    view()->setBackgroundColor(themeManager().getColorDicWithKey("kPublicMainBgColor"));
    JV::setCustomTitle(*navigationItem(), "重设密码");
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(self<JVResetPasswordViewController>(),
                                                              &JVResetPasswordViewController::backButtonPressed));
    passwordTextField_->setDelegate(self<JVResetPasswordViewController>());
    passwordTextField_->becomeFirstResponder();
    AccountViews::showPasswordSwitch(*switchButton_, isPasswordVisible_);
}

// ---- Results ---------------------------------------------------------------------------------------

void JVResetPasswordViewController::onResetPasswordResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    // Clearing the task first makes isResetting false again whether the reset succeeded or failed.
    cancelReset();
    if (!result->isSuccess()) {
        ZVSimpleHUD::showError(result->error(), "密码重置失败");
        return;
    }
    // The login HUD's context is "login", not kResetContext, so cancelling it from here on goes to
    // the base class, not to cancelReset.
    ZVSimpleHUD::showProgressWithMessage("登录中...", pf::Value("login"), hudDelegate());
    // The password the server now holds is the one sent, whatever the field shows by now.
    auto model = LoginModel::modelWithType(4);
    model->setUsername(phoneNumber_);
    model->setPassword(sentPassword_);
    model->setVerifyCode(verifyCode_);
    startLogin(model, false);
}

// ---- Actions ---------------------------------------------------------------------------------------

void JVResetPasswordViewController::switchButtonPressed() {
    isPasswordVisible_ = !isPasswordVisible_;
    AccountViews::setPasswordVisible(*passwordTextField_, *switchButton_, isPasswordVisible_);
}

void JVResetPasswordViewController::resetButtonPressed() {
    const std::string password = passwordTextField_->text();
    // An empty problem string means the password passes; any other text is shown to the user and
    // nothing is sent.
    if (auto problem = AccountInput::passwordProblem(password); !problem.empty())
        return AccountViews::showInputError(problem);
    // A second press drops the earlier reset, so only the newest request's task is held.
    cancelReset();
    ZVSimpleHUD::showProgressWithMessage("重设密码中...", pf::Value(kResetContext), hudDelegate());
    // Saved at send time; onResetPasswordResult reads this copy instead of the text field.
    sentPassword_ = password;
    resetPasswordTask_ = dataEngine().resetPasswordWithPhoneNumber(
        phoneNumber_, password, verifyCode_,
        pf::Action(self<JVResetPasswordViewController>(), &JVResetPasswordViewController::onResetPasswordResult), {});
    lifetime().add(resetPasswordTask_);
}

void JVResetPasswordViewController::cancelReset() {
    // Cancels only when a task is held; the pointer is emptied either way, so a second call finds
    // nothing and does nothing.
    if (resetPasswordTask_) dataEngine().cancelTask(resetPasswordTask_);
    resetPasswordTask_.reset();
}

void JVResetPasswordViewController::hudWasCanceled(const pf::Value& context) {
    // Compares the context's string value with kResetContext; for example, the "login" HUD started
    // after a successful reset falls through to the base class.
    if (context.stringValue() == kResetContext) cancelReset();
    else JVLoginBaseViewController::hudWasCanceled(context);
}

// A login after a reset that the server answers with 101 or 102 ends the HUD with a message
// instead of leaving it spinning.
void JVResetPasswordViewController::loginNeedsRegister() { ZVSimpleHUD::showWithTitle("登录失败", "用户名不存在"); }
void JVResetPasswordViewController::loginNeedsChangeNickname() { ZVSimpleHUD::showWithTitle("登录失败", ""); }
