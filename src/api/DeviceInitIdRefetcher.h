// The one owner of device-key requests. It renews the key when "NotificationOfRefetchDeviceInitKey"
// is posted (a request answered 14, or a silent re-login without a usable pair), and the login
// engine asks it for a key too: while a request runs, further asks join it, so any number of
// code-14 replies lead to one key request. A successful reply is stored in the session state
// before anyone hears of it, so every login sent afterwards uses the stored pair.
#pragma once

#include <vector>

#include "api/ApiNotifications.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"
#include "pf/runtime/Action.h"
#include "pf/runtime/Lifetime.h"

class ZVTaskFacade;
class ZVTaskResult;

class DeviceInitIdRefetcher : public pf::Object {
public:
    static DeviceInitIdRefetcher& sharedInstance();
    // Whether the shared one has been made (at launch; in a test, by a sign-in).
    static bool hasSharedInstance();
    // Lets the shared one go: until it is made again, nothing renews the key on the notification.
    static void resetSharedInstance();
    // A refetcher that observes the renewal notification; sharedInstance() is one of these.
    static pf::Ref<DeviceInitIdRefetcher> create();
    ~DeviceInitIdRefetcher() override;

    // userInfo key of the renewal notification: the device key the failed request was sent
    // under. When another key has been stored since, that request's failure is already answered.
    static constexpr const char* kFailedInitIdKey = kKeyOfFailedInitId;

    void refetch(const std::string& failedInitId = {});
    // Fetches a pair unless a fetch is running; `observer` (may be empty) hears the result on
    // the main thread after the pair is stored.
    void fetchKey(pf::Action observer);
    bool isFetching() const { return task_ != nullptr; }
    void onRequestDeviceIdResult(pf::Ref<ZVTaskResult> result, pf::Value context);

private:
    pf::Ref<ZVTaskFacade> task_;
    std::vector<pf::Action> waiters_;
    pf::Lifetime lifetime_;  // the observer; last, so it goes first
};
