// Every sign-in goes through this engine: the silent login at start-up, the passport,
// phone-number and SNS logins, and the registrations. Without a usable device key pair it asks
// DeviceInitIdRefetcher for one first; a login answered with 14 renews the pair and is sent
// again (a bounded number of times) without the delegate hearing anything in between. A
// successful login becomes the current user, is stored enciphered (the account list, or the
// guest record) and announced. Every attempt ends with a delegate call: a key or login reply
// that says success without its data ends it with the malformed-reply error (code 999).
//
// Calling order: reset(), then setDelegate/setLoginModel and the options, then asyncLogin() or
// asyncRegister(). Main thread only.
#pragma once

#include "api/LoginEngineDelegate.h"
#include "api/LoginModel.h"
#include "api/RunInfo.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"

class ZVTaskFacade;
class ZVTaskResult;

class LoginEngine : public pf::Object {
public:
    // Key renewals after code 14 before an attempt gives up with loginDidFail.
    static constexpr int kMaxKeyRenewals = 2;

    static LoginEngine& sharedInstance();
    ~LoginEngine() override;

    void asyncLogin();
    void asyncRegister();
    void onRequestKeyResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onLoginResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void cancel();
    void reset();

    pf::Ref<LoginEngineDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(pf::Weak<LoginEngineDelegate> delegate) { delegate_ = std::move(delegate); }
    const pf::Ref<LoginModel>& loginModel() const { return loginModel_; }
    void setLoginModel(pf::Ref<LoginModel> model) { loginModel_ = std::move(model); }
    double timeout() const { return timeout_; }
    void setTimeout(double seconds) { timeout_ = seconds; }
    bool toFirstPageWhenLogined() const { return toFirstPageWhenLogined_; }
    void setToFirstPageWhenLogined(bool on) { toFirstPageWhenLogined_ = on; }
    bool dontSendNotification() const { return dontSendNotification_; }
    void setDontSendNotification(bool on) { dontSendNotification_ = on; }

private:
    void startLogin();
    void startRegister();
    void requestKey();
    void fail(const pf::Error& error);

    pf::Weak<LoginEngineDelegate> delegate_;
    pf::Ref<LoginModel> loginModel_;
    double timeout_ = 0;
    bool toFirstPageWhenLogined_ = false;
    bool dontSendNotification_ = false;
    bool loggingIn_ = false;
    bool registering_ = false;
    bool waitingForKey_ = false;
    int keyRenewals_ = 0;
    RunInfo::KeyPair sentPair_;  // the pair of the request in flight
    pf::Ref<ZVTaskFacade> loginTask_;
    pf::Ref<ZVTaskFacade> registerTask_;
};
