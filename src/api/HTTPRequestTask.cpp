/*
 * Runs one API request over a ZVHTTPConnection as a task. run attaches headers: the client
 * identification, an anti-CSRF token and, for a session, that session's own cookies. The reply is
 * parsed on the work queue by the named JovaResponseParser. handleResponse then routes by result
 * code: 15 shows a once-per-process force-update alert, 11 tries one silent re-login that restarts
 * the same connection, 104/105/108 after that re-login invalidate the account, and 14 asks for a
 * new device init id. Main-thread side effects run before delivery through onMainThenDeliver.
 */
#include "api/HTTPRequestTask.h"
#include "api/ApiNotifications.h"

#include "api/DeviceInitIdRefetcher.h"

#include <mutex>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "api/AlertPresenter.h"
#include "api/ApiConfiguration.h"
#include "api/AuthorSession.h"
#include "api/ErrorUtil.h"
#include "api/IdentifierAddition.h"
#include "api/JovaResponseParser.h"
#include "api/LoginBody.h"
#include "api/RunInfo.h"
#include "config/BuildInfo.h"
#include "model/JVUser.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Device.h"
#include "pf/foundation/Text.h"
#include "pf/foundation/Url.h"
#include "pf/net/CookieStorage.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Thread.h"

namespace {

// Read and written on the main thread only.
bool forceUpdateShown = false;

// A URL for the log: the query may carry credentials.
std::string withoutQuery(const std::string& url) {
    size_t q = url.find('?');
    return q == std::string::npos ? url : url.substr(0, q);
}

}  // namespace

HTTPRequestTask::~HTTPRequestTask() = default;

std::string HTTPRequestTask::clientIdentification() {
    static std::once_flag once;
    static std::string& identification = *new std::string();  // read on the task thread to the end
    // The string is built once per process from bundle, device and build values. Later calls
    // return the same text, even if those values change.
    std::call_once(once, [] {
        pf::Device& device = pf::Device::current();
        pf::Bundle& bundle = pf::Bundle::main();
        identification =
            pf::format("Jova/%s (%s; %s; %s; %s; %s; %s) %s", bundle.bundleVersion().c_str(),
                       BuildInfo::getAppDeviceString().c_str(), device.systemVersion().c_str(), device.model().c_str(),
                       BuildInfo::getAppChannelString().c_str(), IdentifierAddition::uniqueDeviceIdentifier().c_str(),
                       bundle.bundleIdentifier().c_str(), BuildInfo::getProtocolVersionString().c_str());
    });
    return identification;
}

bool HTTPRequestTask::isWebURL(const std::string& url) {
    // Surrounding whitespace is trimmed first, so a padded server URL still counts. Only http and
    // https with a host pass.
    pf::Url parsed(pf::text::trimWhitespaceAndNewlines(url));
    return parsed.isValid() && (parsed.scheme() == "http" || parsed.scheme() == "https") && !parsed.host().empty();
}

pf::Dictionary HTTPRequestTask::headersWithUserAgent() const {
    // Each call starts from the connection's current headers, so calling again (as insideLogin
    // does) overwrites the same keys instead of duplicating them.
    pf::Dictionary headers = connection_->customHeaders();
    headers.set("X-User-Agent", clientIdentification());
    return headers;
}

pf::Dictionary HTTPRequestTask::headersWithSession() const {
    pf::Dictionary headers = headersWithUserAgent();
    pf::CookieStorage& jar = session_ ? session_->cookies() : pf::CookieStorage::shared();
    // Only the first anti-CSRF cookie with a non-empty value is used. Its name is compared
    // case-insensitively.
    for (const pf::HttpCookie& cookie : jar.cookiesForUrl(connection_->url())) {
        if (pf::text::toLower(cookie.name) == "x-anticsrf" && !cookie.value.empty()) {
            headers.set("X-AntiCsrf", cookie.value);
            break;
        }
    }
    // With a session, the Cookie header comes from the session's own jar, because run turns off
    // the connection's cookie handling. An empty jar removes any Cookie header left from an
    // earlier call.
    if (session_) {
        const std::string cookies = jar.cookieHeaderForUrl(connection_->url());
        if (cookies.empty()) headers.remove("Cookie");
        else headers.set("Cookie", cookies);
    }
    return headers;
}

