// The request hub: device key, logins, the enciphered account requests and the SNS sync.
#include "api/DataEngine.h"

#include <mutex>

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPDownload.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "api/AlertPresenter.h"
#include "api/ApiConfiguration.h"
#include "api/ApiNotifications.h"
#include "api/AuthorSession.h"
#include "api/DataEngineParams.h"
#include "api/Endpoints.h"
#include "api/HTTPDownloadTask.h"
#include "api/HTTPRequestTask.h"
#include "api/JSON.h"
#include "api/LoginBody.h"
#include "api/LoginTask.h"
#include "api/RequestDeviceKeyTask.h"
#include "api/RunInfo.h"
#include "api/SendInfoTask.h"
#include "api/ShareLibraryServices.h"
#include "api/SyncSNSAccountTask.h"
#include "config/BuildInfo.h"
#include "model/AppSetting.h"
#include "model/JVUser.h"
#include "model/PrivateMessage.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/Device.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Timer.h"

using dataengine_detail::joined;
using dataengine_detail::Params;

// Builds a RequestDeviceKeyTask that takes over the observer and context, hands it to the shared
// ZVTaskEngine and returns the task's facade right after that hand-off, so the caller holds the
// facade while the outcome is reported through the observer. Each call starts a new task; nothing
// here checks whether another key request is already running.
pf::Ref<ZVTaskFacade> DataEngine::requestKeyWithObserver(pf::Action observer, pf::Value context) {
    auto task = pf::make<RequestDeviceKeyTask>(std::move(observer), std::move(context));
    ZVTaskEngine::sharedInstance().runTask(task);
    return task->facade();
}

// Unlike startEncryptedRequest, which reads the key pair from RunInfo, login takes initId and
// encryptKey from the caller and passes them to the task as its key pair.
pf::Ref<ZVTaskFacade> DataEngine::loginWithType(int32_t type, const std::string& username, const std::string& password,
                                                const std::string& initId, const std::string& encryptKey,
                                                double timeout, pf::Action observer, pf::Value context) {
    auto task = pf::make<LoginTask>(std::move(observer), std::move(context));
    task->setUsername(username);
    // The signed type is cast to uint32_t without a range check, so a negative value wraps: -1
    // becomes 4294967295.
    task->setLoginType(uint32_t(type));
    task->setPassword(password);
    task->setTimeout(timeout);
    task->setKeyPair(initId, encryptKey);
    ZVTaskEngine::sharedInstance().runTask(task);
    return task->facade();
}

