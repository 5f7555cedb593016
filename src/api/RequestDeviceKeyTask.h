// Registers this device with the server ("/login/id_key_get.json") and receives the device key
// pair: {"initId", "encryptedKey"}. Runs its request as a subtask and hands the result on.
#pragma once

#include "ZVKits/ZVTask/ZVTask.h"
#include "api/HTTPSubtask.h"

class RequestDeviceKeyTask : public ZVTask {
public:
    using ZVTask::ZVTask;
    ~RequestDeviceKeyTask() override;

    void run() override;
    void cancel() override;
    void onRequestKeyResult(pf::Ref<ZVTaskResult> result, pf::Value context);

    // The request's parameters (product, version, device, system, channel, resolution).
    static pf::Dictionary parameters();

private:
    HTTPSubtask subtask_;
};
