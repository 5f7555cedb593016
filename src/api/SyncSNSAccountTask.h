// Reconciles the user's SNS bindings between the share library on this device and the server.
// Without a platform list (a full sync) it downloads the server's bindings
// ("/set/get_bindingInfo.json"), takes over those newer than this device's sync time, and
// uploads ("/set/uploadBindingAccount.json") the device's newer bindings and those the server
// lacks; with a list it only uploads those platforms. Sync times live in the per-user store
// under "kLastSyncTime" (platform id text to seconds since 1970). Runs on the engine thread.
#pragma once

#include <optional>

#include "ZVKits/ZVTask/ZVTask.h"
#include "api/HTTPSubtask.h"
#include "api/SNSAccount.h"
#include "api/ShareLibraryServices.h"

struct Endpoint;

class SyncSNSAccountTask : public ZVTask {
public:
    // initWithData:observer:selector:context: — a null list is a full sync.
    SyncSNSAccountTask(std::optional<pf::Array> platforms, pf::Action observer, pf::Value context);
    ~SyncSNSAccountTask() override;

    void postAccountsToServer();
    void startSynchroinze();
    void run() override;
    void cancel() override;
    void onUploadReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onServerAccountReturn(pf::Ref<ZVTaskResult> result, pf::Value context);

    static std::vector<pf::Ref<SNSAccount>> SnsAccountFrom(const pf::Value& entries);
    pf::Array getLocalModifiedBaseArray();
    static std::optional<double> lastSyncTime(int32_t platformId);  // seconds since 1970
    static int32_t platTypeOfSNSAccount(const SNSAccount& account);
    static pf::Ref<SNSAccount> snsAccountFromBase(const pf::Ref<pf::Object>& platform);
    static ShareLibraryServices::PlatformAccountInfo opBaseAccountFromSNSAccount(const SNSAccount& account);
    static void setSNSAccSyncTime(double seconds, int32_t platformId);
    static pf::Dictionary getSNSAccSyncTime();

    static constexpr const char* kLastSyncTimeKey = "kLastSyncTime";

private:
    void finish(pf::Ref<ZVTaskResult> result);
    // Main thread: takes over the server's newer bindings; answers the platforms to upload.
    pf::Array takeOverServerAccounts(const pf::Value& entries);
    void send(const Endpoint& endpoint, pf::Dictionary parameters,
              void (SyncSNSAccountTask::*handler)(pf::Ref<ZVTaskResult>, pf::Value));

    std::optional<pf::Array> platforms_;
    size_t uploadedCount_ = 0;
    HTTPSubtask subtask_;
};