bool HTTPRequestTask::actsForSignedInUser() const {
    // A request without a session always speaks for whoever is the current user.
    if (!session_) return true;
    pf::Ref<JVUser> user = RunInfo::sharedInstance().user();
    return session_->isSignedIn() && user && user->userId() == session_->userId();
}

pf::Ref<JVUser> HTTPRequestTask::reloginUser() const {
    return session_ ? session_->author() : RunInfo::sharedInstance().user();
}

void HTTPRequestTask::run() {
    ZVTask::run();
    // Kept so that a code 14 reply can report the init id this request started with as the failed
    // one.
    initIdAtStart_ = RunInfo::sharedInstance().keyPair().deviceInitId;
    if (!connection_) {
        // A task started without a connection still answers, with the malformed-reply failure.
        deliver(ZVTaskResult::failResultWithError(ErrorUtil::errorWithUnexpectedResponse()));
        return;
    }
    if (session_) connection_->setHandlesCookies(false);
    connection_->setCustomHeaders(headersWithSession());
    connection_->setDelegate(std::static_pointer_cast<ZVHTTPConnectionDelegate>(self<HTTPRequestTask>()));
    connection_->setWillResend(true);
    connection_->setCachePolicy(4);  // never answered from a cache, also for GETs
    connection_->start();
}

void HTTPRequestTask::cancel() {
    // Set before anything else, so an insideLogin already queued on the engine thread sees the
    // cancel and sends nothing.
    cancelled_ = true;
    ZVTask::cancel();
    if (connection_) {
        connection_->setWillResend(false);
        connection_->cancel();
    }
}

void HTTPRequestTask::httpConnectionDidFinish(ZVHTTPConnection&, const pf::HttpResponse& response,
                                              const pf::Data& data) {
    // Reply cookies are stored on this thread before the hand-off, so a re-login's
    // headersWithSession already sees them.
    if (session_) session_->cookies().setCookiesFromHeaders(response.headers(), connection_->url());
    auto me = self<HTTPRequestTask>();
    // The captured reference keeps the task alive until its reply has been handled on the work
    // queue.
    work_dispatch_queue().async([me, response, data] { me->handleResponse(response, data, false); });
}

void HTTPRequestTask::httpConnectionDidFail(ZVHTTPConnection&, const pf::Error& error) {
    pf::Dictionary info;
    info.set(pf::Error::kLocalizedDescriptionKey, "网络不给力哇");
    // The connection's error code is kept, but its description is replaced with a fixed text.
    deliver(
        ZVTaskResult::failResultWithError(pf::Error(ZVHTTPConnection::kErrorDomain, error.code(), std::move(info))));
}

void HTTPRequestTask::alertViewClickedButtonAtIndex(int buttonIndex) {
    auto presenter = AlertPresenter::shared();
    // Index 0 is the cancel button. Any other index opens the update URL, but only if it is still
    // a web URL.
    if (buttonIndex != 0 && isWebURL(updateUrl_)) presenter->openURL(pf::text::trimWhitespaceAndNewlines(updateUrl_));
    // The process ends now, and its one alert with it: a presenter that only records the end
    // (a test's) leaves a process that may show the alert again, as a new one would.
    forceUpdateShown = false;
    presenter->exitProcess(0);
}

