// Puts the share library behind the API layer's narrow ShareLibraryBridge: the parameter table,
// the uid and platform objects come from OpenPlatformFactory. The application installs it once
// at start (OpenPlatformBridge::install()); until then the API layer's quiet default answers.
#pragma once

#include "api/ShareLibraryBridge.h"

class OpenPlatformBridge : public ShareLibraryBridge {
public:
    static void install();

    void loadWithOpenPlatformParams(const std::vector<OpenPlatformParams>& rows) override;
    // A changed uid drops the cached platform objects, so new ones read that user's accounts.
    void setUid(const std::optional<std::string>& uid) override;
    pf::Ref<pf::Object> getOpenPlatformInstance(int32_t platformId) override;
    // The SNS account synchronisation task is not part of the library yet: no task is started.
    pf::Ref<ZVTaskFacade> startSNSAccountSync(const pf::Array& platforms, pf::Action observer,
                                              pf::Value context) override;
};
