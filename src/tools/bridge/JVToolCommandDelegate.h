// Carries out what a tool page asks through the bridge: signing in ("startLogin"), who is signed
// in ("getAuthInfo"), the device and application ("getJovaInfo"), which other applications are
// installed ("getAppInfo"), the in-app browser ("openURL"), application screens ("toView", through
// the router by class name), and closing the tool ("closeWebView"). Only those seven commands are
// reachable from a page. The tool screen makes one per page view and wires it to the bridge and
// its navigation controller. Who is signed in goes only to a page the user guard lets through
// (the tool screen's: a tool that asks for the user, on its own address), and never with a
// cookie marked HttpOnly (the session); any other page is answered "". Only schemes reach the
// installed-applications check. Hub: requestUnreadInfoCount (the sign-in check of "startLogin").
// Main thread.
#pragma once

#include <functional>
#include <string>

#include "pf/foundation/Object.h"
#include "pf/runtime/Lifetime.h"
#include "pf/ui/NavigationController.h"
#include "tools/bridge/JVCommand.h"
#include "ui/JVLoginViewControllerDelegate.h"
#include "ui/ScreenServices.h"

class JVNativeJsObject;
class ZVTaskFacade;
class ZVTaskResult;

class JVToolCommandDelegate : public pf::Object, public JVLoginViewControllerDelegate, protected ScreenServices {
public:
    static constexpr int32_t kCodeSuccess = 0;
    static constexpr int32_t kCodeStillGuest = 1;
    static constexpr const char* kAppName = "Jova";

    JVToolCommandDelegate();
    ~JVToolCommandDelegate() override;

    // Whether `name` is one of the page commands.
    static bool isPageCommand(const std::string& name);
    // Runs a page command (isPageCommand must hold).
    void perform(const pf::Ref<JVCommand>& command);

    // ---- Page commands ---------------------------------------------------------------------------
    void startLogin(const pf::Ref<JVCommand>& command);
    void openURL(const pf::Ref<JVCommand>& command);
    void toView(const pf::Ref<JVCommand>& command);
    void closeWebView(const pf::Ref<JVCommand>& command);
    void getAuthInfo(const pf::Ref<JVCommand>& command);
    void getJovaInfo(const pf::Ref<JVCommand>& command);
    void getAppInfo(const pf::Ref<JVCommand>& command);

    // ---- Other operations ------------------------------------------------------------------------
    void loginDidFinish(bool userChanged) override;
    void onTryInsideLoginRet(pf::Ref<ZVTaskResult> result, pf::Value context);
    void login();

    // The answers' texts, as the commands build them. authInfoText is "" unless the user guard
    // lets the page shown now learn who is signed in.
    std::string authInfoText() const;
    std::string jovaInfoText() const;
    static std::string screenSizeText();

    pf::Ref<pf::NavigationController> navC() const { return navC_.lock(); }
    void setNavC(const pf::Ref<pf::NavigationController>& nav) { navC_ = nav; }
    pf::Ref<JVNativeJsObject> bridgeObj() const { return bridgeObj_.lock(); }
    void setBridgeObj(const pf::Ref<JVNativeJsObject>& bridge) { bridgeObj_ = bridge; }
    // Asked each time who is signed in would be told; unset, nobody is told.
    void setUserGuard(std::function<bool()> guard) { userGuard_ = std::move(guard); }
    // Whether "getAppInfo" asks the system about `scheme`: a URL scheme name (a letter, then
    // letters, digits, "+", "-", "."), never a whole address.
    static bool isApplicationScheme(const std::string& scheme);
    const pf::Ref<JVCommand>& startLoginCommand() const { return startLoginCommand_; }
    void setStartLoginCommand(const pf::Ref<JVCommand>& command) { startLoginCommand_ = command; }

private:
    void answer(const pf::Ref<JVCommand>& command, int32_t code, const std::string& message);
    void answerStartLoginWithAuthInfo();

    pf::Weak<pf::NavigationController> navC_;
    pf::Weak<JVNativeJsObject> bridgeObj_;
    pf::Ref<JVCommand> startLoginCommand_;
    pf::Ref<ZVTaskFacade> signInCheck_;
    std::function<bool()> userGuard_;
    pf::Lifetime lifetime_;
};
