/*
 * Drives each login or registration through the shared engine. The start functions check the
 * stored device key pair, fetch a new one through DeviceInitIdRefetcher when it is unusable, and
 * send the request through DataEngine. onRequestKeyResult resumes whichever attempt the
 * loggingIn_/registering_ flags record. onLoginResult renews the key on code 14, routes codes 101
 * and 102 to their own delegate calls, or stores and announces the signed-in user. cancel() clears
 * the key wait and the tasks in flight; keyRenewals_ bounds the retries of one attempt.
 */
#include "api/LoginEngine.h"
#include "api/ApiNotifications.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/DataEngine.h"
#include "api/DeviceInitIdRefetcher.h"
#include "api/ErrorUtil.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/runtime/NotificationCenter.h"

LoginEngine& LoginEngine::sharedInstance() {
    // The instance is a function-local static, created on first use and kept for the life of the
    // process.
    static pf::Ref<LoginEngine> instance = pf::make<LoginEngine>();
    return *instance;
}

LoginEngine::~LoginEngine() {
    if (loginTask_) loginTask_->cancel();
    if (registerTask_) registerTask_->cancel();
}

void LoginEngine::asyncLogin() {
    // Only the public entry points reset the renewal count, so restarts through startLogin after
    // code 14 keep counting toward kMaxKeyRenewals.
    keyRenewals_ = 0;
    startLogin();
}

void LoginEngine::asyncRegister() {
    keyRenewals_ = 0;
    startRegister();
}

void LoginEngine::startLogin() {
    // Cancelling first drops any pending key wait or task, so one attempt at a time is in flight.
    cancel();
    loggingIn_ = true;
    registering_ = false;
    RunInfo::KeyPair pair = RunInfo::sharedInstance().keyPair();
    // Without a login model there is nothing to send, and the attempt ends with no delegate call.
    // With a model but no usable pair, it waits for a key first.
    if (!pair.usable() || !loginModel_) {
        if (!loginModel_) return;
        requestKey();
        return;
    }
    // The pair is remembered so a code-14 reply can tell whether the stored pair is still the one
    // that was rejected.
    sentPair_ = pair;
    loginTask_ = DataEngine::sharedInstance().loginWithType(
        int32_t(loginModel_->type()), loginModel_->username(), loginModel_->password(), pair.deviceInitId,
        pair.encryptedKey, timeout_, pf::Action(self<LoginEngine>(), &LoginEngine::onLoginResult), pf::Value());
}

void LoginEngine::startRegister() {
    cancel();
    loggingIn_ = false;
    registering_ = true;
    if (!loginModel_) return;
    RunInfo::KeyPair pair = RunInfo::sharedInstance().keyPair();
    if (!pair.usable()) {
        requestKey();
        return;
    }
    sentPair_ = pair;
    DataEngine& hub = DataEngine::sharedInstance();
    pf::Action done(self<LoginEngine>(), &LoginEngine::onLoginResult);
    const LoginModel& m = *loginModel_;
    // Type 4 registers by phone number with its verify code, type 0 by passport username, and
    // every other type as an SNS account with its open-platform details. All three replies go to
    // onLoginResult.
    if (m.type() == 4) {
        registerTask_ = hub.registerWithPhoneNumber(m.username(), m.nickname(), m.password(), m.verifyCode(), done, {});
    } else if (m.type() == 0) {
        registerTask_ = hub.registerWithPgvUsername(m.username(), m.password(), m.nickname(), done, {});
    } else {
        registerTask_ =
            hub.registerWithOpenPlatform(int32_t(m.type()), m.username(), m.password(), m.openNickname(), m.nickname(),
                                         m.headImageUrl(), m.signature(), m.homepage(), done, {});
    }
}

void LoginEngine::requestKey() {
    waitingForKey_ = true;
    DeviceInitIdRefetcher::sharedInstance().fetchKey(pf::Action(self<LoginEngine>(), &LoginEngine::onRequestKeyResult));
}

void LoginEngine::onRequestKeyResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!waitingForKey_) return;  // cancelled while the key was on its way
    waitingForKey_ = false;
    // A reply that says success but carries no pair comes as the malformed-reply failure (the
    // request task gives it for no result); nothing at all ends the attempt the same way, or the
    // start and the login screen would wait for ever.
    if (!result) {
        fail(ErrorUtil::errorWithUnexpectedResponse());
        return;
    }
    if (!result->isSuccess()) {
        fail(result->error().value_or(ErrorUtil::errorWithUnexpectedResponse()));
        return;
    }
    // The refetcher stored the pair already; a reply without a usable pair ends the attempt
    // instead of asking again for ever.
    if (!RunInfo::sharedInstance().keyPair().usable()) {
        fail(ErrorUtil::errorWithUnexpectedResponse());
        return;
    }
    // The flags set by startLogin or startRegister decide which one resumes with the newly stored
    // pair.
    if (loggingIn_) startLogin();
    else if (registering_) startRegister();
}

void LoginEngine::fail(const pf::Error& error) {
    // If the weak delegate has gone, the failure is not reported anywhere.
    if (auto d = delegate()) d->loginDidFail(error);
}

