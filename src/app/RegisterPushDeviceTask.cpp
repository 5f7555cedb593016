/*
 * Registers or unregisters a device token with the push service as a single GET whose whole
 * payload sits in the query string. requestURL builds that query from the bundle, the device,
 * build information and the optional user id, escaping each value. registerPushService wraps the
 * URL in an HTTPRequestTask with the named response parser and hands it to the shared task engine.
 * It then returns the task's facade; the caller's observer and context travel with the task.
 */
#include "app/RegisterPushDeviceTask.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"
#include "ZVKits/ZVHTTPEngine/ZVURLEncode.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "api/HTTPRequestTask.h"
#include "api/IdentifierAddition.h"
#include "app/AppServiceConfiguration.h"
#include "config/BuildInfo.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Device.h"
#include "pf/foundation/Text.h"

std::string RegisterPushDeviceTask::platformForDeviceFamilies(const pf::Value& families, bool deviceIsPad) {
    const pf::Array* list = families.asArray();
    // A missing or empty family list counts as iphone.
    if (!list || list->empty()) return "iphone";
    int64_t sum = 0;
    // The family codes are summed: [1] gives 1, iphone; [2] gives 2, ipad; a universal [1,2] gives
    // 3, and the device flag decides.
    for (const pf::Value& v : *list) sum += v.longLongValue();
    if (sum == 1) return "iphone";
    if (sum == 2) return "ipad";
    return deviceIsPad ? "ipad" : "iphone";
}

std::string RegisterPushDeviceTask::requestURL(const std::optional<std::string>& userId, const std::string& deviceToken,
                                               bool uninstall) {
    // Every value is escaped: an id or token with "&" or "=" must not add query parts of its own.
    auto esc = [](const std::string& v) { return ZVURLEncode::URLEncodedString(v); };
    std::string origin = AppServiceConfiguration::pushServiceURL();
    std::string version = esc(pf::Bundle::main().bundleVersion());
    // Unregistering sends only the token, product id and version; the device and user fields below
    // are register-only.
    if (uninstall)
        return pf::format("%s/pns/service/unregister?uid=%s&productId=%d&version=%s", origin.c_str(),
                          esc(deviceToken).c_str(), kProductId, version.c_str());
    pf::Device& device = pf::Device::current();
    // This platform's device has no pad idiom of its own.
    std::string platform =
        platformForDeviceFamilies(pf::Bundle::main().objectForInfoDictionaryKey("UIDeviceFamily"), false);
    std::string url =
        pf::format("%s/pns/service/register?uid=%s&productId=%d&version=%s&os=ios&platform=%s", origin.c_str(),
                   esc(deviceToken).c_str(), kProductId, version.c_str(), platform.c_str());
    // %.0f drops fractions: a 375.0 by 667.0 screen sends "375/667".
    url += pf::format("&screenPix=%.0f/%.0f", double(device.screenWidth()), double(device.screenHeight()));
    // deviceId is always sent empty; the identifier travels in newDeviceId.
    url +=
        pf::format("&deviceId=%s&newDeviceId=%s", "", esc(IdentifierAddition::uniqueGlobalDeviceIdentifier()).c_str());
    url += pf::format("&thirdparty=%s", esc(BuildInfo::getAppChannelString()).c_str());
    // An absent or empty user id is sent as "anonymous".
    url += pf::format("&pgv=%s", esc(userId && !userId->empty() ? *userId : std::string("anonymous")).c_str());
    url += pf::format("&protocol=%s", esc(BuildInfo::getProtocolVersionString()).c_str());
    url += pf::format("&osVersion=%s", esc(device.systemVersion()).c_str());
    return url;
}

pf::Ref<ZVTaskFacade> RegisterPushDeviceTask::registerPushService(const std::optional<std::string>& userId,
                                                                  const std::string& deviceToken, bool uninstall,
                                                                  pf::Action observer, pf::Value context) {
    // No request is built for an empty token, and the caller gets null instead of a facade.
    if (deviceToken.empty()) {
        ZVLogError("远程通知Token为空，无法注册服务");
        return nullptr;
    }
    auto connection = ZVHTTPConnection::connectionWithUrl(requestURL(userId, deviceToken, uninstall));
    auto task = pf::make<HTTPRequestTask>(std::move(observer), std::move(context));
    task->setConnection(connection);
    task->setResponseParserName("RegisterPushResponseParser");
    // The task is handed to the engine before its facade is returned.
    ZVTaskEngine::sharedInstance().runTask(task);
    return task->facade();
}
