/*
 * Shared behaviour of the login flow's screens, built around the single LoginEngine instance.
 * startLogin and startRegister reset the engine, make a screen its delegate and start an
 * asynchronous attempt. The engine then calls back loginDidSuccess, which hides the HUD and closes
 * the flow after kCloseDelay, or loginDidFail, which shows the error. Cancelling the progress HUD
 * resets the engine, and the destructor resets it too when no delegate remains.
 */
#include "account/JVLoginBaseViewController.h"

#include "api/LoginEngine.h"

JVLoginBaseViewController::JVLoginBaseViewController() = default;

JVLoginBaseViewController::~JVLoginBaseViewController() {
    // The engine's delegate is weak, so it already reports to nobody; drop its attempt as well
    // when no other screen has taken the engine since.
    auto& engine = LoginEngine::sharedInstance();
    if (!engine.delegate()) engine.reset();
}

void JVLoginBaseViewController::close() {
    auto nav = navigationController();
    // A navigation controller that was itself presented is dismissed whole, taking every screen
    // pushed onto it. Otherwise this screen dismisses its own modal presentation.
    if (nav && nav->presentingViewController()) nav->dismissViewController(true);
    else dismissModalViewControllerAnimated(true);
}

void JVLoginBaseViewController::loginDidSuccess() {
    ZVSimpleHUD::hideAnimated(true);
    lifetime().performAfterDelay(kCloseDelay, [this] { close(); });
}

void JVLoginBaseViewController::loginDidFail(const pf::Error& error) {
    ZVSimpleHUD::showWithTitle("登录失败", error.localizedDescription());
}

// The HUD's context value is ignored, so any cancel drops whatever attempt the engine holds.
void JVLoginBaseViewController::hudWasCanceled(const pf::Value&) { LoginEngine::sharedInstance().reset(); }

void JVLoginBaseViewController::startLogin(pf::Weak<LoginEngineDelegate> delegate, const pf::Ref<LoginModel>& model,
                                           bool toFirstPage) {
    auto& engine = LoginEngine::sharedInstance();
    // The engine is reset before it is configured, and asyncLogin runs only once the delegate, the
    // flag and the model are in place.
    engine.reset();
    engine.setDelegate(std::move(delegate));
    engine.setToFirstPageWhenLogined(toFirstPage);
    engine.setLoginModel(model);
    engine.asyncLogin();
}

void JVLoginBaseViewController::startLogin(const pf::Ref<LoginModel>& model, bool toFirstPage) {
    startLogin(self<JVLoginBaseViewController>(), model, toFirstPage);
}

void JVLoginBaseViewController::startRegister(const pf::Ref<LoginModel>& model) {
    auto& engine = LoginEngine::sharedInstance();
    engine.reset();
    engine.setDelegate(self<JVLoginBaseViewController>());
    engine.setLoginModel(model);
    engine.asyncRegister();
}

std::weak_ptr<ZVSimpleHUDDelegate> JVLoginBaseViewController::hudDelegate() {
    return std::static_pointer_cast<ZVSimpleHUDDelegate>(self<JVLoginBaseViewController>());
}

void JVLoginBaseViewController::popBack() {
    willPopToPrevious();
    hidesKeyboard();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
