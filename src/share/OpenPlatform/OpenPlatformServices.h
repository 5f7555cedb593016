// Puts the share library behind the API layer's narrow ShareLibraryServices: the parameter table,
// the uid and platform objects come from OpenPlatformFactory. The composition root installs it once
// at start (ShareLibraryServices::setShared); until then the API layer's quiet default answers.
#pragma once

#include "api/ShareLibraryServices.h"

class OpenPlatformServices : public ShareLibraryServices {
public:
    void loadWithOpenPlatformParams(const std::vector<OpenPlatformParams>& rows) override;
    // A changed uid drops the cached platform objects, so new ones read that user's accounts.
    void setUid(const std::optional<std::string>& uid) override;
    pf::Ref<pf::Object> getOpenPlatformInstance(int32_t platformId) override;

    // What the SNS account sync of the request hub reads and writes.
    pf::Array getOpenPlatforms(int32_t which) override;
    int32_t platformIdOf(const pf::Ref<pf::Object>& platform) override;
    bool isOAuth1Platform(const pf::Ref<pf::Object>& platform) override;
    int32_t getOAuthVersionOfPlatform(int32_t platformId) override;
    std::optional<PlatformAccountInfo> getUserAcountInfo(const std::string& uid, int32_t platformId) override;
    void setUserAcountInfo(const PlatformAccountInfo& info, int32_t oauthVersion, const std::string& uid,
                           int32_t platformId) override;
    void deleteAuthInfo(int32_t platformId, const std::string& uid) override;
    void loadSinglePlatform(int32_t platformId, const OpenPlatformParams& params) override;
    std::string getUid() override;
};
