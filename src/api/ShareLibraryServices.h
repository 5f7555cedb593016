// What the API layer asks of the share library (OpenPlatformFactory): the platform parameter
// table at start, the current user's id, platform objects, and the per-user account records
// that the SNS account sync reads and writes. The share library installs itself here; until
// then the services know no platform and store nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"

class ShareLibraryServices {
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

    // One platform account as the share library keeps it (PlatformAccountInfo).
    struct PlatformAccountInfo {
        std::string accessToken;
        std::string tokenSecret;
        std::string nickname;
        std::string userUrl;
        std::string imageUrl;
        std::string uid;
        std::string consumerKey;
        std::string consumerSecret;
    };

    virtual ~ShareLibraryServices() = default;

    virtual void loadWithOpenPlatformParams(const std::vector<OpenPlatformParams>& rows) = 0;
    virtual void setUid(const std::optional<std::string>& uid) = 0;
    // Null when the library has no such platform.
    virtual pf::Ref<pf::Object> getOpenPlatformInstance(int32_t platformId) = 0;

    // For the SNS account sync; the defaults are those of a library without platforms.
    // getOpenPlatforms: 1 the authorised platforms, 2 the unauthorised ones.
    virtual pf::Array getOpenPlatforms(int32_t which) { return {}; }
    // The share platform id of a platform object (-1 when it is none).
    virtual int32_t platformIdOf(const pf::Ref<pf::Object>& platform) { return -1; }
    // Whether the platform object is an OAuth 1.0a platform (OpenPlatform_OAuth1).
    virtual bool isOAuth1Platform(const pf::Ref<pf::Object>& platform) { return false; }
    virtual int32_t getOAuthVersionOfPlatform(int32_t platformId) { return 2; }
    virtual std::optional<PlatformAccountInfo> getUserAcountInfo(const std::string& uid, int32_t platformId) {
        return std::nullopt;
    }
    virtual void setUserAcountInfo(const PlatformAccountInfo& info, int32_t oauthVersion, const std::string& uid,
                                   int32_t platformId) {}
    virtual void deleteAuthInfo(int32_t platformId, const std::string& uid) {}
    virtual void loadSinglePlatform(int32_t platformId, const OpenPlatformParams& params) {}
    virtual std::string getUid() { return ""; }

    static std::shared_ptr<ShareLibraryServices> shared();
    // Puts the library in place (null: the quiet default); answers the one it replaced. The
    // composition root installs the share subsystem's; tests replace it through
    // ApiServices::Replacement.
    static std::shared_ptr<ShareLibraryServices> setShared(std::shared_ptr<ShareLibraryServices> services);
};
