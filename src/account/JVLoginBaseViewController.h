// The base of every screen of the login flow (login, passport and phone logins, registration,
// verification, reset, nickname, authorize): the login engine's delegate for success and
// failure, the cancel of its progress HUD, and the close of the whole modal flow 0.3 s after a
// login. Screens start their attempts with startLogin/startRegister, which reset the shared
// engine first, so an attempt whose screen has gone reports to nobody.
#pragma once

#include "ZVKits/ZVViewController/ZVViewController.h"
#include "api/LoginEngineDelegate.h"
#include "api/LoginModel.h"
#include "ui/ScreenServices.h"
#include "ui/ZVSimpleHUD.h"

class JVLoginBaseViewController : public ZVViewController,
                                  public LoginEngineDelegate,
                                  public ZVSimpleHUDDelegate,
                                  protected ScreenServices {
public:
    static constexpr double kCloseDelay = 0.3;

    JVLoginBaseViewController();
    ~JVLoginBaseViewController() override;

    // Ends the whole login flow, whichever of its screens is on top.
    virtual void close();

    // ---- LoginEngineDelegate -------------------------------------------------------------------
    void loginDidSuccess() override;
    void loginDidFail(const pf::Error& error) override;
    void loginNeedsRegister() override {}
    void loginNeedsChangeNickname() override {}

    // ---- ZVSimpleHUDDelegate -------------------------------------------------------------------
    void hudWasCanceled(const pf::Value& context) override;

    bool shouldAutorotate() const override { return false; }

    // Resets the shared engine, hands it the delegate and the model, and starts the login.
    static void startLogin(pf::Weak<LoginEngineDelegate> delegate, const pf::Ref<LoginModel>& model, bool toFirstPage);

protected:
    // Reset the shared engine, hand it this screen and the model, and start.
    void startLogin(const pf::Ref<LoginModel>& model, bool toFirstPage);
    void startRegister(const pf::Ref<LoginModel>& model);
    std::weak_ptr<ZVSimpleHUDDelegate> hudDelegate();
    // The back button's action of the flow's pushed screens: the hook, hidesKeyboard, a pop.
    void popBack();
};
