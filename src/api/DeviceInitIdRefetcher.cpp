/*
 * Renews the device key pair through one shared refetcher that sharedInstance makes on first use;
 * create subscribes it to the renewal notification for as long as it lives. refetch drops a
 * renewal whose failed key differs from the one stored since. Otherwise it calls fetchKey, which
 * queues the observer and starts a key request only when none is running. The result handler
 * stores initId and encryptedKey in RunInfo, clears the running task, and then calls each queued
 * observer with the result.
 */
#include "api/DeviceInitIdRefetcher.h"
#include "api/ApiNotifications.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Thread.h"

namespace {

pf::Ref<DeviceInitIdRefetcher>& sharedRefetcher() {
    static pf::Ref<DeviceInitIdRefetcher> instance;
    return instance;
}

}  // namespace

DeviceInitIdRefetcher& DeviceInitIdRefetcher::sharedInstance() {
    auto& instance = sharedRefetcher();
    if (!instance) instance = create();
    return *instance;
}

bool DeviceInitIdRefetcher::hasSharedInstance() { return sharedRefetcher() != nullptr; }

void DeviceInitIdRefetcher::resetSharedInstance() { sharedRefetcher().reset(); }

pf::Ref<DeviceInitIdRefetcher> DeviceInitIdRefetcher::create() {
    auto refetcher = pf::make<DeviceInitIdRefetcher>();
    DeviceInitIdRefetcher* me = refetcher.get();
    // The closure holds a plain pointer. The observation is owned by lifetime_, a member of the
    // same object, so it goes when the refetcher goes.
    refetcher->lifetime_.observe(kNotificationOfRefetchDeviceInitKey, pf::Value(), [me](const pf::Notification& n) {
        me->refetch(n.userInfo()[kFailedInitIdKey].stringValue());
    });
    return refetcher;
}

DeviceInitIdRefetcher::~DeviceInitIdRefetcher() = default;

void DeviceInitIdRefetcher::refetch(const std::string& failedInitId) {
    if (!pf::Thread::isMainThread()) ZVLogWarning("Dont refetch device init id in sub threads....");
    std::string stored = RunInfo::sharedInstance().keyPair().deviceInitId;
    // Refetches unless both ids are known and differ. A failed "A" with a stored "B" means a newer
    // pair already answers that failure; an empty id on either side always fetches.
    if (!failedInitId.empty() && !stored.empty() && stored != failedInitId) return;
    fetchKey(pf::Action());
}

void DeviceInitIdRefetcher::fetchKey(pf::Action observer) {
    if (!observer.isNull()) waiters_.push_back(std::move(observer));
    if (task_) return;
    task_ = DataEngine::sharedInstance().requestKeyWithObserver(
        pf::Action(self<DeviceInitIdRefetcher>(), &DeviceInitIdRefetcher::onRequestDeviceIdResult), pf::Value());
}

void DeviceInitIdRefetcher::onRequestDeviceIdResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    // A null result neither stores nor logs anything, but the waiters still hear it.
    if (result && result->isSuccess()) {
        const pf::Value& data = result->data();
        RunInfo::sharedInstance().setDeviceInitId(JsonAddition::safeObjectForKey(data, "initId").stringValue());
        RunInfo::sharedInstance().setEncryptedKey(JsonAddition::safeObjectForKey(data, "encryptedKey").stringValue());
    } else if (result) {
        ZVLogError("Can't refetch the device init id");
    }
    // task_ is cleared and the queue taken before any waiter runs. A waiter that calls fetchKey
    // therefore starts a fresh request and is queued for that one, not for this batch. The clear
    // leaves the moved-from vector in a known empty state.
    task_.reset();
    std::vector<pf::Action> waiters = std::move(waiters_);
    waiters_.clear();
    for (pf::Action& waiter : waiters) waiter(pf::Value(result), pf::Value());
}
