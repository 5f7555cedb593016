// Brings the user's notification settings to the server: at start-up it pushes a record the
// server has not accepted yet, and the push and bubble screens hand it each change when they
// are left. Changes are queued and sent one at a time, in order; a change is written to
// "jovaAppSetting.plist" as not uploaded before it goes out, so quitting mid-push loses nothing.
// One instance at a time (sharedInstance makes it); it lets go of itself once its queue is empty.
// Hub: setAppSettingsWithAppSetting. Main thread.
#pragma once

#include <deque>

#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "model/AppSetting.h"
#include "pf/foundation/Object.h"
#include "pf/runtime/Lifetime.h"

class ZVTaskFacade;

class JovaSettingManager : public pf::Object {
public:
    static pf::Ref<JovaSettingManager> sharedInstance();
    // The running instance, or none (for tests and for the delegate's shutdown).
    static pf::Ref<JovaSettingManager> currentInstance();
    // Forgets the running instance and cancels its push, as the end of the process does (tests).
    static void resetSharedInstance();

    // Start-up: pushes the stored record when it is not uploaded; otherwise the manager ends.
    void startSynchronism();
    // Queues the record. A new one (a change the user just made) is first stored as not uploaded.
    void startSynchronismWithSetting(const pf::Ref<AppSetting>& setting, bool isNewSetting);
    void didPushSetting(pf::Ref<ZVTaskResult> result, pf::Value context);

    size_t pendingCount() const { return queue_.size(); }

    // Whole seconds since 1970 of the installed clock.
    static int64_t nowSeconds();

private:
    struct Push {
        pf::Ref<AppSetting> setting;
        bool isNewSetting;
    };
    void sendNext();
    void finishIfIdle();

    std::deque<Push> queue_;  // the front one is on its way while task_ is set
    pf::Ref<ZVTaskFacade> task_;
    pf::Lifetime lifetime_;
};
