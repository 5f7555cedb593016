/*
 * Forwards the API layer's bridge calls to the OpenPlatformFactory singleton. It turns the API's
 * parameter rows into the factory's table and drops cached platform objects when the user changes.
 */
#include "share/OpenPlatform/OpenPlatformBridge.h"

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"

void OpenPlatformBridge::install() { ShareLibraryBridge::setShared(std::make_shared<OpenPlatformBridge>()); }

void OpenPlatformBridge::loadWithOpenPlatformParams(const std::vector<OpenPlatformParams>& rows) {
    // The table always has kPlatformCount entries. Extra rows are dropped, and missing ones stay
    // as default entries. Row i fills entry i whatever its platformId, and a nonzero flag turns on
    // picture sharing.
    std::vector<agentItemInfo> table(OpenPlatformFactory::kPlatformCount);
    for (size_t i = 0; i < rows.size() && i < table.size(); ++i) {
        const auto& r = rows[i];
        table[i] = {r.platformId, r.displayName, r.appKey, r.appSecret, r.redirectUri, r.flag != 0};
    }
    OpenPlatformFactory::instance().LoadWithOpenPlatformParams(table);
}

void OpenPlatformBridge::setUid(const std::optional<std::string>& uid) {
    std::string before = OpenPlatformFactory::getUid();
    OpenPlatformFactory::setUid(uid);
    // The effective uid is compared, and null counts as the default uid. So setting null while on
    // the default uid keeps the cached objects.
    if (OpenPlatformFactory::getUid() != before) OpenPlatformFactory::instance().reset();
}

pf::Ref<pf::Object> OpenPlatformBridge::getOpenPlatformInstance(int32_t platformId) {
    return OpenPlatformFactory::instance().getOpenPlatformInstance(platformId);
}

pf::Ref<ZVTaskFacade> OpenPlatformBridge::startSNSAccountSync(const pf::Array&, pf::Action, pf::Value) {
    return nullptr;
}
