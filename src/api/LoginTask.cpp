#include "api/LoginTask.h"

#include "api/Endpoints.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "api/ApiConfiguration.h"
#include "api/HTTPRequestTask.h"
#include "api/LoginBody.h"

LoginTask::~LoginTask() = default;

void LoginTask::run() {
    ZVTask::run();
    std::string body = LoginBody::bodyWithType(int32_t(loginType_), username_, password_);
    const Endpoint& endpoint = Endpoints::loginWithType;
    auto connection = ZVHTTPConnection::connectionWithUrl(endpoint.url());
    connection->setHTTPMethod(endpoint.method);
    connection->setParameters(pf::Dictionary{{"encrypt", pf::Value(LoginBody::encryptedBody(body, encryptKey_))},
                                             {"initId", pf::Value(initId_)}});
    connection->setCachePolicy(1);
    connection->setTimeout(timeout_ > 0 ? timeout_ : endpoint.timeout);

    auto request = pf::make<HTTPRequestTask>(pf::Action(self<LoginTask>(), &LoginTask::onLoginResult), pf::Value());
    request->setIsSubtask(true);
    request->setConnection(connection);
    request->setResponseParserName(endpoint.parser);
    {
        std::lock_guard lock(innerLock_);
        inner_ = request->facade();
    }
    ZVTaskEngine::sharedInstance().runTask(request);
}

void LoginTask::cancel() {
    ZVTask::cancel();
    pf::Ref<ZVTaskFacade> inner;
    {
        std::lock_guard lock(innerLock_);
        inner = std::move(inner_);
    }
    if (inner) inner->cancel();
}

void LoginTask::onLoginResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    {
        std::lock_guard lock(innerLock_);
        inner_.reset();
    }
    notifyWithResultInWorkThread(result, true);
}