void HTTPRequestTask::showForceUpdateAlert(pf::Ref<ZVTaskResult> result) {
    // One alert per process: later requests that also get code 15 return here without showing
    // another.
    if (forceUpdateShown) return;
    forceUpdateShown = true;
    std::string url;
    if (result && result->error()) url = result->error()->userInfo()["updateUrl"].stringValue();
    // Only a web address from the server is opened; anything else falls back to the store page.
    updateUrl_ = isWebURL(url) ? pf::text::trimWhitespaceAndNewlines(url) : ApiConfiguration::appStoreURL();
    auto me = self<HTTPRequestTask>();
    AlertPresenter::shared()->showAlert("", "当前版本过低，请升级应用", "取消", {"升级"},
                                        [me](int index) { me->alertViewClickedButtonAtIndex(index); });
}

void HTTPRequestTask::handleResponse(const pf::HttpResponse& response, const pf::Data& data, bool) {
    pf::Ref<JovaResponseParser> parser = JovaResponseParser::parserWithName(responseParserName_);
    if (!parser) {
        // A request that names no parser is a programming error; it still gets an answer.
        ZVLogError("Unknown response parser: %s", responseParserName_.c_str());
        deliver(ZVTaskResult::failResultWithError(ErrorUtil::errorWithUnexpectedResponse()));
        return;
    }
    parser->setListKeyName(listKeyName_);
    parser->setObjectClassName(objectClassName_);
    parser->setObjectKeyName(objectKeyName_);

    // A 4xx or 5xx status is only logged. The parser still decides the result from the body.
    if (response.statusCode() >= 400)
        ZVLogError("Request for %s returns %d", withoutQuery(connection_->url()).c_str(), response.statusCode());

    pf::Ref<ZVTaskResult> result = JovaResponseParser::resultOfReply(*parser, data);
    parser.reset();
    // Code 0 stands for a successful result with no error.
    int64_t code = result->error() ? result->error()->code() : 0;

    if (code == 15) {
        auto me = self<HTTPRequestTask>();
        pf::DispatchQueue::main().async([me, result] { me->showForceUpdateAlert(result); });
        // Code 15 delivers no result. The alert's button then ends the process.
        return;
    }
    if (loginTried_) {
        if (code != 0)
            ZVLogInfo("inside login finished, result msg: %s", result->error()->localizedDescription().c_str());
        else ZVLogInfo("inside login finished, success");
    }
    auto me = self<HTTPRequestTask>();
    // The request's session was signed out, so a re-login would act for the wrong account.
    if (code == 11 && session_ && !session_->isSignedIn()) {
        // Its account has been left: signing in again would sign in whoever is current now.
        deliver(ZVTaskResult::failResultWithError(AuthorSession::signedOutError()));
        return;
    }
    if (code == 11) {
        Relogin relogin = login();
        // Started returns without delivering. The restarted connection's reply comes back through
        // handleResponse, now with loginTried_ set.
        if (relogin == Relogin::Started) return;
        // NeedsDeviceKey means there is no usable key pair, so a new init id is requested before
        // the account is invalidated.
        const bool needsKey = relogin == Relogin::NeedsDeviceKey;
        onMainThenDeliver(
            [me, needsKey] {
                if (needsKey) me->requestDeviceInitId();
                me->invalidCurrentUser();
            },
            ZVTaskResult::failResultWithError(ErrorUtil::errorWithUnexpectedResponse()));
        return;
    }
    // These codes mean the stored credentials failed only when a re-login was tried. Without one,
    // they fall through and are delivered as parsed.
    if (loginTried_ && (code == 104 || code == 105 || code == 108)) {
        std::string reason = code == 104 ? "用户名或密码错误" : code == 105 ? "当前帐号已被冻结" : "第三方帐号认证失败";
        pf::DispatchQueue::main().async([me, reason] {
            // An author no longer signed in is not the account to invalidate.
            if (!me->actsForSignedInUser()) {
                me->deliver(ZVTaskResult::failResultWithError(AuthorSession::signedOutError()));
                return;
            }
            RunInfo::sharedInstance().setForceLoginReason(reason);
            me->invalidCurrentUser();
            // A failure without a message rather than nothing: every observer reads its result,
            // and the forced login says why.
            me->deliver(ZVTaskResult::failResultWithError(ErrorUtil::errorWithoutResult()));
        });
        return;
    }
    if (code == 14) {
        // The init id from the start of the run is sent as the failed one. The parsed result is
        // still delivered unchanged.
        onMainThenDeliver([me] { me->requestDeviceInitId(me->initIdAtStart_); }, result);
        return;
    }
    deliver(result);
}

