/*
 * A process-wide factory holding the platform parameter table and one cached platform object per
 * slot. Objects are made on first request, by a registered maker or the built-in classes; each is
 * named from its table row and initialized from the current uid's store. The current uid lives
 * here under its own lock. Static helpers read and write the per-uid OpenDataManager stores,
 * falling back to the default uid when none is given. Loading a row or changing the uid drops
 * cached objects, so the next request builds them again.
 */
#include "share/OpenPlatform/OpenPlatformFactory.h"

#include <map>

#include "share/OpenPlatform/Evernote/OpenNote_Evernote.h"
#include "share/OpenPlatform/Mojian/OpenNote_Mojian.h"
#include "share/OpenPlatform/OAuth1/OpenMB_Sohu.h"
#include "share/OpenPlatform/OAuth1/OpenSns_DouBan.h"
#include "share/OpenPlatform/OAuth2/OpenGoog_Reader.h"
#include "share/OpenPlatform/OAuth2/OpenMB_QQ2.h"
#include "share/OpenPlatform/OAuth2/OpenMB_Sina2.h"
#include "share/OpenPlatform/OAuth2/OpenMB_ZV2.h"
#include "share/OpenPlatform/OAuth2/OpenSns_KaiXin.h"
#include "share/OpenPlatform/OAuth2/OpenSns_Renren.h"
#include "share/OpenPlatform/OAuth2/OpenSns_Tencent.h"
#include "share/OpenPlatform/OpenDataManager.h"

namespace {
// The current uid is read and written only under gUidLock.
std::mutex gUidLock;
std::optional<std::string> gUid;

std::mutex gMakersLock;
std::map<int32_t, OpenPlatformFactory::Maker>& makers() {
    // Allocated and never destroyed, so registrations and lookups still work during static
    // destruction.
    static auto& m = *new std::map<int32_t, OpenPlatformFactory::Maker>();
    return m;
}

// The platform classes of this library, by the id they serve; a registered class takes precedence.
pf::Ref<OpenPlatformBase> makeBuiltIn(int32_t platformId) {
    // Ids 0 to 9, plus the note service's own id; any other id gives null.
    switch (platformId) {
        case 0: return pf::make<OpenMB_ZV2>();
        case 1: return pf::make<OpenMB_Sina2>();
        case 2: return pf::make<OpenMB_QQ2>();
        case 3: return pf::make<OpenMB_Sohu>();
        case 4: return pf::make<OpenSns_DouBan>();
        case 5: return pf::make<OpenSns_Renren>();
        case 6: return pf::make<OpenSns_KaiXin>();
        case 7: return pf::make<OpenGoog_Reader>();
        case 8: return pf::make<OpenNote_Mojian>();
        case 9: return pf::make<OpenSns_Tencent>();
        case OpenNote_Evernote::kPlatformId: return pf::make<OpenNote_Evernote>();
        default: return nullptr;
    }
}

// A null uid becomes the default uid, not the current one.
std::optional<std::string> uidOrDefault(const std::optional<std::string>& uid) {
    return uid ? uid : std::optional<std::string>(OpenPlatformFactory::kDefaultUid);
}
}  // namespace

OpenPlatformFactory& OpenPlatformFactory::instance() {
    // Lives for the whole process and is never destroyed: platform objects must not be torn down
    // after the run loops and the HTTP engine at exit.
    static OpenPlatformFactory* factory = new OpenPlatformFactory();
    return *factory;
}

void OpenPlatformFactory::setUid(const std::optional<std::string>& uid) {
    std::lock_guard<std::mutex> lock(gUidLock);
    // Null stores the default uid. value_or in getUid covers the case where it was never set.
    gUid = uid ? *uid : std::string(kDefaultUid);
}

std::string OpenPlatformFactory::getUid() {
    std::lock_guard<std::mutex> lock(gUidLock);
    return gUid.value_or(kDefaultUid);
}

void OpenPlatformFactory::registerPlatformClass(int32_t platformId, Maker maker) {
    std::lock_guard<std::mutex> lock(gMakersLock);
    // Replaces any earlier maker for the id. A cached object is kept until its slot is reset.
    makers()[platformId] = std::move(maker);
}

void OpenPlatformFactory::LoadWithOpenPlatformParams(const std::vector<agentItemInfo>& items) {
    // The index is used as the platform id. Only ids below kPlatformCount load here, so rows
    // beyond that go through LoadSinglePlatform.
    for (int i = 0; i < kPlatformCount && i < int(items.size()); ++i) LoadSinglePlatform(i, items[size_t(i)]);
}

bool OpenPlatformFactory::LoadSinglePlatform(int32_t platformId, const agentItemInfo& item) {
    if (platformId < 0 || platformId >= kTableSize) return false;
    table_[size_t(platformId)] = item;
    // The cached object is dropped, so the next request builds one with the new name and keys.
    resetSinglePlatform(platformId);
    return true;
}

std::optional<agentItemInfo> OpenPlatformFactory::platformItem(int32_t platformId) const {
    if (platformId < 0 || platformId >= kTableSize) return std::nullopt;
    // An in-range row that was never loaded comes back as a default entry rather than nullopt.
    return table_[size_t(platformId)];
}

