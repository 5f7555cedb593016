// Runs one request of the server's JSON API on the task engine: adds the client headers
// ("X-User-Agent", "X-AntiCsrf" from the cookie of that name), starts the connection, parses
// the reply on the task's work queue with the parser named by responseParserName, and deals
// with the server's special codes before the result reaches the observer (a reply its parser
// finds no result in comes as the malformed-reply failure, 999):
//   11  login expired: one silent re-login ("K5-Authorization") and the same request again;
//       a second 11, or no way to sign in again, invalidates the account (failure 999)
//   14  device key invalid: the key is fetched again, then the failure is delivered
//   15  forced update: one alert per process, no result, then the process ends
//   104, 105, 108 after a re-login: the account is invalidated and the result is the failure
//       without a message (ErrorUtil::errorWithoutResult)
// A request given an AuthorSession goes out with that session's cookies instead of the shared
// jar's, keeps the reply's cookies in it, signs in again only as its author, and, once its author
// is no longer signed in, neither signs anyone in nor invalidates anyone: it ends with the
// session's kAuthorSignedOut failure.
// What an outcome changes on the main thread (the session, the account and key notifications)
// goes there in one closure that then hands the result on; no worker waits for the main thread.
// API requests never use the URL cache: several GETs change state on the server.
#pragma once

#include <functional>

#include <atomic>
#include <string>

#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"
#include "ZVKits/ZVTask/ZVTask.h"

class AuthorSession;
class JVUser;

class HTTPRequestTask : public ZVTask, public ZVHTTPConnectionDelegate {
public:
    using ZVTask::ZVTask;
    ~HTTPRequestTask() override;

    void run() override;
    void cancel() override;

    void httpConnectionDidFinish(ZVHTTPConnection& connection, const pf::HttpResponse& response,
                                 const pf::Data& data) override;
    void httpConnectionDidFail(ZVHTTPConnection& connection, const pf::Error& error) override;

    // The forced-update alert's answer (main thread): "升级" opens the update address; either
    // way the process ends.
    void alertViewClickedButtonAtIndex(int buttonIndex);
    void showForceUpdateAlert(pf::Ref<ZVTaskResult> result);
    void handleResponse(const pf::HttpResponse& response, const pf::Data& data, bool isCache);
    void invalidCurrentUser();  // main thread
    // Asks for a new device key (main thread). `failedInitId` is the key this request was sent
    // under: a renewal that already stored another key answers every request that failed under
    // the old one.
    void requestDeviceInitId(const std::string& failedInitId = {});
    void insideLogin();  // "ZVTE"
    // Whether a silent re-login was started; when not, whether a device key must be asked for.
    enum class Relogin { Started, Impossible, NeedsDeviceKey };
    Relogin login();

    const std::string& responseParserName() const { return responseParserName_; }
    void setResponseParserName(std::string name) { responseParserName_ = std::move(name); }
    const std::string& listKeyName() const { return listKeyName_; }
    void setListKeyName(std::string name) { listKeyName_ = std::move(name); }
    const std::string& objectKeyName() const { return objectKeyName_; }
    void setObjectKeyName(std::string name) { objectKeyName_ = std::move(name); }
    const std::string& objectClassName() const { return objectClassName_; }
    void setObjectClassName(std::string name) { objectClassName_ = std::move(name); }
    const pf::Ref<ZVHTTPConnection>& connection() const { return connection_; }
    void setConnection(pf::Ref<ZVHTTPConnection> connection) { connection_ = std::move(connection); }
    // Set before the task runs.
    const pf::Ref<AuthorSession>& authorSession() const { return session_; }
    void setAuthorSession(pf::Ref<AuthorSession> session) { session_ = std::move(session); }
    bool loginTried() const { return loginTried_.load(); }
    const std::string& initIdAtStart() const { return initIdAtStart_; }

    // "Jova/<version> (iPhone; <system>; <model>; <channel>; <device id>; <bundle id>) 1.2.0",
    // built once per process.
    static std::string clientIdentification();
    // True for an absolute http or https URL: the only addresses the update alert opens.
    static bool isWebURL(const std::string& url);

private:
    void deliver(pf::Ref<ZVTaskResult> result);
    // One closure on the main thread: the outcome's steps there (session changes,
    // notifications), then the result handed on, so the observer hears it after they took
    // effect. The worker does not wait.
    void onMainThenDeliver(std::function<void()> steps, pf::Ref<ZVTaskResult> result);
    pf::Dictionary headersWithUserAgent() const;
    // The client headers with the session's cookie and anti-forgery token.
    pf::Dictionary headersWithSession() const;
    // Whether the account the request acts for is the one signed in (main thread).
    bool actsForSignedInUser() const;
    pf::Ref<JVUser> reloginUser() const;

    pf::Ref<ZVHTTPConnection> connection_;
    pf::Ref<AuthorSession> session_;
    std::string responseParserName_;
    std::string listKeyName_;
    std::string objectKeyName_;
    std::string objectClassName_;
    std::string updateUrl_;
    std::atomic<bool> loginTried_{false};
    std::string initIdAtStart_;  // the stored device key when the request was sent
    std::atomic<bool> cancelled_{false};
};