void LoginEngine::onLoginResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    // Both tasks are released first, so a restart from this method begins with none held.
    loginTask_.reset();
    registerTask_.reset();
    RunInfo& info = RunInfo::sharedInstance();
    // A success without the user it signs in (no "data", or no account in it) is no answer:
    // it ends the attempt as a malformed reply, so the screen waiting for it hears of it.
    if (!result || (result->isSuccess() && !result->data().as<JVUser>())) {
        ZVLogWarning("用户登录失败: 返回数据中没有用户");
        fail(ErrorUtil::errorWithUnexpectedResponse());
        return;
    }

    if (!result->isSuccess()) {
        pf::Error error = result->error().value_or(ErrorUtil::errorWithUnexpectedResponse());
        ZVLogWarning("用户登录失败: %s", error.localizedDescription().c_str());
        switch (error.code()) {
            case 14: {
                // The pre-increment counts this renewal. With kMaxKeyRenewals at 2, the first and
                // second code 14 renew the key, and the third in one attempt fails to the delegate
                // with that error.
                if (++keyRenewals_ > kMaxKeyRenewals) {
                    fail(error);
                    return;
                }
                RunInfo::KeyPair stored = info.keyPair();
                if (stored.deviceInitId == sentPair_.deviceInitId && stored.encryptedKey == sentPair_.encryptedKey) {
                    // The pair this attempt used is the stored one: drop it and renew it.
                    info.setDeviceInitId("");
                    info.setEncryptedKey("");
                    requestKey();
                } else if (stored.usable()) {
                    // A fresh pair arrived meanwhile: send the attempt again with it.
                    if (loggingIn_) startLogin();
                    else if (registering_) startRegister();
                } else {
                    // The stored pair differs from the one sent but is unusable, so a fresh one is
                    // fetched without clearing anything.
                    requestKey();
                }
                return;
            }
            case 101:
                // Codes 101 and 102 end the attempt with their own delegate calls instead of
                // loginDidFail.
                if (auto d = delegate()) d->loginNeedsRegister();
                return;
            case 102:
                if (auto d = delegate()) d->loginNeedsChangeNickname();
                return;
            default: fail(error); return;
        }
    }

    auto user = result->data().as<JVUser>();
    // If the model has been cleared, the user is neither stored nor announced, and the delegate
    // hears nothing.
    if (!loginModel_) return;
    // The reply's user takes the credentials from the model, so the stored record holds them.
    user->setUsername(loginModel_->username());
    user->setPassword(loginModel_->password());
    ZVLogDebug("登录成功, nickname:%s userid:%s", user->nickname().c_str(), user->userId().c_str());

    pf::Ref<JVUser> previous = info.user();
    // The account-change notice is posted only when no user was signed in or the user id differs,
    // and only when dontSendNotification_ is off.
    bool changed = !previous || previous->userId() != user->userId();
    info.setUser(user);
    if (changed && !dontSendNotification_) {
        pf::Dictionary userInfo;
        if (toFirstPageWhenLogined_) userInfo.set("toFirstPage", true);
        pf::NotificationCenter::defaultCenter().post(kNotificationOfAccountDidChange, pf::Value(), userInfo);
    }
    // The guest goes into its own record. Any other user replaces the list entry with the same
    // user id, keeping its place, or a new account is inserted at the front.
    if (loginModel_->type() == uint32_t(JVUser::kLoginTypeGuest)) {
        RunInfo::storeUserRecord(pf::Value(user), RunInfo::kKeyOfGuestUser);
    } else {
        JVList<JVUser> users = info.users();
        // A list that was never stored starts empty here.
        if (!users) users = std::make_shared<std::vector<pf::Ref<JVUser>>>();
        bool replaced = false;
        for (auto& account : *users) {
            if (account && account->userId() == user->userId()) {
                account = user;
                replaced = true;
                break;
            }
        }
        if (!replaced) users->insert(users->begin(), user);
        info.setUsers(users);
        info.storeUserList();
    }
    info.storeCurrentUser();
    pf::UserDefaults::standard().synchronizeInBackground();
    pf::NotificationCenter::defaultCenter().post(kNotificationOfLogin);
    // The delegate hears of success last, after the user is stored and the login notification is
    // posted.
    if (auto d = delegate()) d->loginDidSuccess();
}

void LoginEngine::cancel() {
    // Clearing the flag makes a key reply that arrives later return early in onRequestKeyResult.
    waitingForKey_ = false;
    if (loginTask_) DataEngine::sharedInstance().cancelTask(loginTask_);
    if (registerTask_) DataEngine::sharedInstance().cancelTask(registerTask_);
    loginTask_.reset();
    registerTask_.reset();
}

void LoginEngine::reset() {
    // Besides cancelling, reset() forgets the delegate, the model and the options, so the next
    // attempt must set them again.
    cancel();
    loggingIn_ = false;
    registering_ = false;
    dontSendNotification_ = false;
    delegate_.reset();
    loginModel_.reset();
}
