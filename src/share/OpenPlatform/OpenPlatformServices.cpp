/*
 * Adapts the API layer's ShareLibraryServices calls onto the OpenPlatformFactory singleton. It
 * converts between the API's parameter rows and account records and the library's own
 * agentItemInfo and PlatformAccountInfo. Parameter rows fill the ten-platform table, and an
 * eleventh row goes to the note service. A changed uid resets the factory's cached platforms.
 * Account reads and writes pass straight through, converting text so that an empty string and an
 * absent value mean the same.
 */
#include "share/OpenPlatform/OpenPlatformServices.h"

#include "share/OpenPlatform/OAuth1/OpenPlatform_OAuth1.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "share/OpenPlatform/PlatformAccountInfo.h"

void OpenPlatformServices::loadWithOpenPlatformParams(const std::vector<OpenPlatformParams>& rows) {
    // The table handed over always has ten entries, as the factory expects. With fewer rows the
    // rest stay default-constructed, and rows past the tenth are not copied here.
    std::vector<agentItemInfo> table(OpenPlatformFactory::kPlatformCount);
    for (size_t i = 0; i < rows.size() && i < table.size(); ++i) {
        const auto& r = rows[i];
        table[i] = {r.platformId, r.displayName, r.appKey, r.appSecret, r.redirectUri, r.flag != 0};
    }
    OpenPlatformFactory::instance().LoadWithOpenPlatformParams(table);
    // An eleventh row configures the note service (id 10).
    if (rows.size() > table.size()) {
        // Only row index 10 is used; a twelfth or later row is ignored.
        const auto& r = rows[table.size()];
        OpenPlatformFactory::instance().LoadSinglePlatform(
            int32_t(table.size()), {r.platformId, r.displayName, r.appKey, r.appSecret, r.redirectUri, r.flag != 0});
    }
}

void OpenPlatformServices::setUid(const std::optional<std::string>& uid) {
    // The uid is compared as the factory reports it before and after the call, so setting the same
    // user again keeps the cached platform objects.
    std::string before = OpenPlatformFactory::getUid();
    OpenPlatformFactory::setUid(uid);
    if (OpenPlatformFactory::getUid() != before) OpenPlatformFactory::instance().reset();
}

pf::Ref<pf::Object> OpenPlatformServices::getOpenPlatformInstance(int32_t platformId) {
    return OpenPlatformFactory::instance().getOpenPlatformInstance(platformId);
}

pf::Array OpenPlatformServices::getOpenPlatforms(int32_t which) {
    pf::Array out;
    // A type the factory rejects (anything but 0, 1 or 2) gives an empty array rather than an
    // error.
    if (auto platforms = OpenPlatformFactory::instance().getOpenPlatforms(which))
        for (auto& p : *platforms) out.push_back(pf::Value(p));
    return out;
}

int32_t OpenPlatformServices::platformIdOf(const pf::Ref<pf::Object>& platform) {
    auto p = std::dynamic_pointer_cast<OpenPlatformBase>(platform);
    // Gives -1 for a null object or one that is not an OpenPlatformBase.
    return p ? p->platform() : -1;
}

bool OpenPlatformServices::isOAuth1Platform(const pf::Ref<pf::Object>& platform) {
    return std::dynamic_pointer_cast<OpenPlatform_OAuth1>(platform) != nullptr;
}

int32_t OpenPlatformServices::getOAuthVersionOfPlatform(int32_t platformId) {
    return OpenPlatformFactory::instance().getOAuthVersionOfPlatform(platformId);
}

std::optional<ShareLibraryServices::PlatformAccountInfo> OpenPlatformServices::getUserAcountInfo(const std::string& uid,
                                                                                                 int32_t platformId) {
    auto stored = OpenPlatformFactory::instance().getUserAcountInfo(uid, platformId);
    if (!stored) return std::nullopt;
    PlatformAccountInfo info;
    // Absent fields become empty strings. setUserAcountInfo does the reverse and turns empty
    // strings back into nullopt.
    info.accessToken = stored->accessToken.value_or("");
    info.tokenSecret = stored->tokenSecret.value_or("");
    info.nickname = stored->nickName.value_or("");
    info.userUrl = stored->userUrl.value_or("");
    info.imageUrl = stored->imageUrl.value_or("");
    info.uid = stored->uid.value_or("");
    info.consumerKey = stored->consumerKey.value_or("");
    info.consumerSecret = stored->consumerSecret.value_or("");
    return info;
}

void OpenPlatformServices::setUserAcountInfo(const PlatformAccountInfo& info, int32_t oauthVersion,
                                             const std::string& uid, int32_t platformId) {
    auto stored = pf::make<::PlatformAccountInfo>();
    // An empty string is stored as nullopt, so an account given an empty access token is stored
    // without one.
    auto text = [](const std::string& s) { return s.empty() ? std::nullopt : std::optional<std::string>(s); };
    stored->accessToken = text(info.accessToken);
    stored->tokenSecret = text(info.tokenSecret);
    stored->nickName = text(info.nickname);
    stored->userUrl = text(info.userUrl);
    stored->imageUrl = text(info.imageUrl);
    stored->uid = text(info.uid);
    stored->consumerKey = text(info.consumerKey);
    stored->consumerSecret = text(info.consumerSecret);
    OpenPlatformFactory::instance().setUserAcountInfo(stored, oauthVersion, uid, platformId);
}

void OpenPlatformServices::deleteAuthInfo(int32_t platformId, const std::string& uid) {
    OpenPlatformFactory::instance().deleteAuthInfo(platformId, uid);
}

void OpenPlatformServices::loadSinglePlatform(int32_t platformId, const OpenPlatformParams& r) {
    OpenPlatformFactory::instance().LoadSinglePlatform(
        platformId, {r.platformId, r.displayName, r.appKey, r.appSecret, r.redirectUri, r.flag != 0});
}

std::string OpenPlatformServices::getUid() { return OpenPlatformFactory::getUid(); }
