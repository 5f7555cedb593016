// What the people page tests share: a router that records what it was asked to open, a log of
// notifications, the text of the HUD on screen, the portal's requests to one path, and users
// made from JSON.
#pragma once

#include <string>
#include <vector>

#include "model/JVUser.h"
#include "pf/foundation/Json.h"
#include "pf/runtime/Lifetime.h"
#include "pf/runtime/NotificationCenter.h"
#include "support/portal/RunningPortal.h"
#include "support/runtime/NotificationLog.h"
#include "support/screens/Hud.h"
#include "support/screens/PortalSession.h"
#include "support/screens/Routers.h"
#include "support/screens/ScreenTest.h"
#include "ui/JVRouter.h"
#include "ui/ZVNavigationBarDecorator.h"
#include "ui/ZVSimpleHUD.h"

namespace pptest {

using pftest::hudText;
using pftest::RecordingRouter;
using InstalledRouter = pftest::InstalledRouter<>;

using pftest::NotificationLog;

inline pf::Ref<JVUser> userFromJson(const std::string& json) {
    return JVUser::userWithDictionary(*pf::Json::parse(json));
}

// The portal's requests below the base path, in order.
inline std::vector<portal::RequestRecord> requestsTo(pftest::RunningPortal& portal, const std::string& apiPath) {
    std::vector<portal::RequestRecord> out;
    for (auto& r : portal.get().requestLog())
        if (r.apiPath == apiPath) out.push_back(r);
    return out;
}

inline std::string param(const portal::RequestRecord& r, const char* name) {
    return pf::Value(r.params)[name].stringValue();
}

}  // namespace pptest
