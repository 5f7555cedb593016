/*
 * Fetches this device's key pair from the server. run() builds a connection to the
 * requestKeyWithObserver endpoint, using that endpoint's method and the device description from
 * parameters(), and hands it to the HTTP subtask. The subtask's result comes back through
 * onRequestKeyResult and is passed on unchanged to the task's observers. cancel() stops both the
 * task and the pending subtask.
 */
#include "api/RequestDeviceKeyTask.h"

#include "api/Endpoints.h"
#include "api/ApiConfiguration.h"
#include "api/IdentifierAddition.h"
#include "config/BuildInfo.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Device.h"
#include "pf/foundation/Text.h"

RequestDeviceKeyTask::~RequestDeviceKeyTask() = default;

// "resolution" is the screen's pixel size, points times scale, printed with no decimals as
// width*height; for example 375 by 667 points at scale 2 gives "750*1334".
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
    subtask_.run(connection, endpoint,
                 pf::Action(self<RequestDeviceKeyTask>(), &RequestDeviceKeyTask::onRequestKeyResult));
}

void RequestDeviceKeyTask::cancel() {
    ZVTask::cancel();
    subtask_.cancel();
}

void RequestDeviceKeyTask::onRequestKeyResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    // The subtask is cleared before observers hear the result, so it holds no finished request
    // when they act on it.
    subtask_.clear();
    notifyWithResultInWorkThread(result, true);
}
