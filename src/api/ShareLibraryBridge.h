// What the API layer asks of the share library: the platform parameter table at start
// (OpenPlatformFactory LoadWithOpenPlatformParams), the current user's id (setUid), a platform
// object by id (getOpenPlatformInstance) and the SNS account sync task (SyncSNSAccountTask).
// The share library installs itself here; until then the bridge does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Object.h"
#include "foundation/Value.h"
#include "runtime/Action.h"

class ZVTaskFacade;

class ShareLibraryBridge {
public:
    // One row of the share platform table (indexed by platform id 0 to 9).
    struct OpenPlatformParams {
        int32_t platformId = 0;
        std::string displayName;
        std::string appKey;
        std::string appSecret;
        std::string redirectUri;
        int32_t flag = 0;
    };

    virtual ~ShareLibraryBridge() = default;

    virtual void loadWithOpenPlatformParams(const std::vector<OpenPlatformParams>& rows) = 0;
    virtual void setUid(const std::optional<std::string>& uid) = 0;
    // Null when the library has no such platform.
    virtual pf::Ref<pf::Object> getOpenPlatformInstance(int32_t platformId) = 0;
    // Uploads the bindings of the given platform objects; the facade of the started task.
    virtual pf::Ref<ZVTaskFacade> startSNSAccountSync(const pf::Array& platforms, pf::Action observer,
                                                      pf::Value context) = 0;

    static std::shared_ptr<ShareLibraryBridge> shared();
    static void setShared(std::shared_ptr<ShareLibraryBridge> bridge);   // null restores the default
};
