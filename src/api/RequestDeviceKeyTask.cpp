#include "api/RequestDeviceKeyTask.h"

#include "api/Endpoints.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "api/ApiConfiguration.h"
#include "api/HTTPRequestTask.h"
#include "api/IdentifierAddition.h"
#include "config/BuildInfo.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Device.h"
#include "pf/foundation/Text.h"

RequestDeviceKeyTask::~RequestDeviceKeyTask() = default;

pf::Dictionary RequestDeviceKeyTask::parameters() {
    pf::Device& device = pf::Device::current();
    return pf::Dictionary{
        {"product", pf::Value("jova_client")},
        {"pdtVersion", pf::Value(pf::Bundle::main().bundleVersion())},
        {"deviceId", pf::Value(IdentifierAddition::uniqueDeviceIdentifier())},
        {"deviceType", pf::Value(device.model())},
        {"systemName", pf::Value(device.systemName())},
        {"systemVersion", pf::Value(device.systemVersion())},
        {"appChannel", pf::Value(BuildInfo::getAppChannelString())},
        {"resolution", pf::Value(pf::format("%.f*%.f", double(device.screenWidth() * device.screenScale()),
                                            double(device.screenHeight() * device.screenScale())))},
    };
}

void RequestDeviceKeyTask::run() {
    ZVTask::run();
    const Endpoint& endpoint = Endpoints::requestKeyWithObserver;
    auto connection = ZVHTTPConnection::connectionWithUrl(endpoint.url());
    connection->setHTTPMethod(endpoint.method);
    connection->setParameters(parameters());
    auto request = pf::make<HTTPRequestTask>(pf::Action(self<RequestDeviceKeyTask>(), &RequestDeviceKeyTask::onRequestKeyResult),
                                             pf::Value());
    request->setIsSubtask(true);
    request->setConnection(connection);
    request->setResponseParserName(endpoint.parser);
    {
        std::lock_guard lock(innerLock_);
        inner_ = request->facade();
    }
    ZVTaskEngine::sharedInstance().runTask(request);
}

void RequestDeviceKeyTask::cancel() {
    ZVTask::cancel();
    pf::Ref<ZVTaskFacade> inner;
    {
        std::lock_guard lock(innerLock_);
        inner = std::move(inner_);
    }
    if (inner) inner->cancel();
}

void RequestDeviceKeyTask::onRequestKeyResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    {
        std::lock_guard lock(innerLock_);
        inner_.reset();
    }
    notifyWithResultInWorkThread(result, true);
}
