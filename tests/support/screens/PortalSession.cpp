/*
 * Signs in through a LoginEngine whose delegate records the outcome, then turns the main loop for
 * up to 20 s until that delegate reports.
 */
#include "support/screens/PortalSession.h"

#include "api/LoginEngine.h"
#include "api/LoginEngineDelegate.h"
#include "api/LoginModel.h"
#include "pf/runtime/RunLoop.h"

namespace pftest {

namespace {
struct Outcome : pf::Object, LoginEngineDelegate {
    int state = 0;  // 0 waiting, 1 signed in, 2 refused
    void loginDidSuccess() override { state = 1; }
    void loginDidFail(const pf::Error&) override { state = 2; }
    // Needing registration or a new nickname counts as refused.
    void loginNeedsRegister() override { state = 2; }
    void loginNeedsChangeNickname() override { state = 2; }
};
}  // namespace

bool signIn(uint32_t loginType, const std::string& username, const std::string& password) {
    auto engine = pf::make<LoginEngine>();
    auto outcome = pf::make<Outcome>();
    engine->reset();
    engine->setDelegate(outcome);
    auto model = LoginModel::modelWithType(loginType);
    model->setUsername(username);
    model->setPassword(password);
    engine->setLoginModel(model);
    engine->asyncLogin();
    pf::RunLoop::main().runUntil([&] { return outcome->state != 0; }, 20.0);
    // A time-out leaves state 0, so it also returns false.
    return outcome->state == 1;
}

}  // namespace pftest
