// The application's single entry to the server's JSON API. Each operation formats the URL
// (APIBaseURL() followed by the path), builds the parameters and starts an HTTPRequestTask
// through the core operation, returning the ZVTaskFacade that the caller keeps and cancels.
// Besides, the hub polls the unread counts on two main-loop timers (300 s and 30 s; nothing is
// sent without a signed-in, non-guest user), asks for the day's free betting points, learns
// whether the recommended-apps entry is shown, hands the share platform table to the share
// library and syncs an SNS binding to the server when the library reports an unbinding.
//
// Every operation is called on the main thread; results reach the observer there.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/Object.h"
#include "foundation/Value.h"
#include "runtime/Action.h"

class ZVTaskFacade;
class ZVTaskResult;
namespace pf {
class Timer;
class Notification;
}

class DataEngine : public pf::Object {
public:
    enum Method : uint32_t { GET = 0, FormPOST = 2, MultipartPOST = 3 };
    static constexpr double kDefaultTimeout = 15.0;

    static DataEngine& sharedInstance();
    // A hub that has done its start-up (share table, unbind observer, timers); sharedInstance()
    // is one of these.
    static pf::Ref<DataEngine> create();
    DataEngine();
    ~DataEngine() override;

    void cancelTask(const pf::Ref<ZVTaskFacade>& facade);

    void onRequestUnreadMessageCountResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onRequestUnreadInfoCountResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onRequireBetPointsResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onShowMoreAppsInfoResult(pf::Ref<ZVTaskResult> result, pf::Value context);

    void startRefreshUnreadCountTimer();
    void refreshUnreadInfoCount();
    void requireBetPoints();
    void autoRefreshUnreadMessageCount();
    void refreshUnreadMessageCount();
    void OpenplatformDidUnbindOk(const pf::Notification& notification);

    // The core: method 0 GET, 2 form POST, 3 multipart POST; a time-out of 0 or less is 15 s.
    pf::Ref<ZVTaskFacade> startRequestTaskWithUrl(const std::string& url, uint32_t method,
                                                  const pf::Dictionary& parameters, double timeout,
                                                  const std::string& listKeyName, const std::string& objectKeyName,
                                                  const std::string& objectClassName,
                                                  const std::string& responseParserName, pf::Action observer,
                                                  pf::Value context);
    pf::Ref<ZVTaskFacade> startRequestTaskWithUrl(const std::string& url, uint32_t method,
                                                  const pf::Dictionary& parameters, double timeout,
                                                  const std::string& responseParserName, pf::Action observer,
                                                  pf::Value context);

    // Polls and grants.
    pf::Ref<ZVTaskFacade> requestUnreadInfoCountWithObserver(pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestUnreadMessageCount(int32_t type, int32_t dynamicType, pf::Action observer,
                                                    pf::Value context);
    pf::Ref<ZVTaskFacade> requirePointsWithObserver(pf::Action observer, pf::Value context);
    void requestShowMoreAppsInfo();

    // Device key and logins.
    pf::Ref<ZVTaskFacade> requestKeyWithObserver(pf::Action observer, pf::Value context);
    // The pair is the one the caller read from the session state on the main thread.
    pf::Ref<ZVTaskFacade> loginWithType(int32_t type, const std::string& username, const std::string& password,
                                        const std::string& initId, const std::string& encryptKey, double timeout,
                                        pf::Action observer, pf::Value context);

    // Enciphered account requests ("encrypt" and "initId"); every value of a body is
    // percent-encoded and passwords travel as their lower-case MD5.
    pf::Ref<ZVTaskFacade> registerWithPhoneNumber(const std::string& phoneNumber, const std::string& nickname,
                                                  const std::string& password, const std::string& verifyCode,
                                                  pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> registerWithOpenPlatform(int32_t type, const std::string& uid, const std::string& accessToken,
                                                   const std::string& foreignNickname, const std::string& nickname,
                                                   const std::string& headImageUrl, const std::string& signature,
                                                   const std::string& homepage, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> registerWithPgvUsername(const std::string& username, const std::string& password,
                                                  const std::string& nickname, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestVerifyCodeWithPhoneNumber(const std::string& phoneNumber, bool fetchingPassword,
                                                           pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> resetPasswordWithPhoneNumber(const std::string& phoneNumber, const std::string& password,
                                                       const std::string& verifyCode, pf::Action observer,
                                                       pf::Value context);
    pf::Ref<ZVTaskFacade> checkVerifyCodeWithPhoneNumber(const std::string& phoneNumber, bool fetchingPassword,
                                                         const std::string& code, pf::Action observer,
                                                         pf::Value context);
    pf::Ref<ZVTaskFacade> logoutWithObserver(pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> startSNSAccountSync(const pf::Array& platforms, pf::Action observer, pf::Value context);

private:
    void setUp();
    pf::Ref<ZVTaskFacade> startEncryptedRequest(const std::string& path, const std::string& body,
                                                const std::string& parser, pf::Action observer, pf::Value context);

    pf::Ref<pf::Timer> refreshUnreadInfoCountTimer_;
    pf::Ref<pf::Timer> refreshUnreadMessageCountTimer_;
    pf::Ref<ZVTaskFacade> refreshUnreadInfoCountTask_;
    pf::Ref<ZVTaskFacade> refreshUnreadMessageCountTask_;
    pf::Ref<ZVTaskFacade> requireBetsPointsTask_;
    pf::Ref<pf::Object> unbindObserver_;
};
