// Both application benchmarks prepare a repeat start the same way: in a started application, the
// demo passport user signs in, and this version is marked as seen so no guides come again.
#pragma once

#include <string>

#include "api/LoginEngine.h"
#include "api/RunInfo.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/runtime/RunLoop.h"

namespace benchapp {

// True when the login succeeded within `timeoutSeconds` on the main loop.
inline bool signInDemoUser(double timeoutSeconds) {
    struct Waiter : pf::Object, LoginEngineDelegate {
        std::string outcome;
        void loginDidSuccess() override { outcome = "ok"; }
        void loginDidFail(const pf::Error&) override { outcome = "fail"; }
        void loginNeedsRegister() override { outcome = "fail"; }
        void loginNeedsChangeNickname() override { outcome = "fail"; }
    };
    auto waiter = pf::make<Waiter>();
    LoginEngine& engine = LoginEngine::sharedInstance();
    engine.reset();
    engine.setDelegate(waiter);
    auto model = LoginModel::modelWithType(0);
    model->setUsername("yunzhong");
    model->setPassword("k5demo123");
    engine.setLoginModel(model);
    engine.asyncLogin();
    pf::RunLoop::main().runUntil([&] { return !waiter->outcome.empty(); }, timeoutSeconds);
    pf::UserDefaults::standard().setObject(pf::Value(pf::Bundle::main().bundleVersion()), RunInfo::kKeyOfAppVersion);
    pf::UserDefaults::standard().synchronize();
    return waiter->outcome == "ok";
}

}  // namespace benchapp
