// The entry point of the share library: holds the platform parameter table the application hands
// over at start, makes and caches one platform object per platform id (0 to 9, and 10 once its
// row is configured; the class chosen by id), scopes the library to the current application user (the uid), and reads
// and writes stored accounts for any uid. Callers never own the platform objects; after a change of the application
// user the uid is set and the cache dropped (reset).
#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "share/OpenPlatform/OpenPlatformBase.h"

class OpenPlatformFactory {
public:
    static constexpr const char* kDefaultUid = "OpenPlatformFactoryDefaultUIDString";
    static constexpr int kPlatformCount = 10;
    // The rows the application may configure: the ten platforms and the note service (id 10),
    // which is made only when its row has a consumer key.
    static constexpr int kTableSize = 11;
    static constexpr int kSlotCount = 15;

    static OpenPlatformFactory& instance();
    static void setUid(const std::optional<std::string>& uid);
    static std::string getUid();

    // Another class for a platform id than the library's own (tests, or a platform added later).
    using Maker = std::function<pf::Ref<OpenPlatformBase>()>;
    static void registerPlatformClass(int32_t platformId, Maker maker);

    // Exactly 10 entries in id order: the position chooses the slot.
    void LoadWithOpenPlatformParams(const std::vector<agentItemInfo>& items);
    bool LoadSinglePlatform(int32_t platformId, const agentItemInfo& item);
    std::optional<agentItemInfo> platformItem(int32_t platformId) const;

    pf::Ref<OpenPlatformBase> getOpenPlatformInstance(int32_t platformId);
    std::vector<pf::Ref<OpenPlatformBase>> getAuthorizedPlatform();
    // 0 all, 1 bound, 2 not bound; nullopt for any other type.
    std::optional<std::vector<pf::Ref<OpenPlatformBase>>> getOpenPlatforms(int32_t type);
    void reset();
    void resetSinglePlatform(int32_t slot);
    bool OnAuthShouldStartNtf(int32_t platformId, const std::string& requestString);

    int32_t getOAuthVersionOfPlatform(int32_t platformId);
    int32_t getOAuthVersionOfPlatform(int32_t platformId, const std::optional<std::string>& uid);
    void setPlatform(int32_t platformId, int32_t oAuthVersion);
    pf::Ref<PlatformAccountInfo> getUserAcountInfo(const std::optional<std::string>& uid, int32_t platformId);
    bool setUserAcountInfo(const pf::Ref<PlatformAccountInfo>& info, int32_t oAuthVersion,
                           const std::optional<std::string>& uid, int32_t platformId);
    bool deleteAuthInfo(int32_t platformId, const std::optional<std::string>& uid);

private:
    OpenPlatformFactory() = default;
    pf::Ref<OpenPlatformBase> createOpenPlatformInstance(int32_t platformId);

    std::array<agentItemInfo, kTableSize> table_{};
    std::array<pf::Ref<OpenPlatformBase>, kSlotCount> arrayOpenBase_{};
    std::mutex lock_;
};
