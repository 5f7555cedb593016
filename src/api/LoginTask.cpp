/*
 * Runs one enciphered login request. It builds the login body, enciphers it under the key set by
 * setKeyPair, posts it beside the init id through an HTTPSubtask, and forwards the subtask's
 * result as the task's own.
 */
#include "api/LoginTask.h"

#include "api/Endpoints.h"
#include "api/ApiConfiguration.h"
#include "api/LoginBody.h"

LoginTask::~LoginTask() = default;

void LoginTask::run() {
    ZVTask::run();
    std::string body = LoginBody::bodyWithType(int32_t(loginType_), username_, password_);
    const Endpoint& endpoint = Endpoints::loginWithType;
    auto connection = ZVHTTPConnection::connectionWithUrl(endpoint.url());
    connection->setHTTPMethod(endpoint.method);
    // When the cipher fails, "encrypt" is sent as an empty string.
    connection->setParameters(pf::Dictionary{{"encrypt", pf::Value(LoginBody::encryptedBody(body, encryptKey_))},
                                             {"initId", pf::Value(initId_)}});
    connection->setCachePolicy(1);
    // A timeout of 0 or less falls back to the endpoint's own timeout.
    connection->setTimeout(timeout_ > 0 ? timeout_ : endpoint.timeout);

    subtask_.run(connection, endpoint, pf::Action(self<LoginTask>(), &LoginTask::onLoginResult));
}

void LoginTask::cancel() {
    ZVTask::cancel();
    subtask_.cancel();
}

void LoginTask::onLoginResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    subtask_.clear();
    // The result is passed on exactly as the subtask produced it, failure or success.
    notifyWithResultInWorkThread(result, true);
}