// Shared path for every enciphered account request below: the plain form body is never sent as it
// is, only as two parameters.
pf::Ref<ZVTaskFacade> DataEngine::startEncryptedRequest(const Endpoint& endpoint, const std::string& body,
                                                        pf::Action observer, pf::Value context) {
    // The pair is read from RunInfo once per call, so each request is enciphered with the pair
    // that is current when it starts, not when it is sent.
    RunInfo::KeyPair pair = RunInfo::sharedInstance().keyPair();
    // The whole body is enciphered with pair.encryptedKey and sent under "encrypt", while the
    // matching deviceInitId goes unenciphered under "initId".
    pf::Dictionary parameters{{"encrypt", pf::Value(LoginBody::encryptedBody(body, pair.encryptedKey))},
                              {"initId", pf::Value(pair.deviceInitId)}};
    return request(endpoint, parameters, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::registerWithPhoneNumber(const std::string& phoneNumber, const std::string& nickname,
                                                          const std::string& password, const std::string& verifyCode,
                                                          pf::Action observer, pf::Value context) {
    using LoginBody::encode;
    // Every value goes through LoginBody::encode, and the password is replaced by its MD5 hex
    // digest before encoding, so the plain password never enters the body. For example, a nickname
    // and a password make "...&nickname=" + encode(nickname) + "&password=" +
    // encode(md5Hex(password)) + "&verifyCode=...".
    std::string body = "phoneNumber=" + encode(phoneNumber) + "&nickname=" + encode(nickname) +
                       "&password=" + encode(pf::Crypto::md5Hex(password)) + "&verifyCode=" + encode(verifyCode);
    return startEncryptedRequest(Endpoints::registerWithPhoneNumber, body, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::registerWithOpenPlatform(int32_t type, const std::string& uid,
                                                           const std::string& accessToken,
                                                           const std::string& foreignNickname,
                                                           const std::string& nickname, const std::string& headImageUrl,
                                                           const std::string& signature, const std::string& homepage,
                                                           pf::Action observer, pf::Value context) {
    using LoginBody::encode;
    // The type is written with %d and not encoded. The image URL goes under the key "avatar", and
    // userType=0 and userAttr=5 are fixed literals rather than arguments.
    std::string body = pf::format("type=%d", type) + "&uid=" + encode(uid) + "&accessToken=" + encode(accessToken) +
                       "&foreignNickname=" + encode(foreignNickname) + "&nickname=" + encode(nickname) +
                       "&avatar=" + encode(headImageUrl) + "&userType=0&userAttr=5&signature=" + encode(signature) +
                       "&homepage=" + encode(homepage);
    return startEncryptedRequest(Endpoints::registerWithOpenPlatform, body, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::registerWithPgvUsername(const std::string& username, const std::string& password,
                                                          const std::string& nickname, pf::Action observer,
                                                          pf::Value context) {
    using LoginBody::encode;
    // Same form scheme as phone registration: encoded values and an MD5 hex digest in place of the
    // password.
    std::string body = "username=" + encode(username) + "&password=" + encode(pf::Crypto::md5Hex(password)) +
                       "&nickname=" + encode(nickname);
    return startEncryptedRequest(Endpoints::registerWithPgvUsername, body, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestVerifyCodeWithPhoneNumber(const std::string& phoneNumber,
                                                                   bool fetchingPassword, pf::Action observer,
                                                                   pf::Value context) {
    // The body is identical for both purposes, so only the endpoint chosen below tells the server
    // whether the code is for a password reset.
    std::string body = "phoneNumber=" + LoginBody::encode(phoneNumber);
    return startEncryptedRequest(
        fetchingPassword ? Endpoints::requestVerifyCodeForPassword : Endpoints::requestVerifyCodeWithPhoneNumber, body,
        std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::resetPasswordWithPhoneNumber(const std::string& phoneNumber,
                                                               const std::string& password,
                                                               const std::string& verifyCode, pf::Action observer,
                                                               pf::Value context) {
    using LoginBody::encode;
    // The password is again sent only as its MD5 hex digest, here after the verify code.
    std::string body = "phoneNumber=" + encode(phoneNumber) + "&verifyCode=" + encode(verifyCode) +
                       "&password=" + encode(pf::Crypto::md5Hex(password));
    return startEncryptedRequest(Endpoints::resetPasswordWithPhoneNumber, body, std::move(observer),
                                 std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::checkVerifyCodeWithPhoneNumber(const std::string& phoneNumber, bool fetchingPassword,
                                                                 const std::string& code, pf::Action observer,
                                                                 pf::Value context) {
    // This check is not enciphered: the phone number and code go out as plain parameters through
    // request. The type is sent as the text "2" when fetchingPassword is set and "1" otherwise.
    pf::Dictionary parameters{{"phoneNumber", pf::Value(phoneNumber)},
                              {"type", pf::Value(pf::format("%d", fetchingPassword ? 2 : 1))},
                              {"verifyCode", pf::Value(code)}};
    return request(Endpoints::checkVerifyCodeWithPhoneNumber, parameters, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::logoutWithObserver(pf::Action observer, pf::Value context) {
    // Only the current device init id is sent; the session to end is whichever one the shared
    // request path carries.
    pf::Dictionary parameters{{"initId", pf::Value(RunInfo::sharedInstance().deviceInitId())}};
    return request(Endpoints::logoutWithObserver, parameters, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::logoutWithSessionCookies(const std::vector<pf::HttpCookie>& cookies,
                                                           pf::Action observer, pf::Value context) {
    // Builds the connection by hand instead of calling request, so that the task can carry its own
    // AuthorSession made from the given cookies. It reuses the logoutWithObserver endpoint, and
    // with it the URL, method and parser.
    const Endpoint& endpoint = Endpoints::logoutWithObserver;
    auto connection = ZVHTTPConnection::connectionWithUrl(endpoint.url());
    connection->setHTTPMethod(endpoint.method);
    connection->setParameters({{"initId", pf::Value(RunInfo::sharedInstance().deviceInitId())}});
    // A timeout of zero or below on the endpoint falls back to kDefaultTimeout; for example, an
    // endpoint timeout of 0 gives kDefaultTimeout.
    connection->setTimeout(endpoint.timeout > 0 ? endpoint.timeout : kDefaultTimeout);
    // The session being left: an expired one ends the logout instead of signing in whoever is
    // current by then, and nothing of its reply reaches the shared jar.
    auto task = pf::make<HTTPRequestTask>(std::move(observer), std::move(context));
    task->setAuthorSession(AuthorSession::leftWithCookies(cookies));
    task->setConnection(connection);
    // The parser name comes from the same endpoint, so replies from both logout paths are parsed
    // alike.
    task->setResponseParserName(endpoint.parser);
    ZVTaskEngine::sharedInstance().runTask(task);
    return task->facade();
}

pf::Ref<ZVTaskFacade> DataEngine::startSNSAccountSync(const std::optional<pf::Array>& platforms, pf::Action observer,
                                                      pf::Value context) {
    // The optional list of platforms is passed through unchanged, so an empty optional and an
    // empty array reach the task as different values.
    auto task = pf::make<SyncSNSAccountTask>(platforms, std::move(observer), std::move(context));
    ZVTaskEngine::sharedInstance().runTask(task);
    return task->facade();
}
