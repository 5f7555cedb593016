// The client of the push service: one GET that registers a device token for an account (or
// "anonymous") or unregisters it. The reply is read by "RegisterPushResponseParser".
#pragma once

#include <optional>
#include <string>

#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"
#include "pf/runtime/Action.h"

class ZVTaskFacade;

class RegisterPushDeviceTask {
public:
    static constexpr int32_t kProductId = 6;

    // Null when nothing was started (no token).
    static pf::Ref<ZVTaskFacade> registerPushService(const std::optional<std::string>& userId,
                                                     const std::string& deviceToken, bool uninstall,
                                                     pf::Action observer, pf::Value context);
    // The full request URL (the token and device id are in it: never log it).
    static std::string requestURL(const std::optional<std::string>& userId, const std::string& deviceToken,
                                  bool uninstall);
    // "iphone" or "ipad" from the "UIDeviceFamily" list; a universal build asks the device's idiom.
    static std::string platformForDeviceFamilies(const pf::Value& families, bool deviceIsPad);
};