void HTTPRequestTask::invalidCurrentUser() {
    // A request acting for one account speaks only for that account.
    if (!actsForSignedInUser()) return;
    // Observers of this notification get no user info.
    pf::NotificationCenter::defaultCenter().post(kNotificationOfAccountInvalid);
}

void HTTPRequestTask::requestDeviceInitId(const std::string& failedInitId) {
    pf::Dictionary info;
    // An empty id is left out of the info rather than sent as an empty string.
    if (!failedInitId.empty()) info.set(DeviceInitIdRefetcher::kFailedInitIdKey, failedInitId);
    pf::NotificationCenter::defaultCenter().post(kNotificationOfRefetchDeviceInitKey, pf::Value(), info);
}

HTTPRequestTask::Relogin HTTPRequestTask::login() {
    // One silent re-login per request: a server that keeps answering 11 ends the request.
    if (loginTried_) return Relogin::Impossible;
    // Without an author or current user there is nothing to sign in with.
    if (!reloginUser()) return Relogin::Impossible;
    if (RunInfo::sharedInstance().keyPair().usable()) {
        auto me = self<HTTPRequestTask>();
        // The login is built and sent on the engine thread. The caller only learns that it
        // started.
        ZVTaskEngine::sharedInstance().thread()->perform([me] { me->insideLogin(); });
        return Relogin::Started;
    }
    return Relogin::NeedsDeviceKey;
}

void HTTPRequestTask::insideLogin() {
    if (cancelled_) return;  // cancelled while its reply was parsed: nothing is sent again
    // Set before sending, so a second code 11 reply makes login return Impossible.
    loginTried_ = true;
    (session_ ? session_->cookies() : pf::CookieStorage::shared()).deleteCookiesForUrl(APIBaseURL());
    pf::Ref<JVUser> user = reloginUser();
    RunInfo::KeyPair pair = RunInfo::sharedInstance().keyPair();
    if (!user || !pair.usable()) {
        // The account went away while the reply was parsed: nothing to sign in with.
        auto me = self<HTTPRequestTask>();
        onMainThenDeliver([me] { me->invalidCurrentUser(); },
                          ZVTaskResult::failResultWithError(ErrorUtil::errorWithUnexpectedResponse()));
        return;
    }
    std::string body = LoginBody::bodyWithType(user->loginType(), user->username(), user->password());
    std::string encrypt = LoginBody::encryptedBody(body, pair.encryptedKey);

    // The headers are rebuilt after the cookies are deleted, so they hold no stale Cookie or
    // anti-CSRF values.
    pf::Dictionary headers = headersWithSession();
    headers.set("K5-Authorization", pf::format("initId=%s&encrypt=%s", pair.deviceInitId.c_str(), encrypt.c_str()));
    connection_->setCustomHeaders(std::move(headers));
    // The same connection is restarted, so its reply arrives through httpConnectionDidFinish and
    // handleResponse again.
    connection_->start();
    ZVLogDebug("inside login... nickname: %s platform: %d", user->nickname().c_str(), user->loginType());
}

// Every delivered result passes true, unlike the download task's progress reports.
void HTTPRequestTask::deliver(pf::Ref<ZVTaskResult> result) { notifyWithResultInWorkThread(result, true); }

void HTTPRequestTask::onMainThenDeliver(std::function<void()> steps, pf::Ref<ZVTaskResult> result) {
    auto me = self<HTTPRequestTask>();
    // The steps run before delivery on the main thread. For example, the account-invalid
    // notification is posted before observers see the failure.
    pf::DispatchQueue::main().async([me, steps = std::move(steps), result] {
        steps();
        me->deliver(result);
    });
}