pf::Ref<OpenPlatformBase> OpenPlatformFactory::createOpenPlatformInstance(int32_t platformId) {
    if (platformId < 0 || platformId >= kTableSize) return nullptr;
    // The note service exists only with its row configured.
    if (platformId >= kPlatformCount && table_[size_t(platformId)].consumerKey.empty()) return nullptr;
    // Held through making and initializing, so two callers cannot build two objects for one slot.
    std::lock_guard<std::mutex> lock(lock_);
    auto& slot = arrayOpenBase_[size_t(platformId)];
    if (slot) return slot;
    Maker maker;
    {
        std::lock_guard<std::mutex> makersLock(gMakersLock);
        if (auto it = makers().find(platformId); it != makers().end()) maker = it->second;
    }
    auto object = maker ? maker() : makeBuiltIn(platformId);
    if (!object) return nullptr;
    // The name is set before initialize, so initialize and its logs already see it.
    object->setPlatformName(table_[size_t(platformId)].name);
    object->initialize(platformId);
    slot = object;
    return object;
}

pf::Ref<OpenPlatformBase> OpenPlatformFactory::getOpenPlatformInstance(int32_t platformId) {
    return createOpenPlatformInstance(platformId);
}

std::vector<pf::Ref<OpenPlatformBase>> OpenPlatformFactory::getAuthorizedPlatform() {
    return getOpenPlatforms(1).value_or(std::vector<pf::Ref<OpenPlatformBase>>{});
}

std::optional<std::vector<pf::Ref<OpenPlatformBase>>> OpenPlatformFactory::getOpenPlatforms(int32_t type) {
    // Type 0 gives all platforms, 1 only bound ones, 2 only unbound ones; any other type gives
    // nullopt. Type 2 keeps p when false == authorized(). Each id below kPlatformCount is built if
    // needed, and the note service is never listed.
    if (type < 0 || type > 2) return std::nullopt;
    std::vector<pf::Ref<OpenPlatformBase>> result;
    for (int32_t id = 0; id < kPlatformCount; ++id) {
        auto p = getOpenPlatformInstance(id);
        if (!p) continue;
        if (type == 0 || (type == 1) == p->authorized()) result.push_back(p);
    }
    return result;
}

void OpenPlatformFactory::reset() {
    for (int32_t i = 0; i < kSlotCount; ++i) resetSinglePlatform(i);
}

void OpenPlatformFactory::resetSinglePlatform(int32_t slot) {
    if (slot < 0 || slot >= kSlotCount) return;
    pf::Ref<OpenPlatformBase> dropped;
    {
        std::lock_guard<std::mutex> lock(lock_);
        // The object is released only after the lock is left, so its destructor, which cancels its
        // request, runs without lock_ held.
        dropped = std::move(arrayOpenBase_[size_t(slot)]);
    }
}

bool OpenPlatformFactory::OnAuthShouldStartNtf(int32_t platformId, const std::string& requestString) {
    pf::Ref<OpenPlatformBase> p;
    if (platformId >= 0 && platformId < kTableSize) {
        std::lock_guard<std::mutex> lock(lock_);
        // Only an object already cached is asked; none is created for a callback.
        p = arrayOpenBase_[size_t(platformId)];
    }
    if (!p || !p->isCallbackUrl(requestString)) return false;
    p->OnAuthoriztionRet(requestString);
    return true;
}

int32_t OpenPlatformFactory::getOAuthVersionOfPlatform(int32_t platformId) {
    return getOAuthVersionOfPlatform(platformId, getUid());
}

int32_t OpenPlatformFactory::getOAuthVersionOfPlatform(int32_t platformId, const std::optional<std::string>& uid) {
    auto store = OpenDataManager::instance(uidOrDefault(uid));
    return store ? store->getOAuthVersion(platformId) : 0;
}

void OpenPlatformFactory::setPlatform(int32_t platformId, int32_t oAuthVersion) {
    // Written under the current uid, whatever uid the account was bound under.
    if (auto store = OpenDataManager::instance(getUid())) store->updateOAuthVersion(platformId, oAuthVersion);
}

pf::Ref<PlatformAccountInfo> OpenPlatformFactory::getUserAcountInfo(const std::optional<std::string>& uid,
                                                                    int32_t platformId) {
    auto store = OpenDataManager::instance(uidOrDefault(uid));
    return store ? store->getAccountInfo(platformId) : nullptr;
}

bool OpenPlatformFactory::setUserAcountInfo(const pf::Ref<PlatformAccountInfo>& info, int32_t oAuthVersion,
                                            const std::optional<std::string>& uid, int32_t platformId) {
    auto store = OpenDataManager::instance(uidOrDefault(uid));
    if (!store) return false;
    // The version is written even if the account write below fails. The result is only that of the
    // account write.
    store->updateOAuthVersion(platformId, oAuthVersion);
    auto p = getOpenPlatformInstance(platformId);
    if (p) p->setAccountInfo(info);
    // The note service keeps its credentials in its own session as well.
    if (auto note = pf::cast<OpenNote_Evernote>(p); note && info)
        note->saveAuthicationResultWithId(info->uid.value_or(""), info->tokenSecret.value_or(""),
                                          info->imageUrl.value_or(""), info->accessToken.value_or(""));
    return store->update(platformId, info);
}

bool OpenPlatformFactory::deleteAuthInfo(int32_t platformId, const std::optional<std::string>& uid) {
    // Another uid's row is deleted in that uid's store only, and no cached object is touched. This
    // returns true even when that store cannot be opened.
    if (uid && *uid != getUid()) {
        if (auto store = OpenDataManager::instance(uid)) store->deleteAccount(platformId);
        return true;
    }
    auto p = getOpenPlatformInstance(platformId);
    if (!p) return false;
    // For the current uid, the object clears its own record and store row. No unbind notification
    // is posted.
    p->doClearAuthInfo();
    return true;
}
