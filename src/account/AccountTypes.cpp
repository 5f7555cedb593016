/*
 * Translates between the SNS platform numbers, the login types and the share platform ids with
 * explicit switches, and gives the account-kind text of a raw login type. The number lookups
 * answer std::nullopt or "" for unknown values. The enum-to-enum mappings fall back to the Sina
 * Weibo value.
 */
#include "account/AccountTypes.h"

namespace AccountTypes {

// Only 1 to 4 are platforms; 0, 5 or a negative number answers nothing.
std::optional<OpenLoginPlatform> openLoginPlatform(int32_t number) {
    switch (number) {
        case 1: return OpenLoginPlatform::QQ;
        case 2: return OpenLoginPlatform::SinaWeibo;
        case 3: return OpenLoginPlatform::TencentWeibo;
        case 4: return OpenLoginPlatform::Renren;
    }
    return std::nullopt;
}

// The numbers differ between the numberings, which is why each pair is spelled out. For example,
// QQ is platform 1, login type 6 and share id 9 (QQConnect).
LoginType loginTypeForPlatform(OpenLoginPlatform platform) {
    switch (platform) {
        case OpenLoginPlatform::QQ: return LoginType::QQ;
        case OpenLoginPlatform::SinaWeibo: return LoginType::SinaWeibo;
        case OpenLoginPlatform::TencentWeibo: return LoginType::TencentWeibo;
        case OpenLoginPlatform::Renren: return LoginType::Renren;
    }
    // Reached only for a value outside the four enumerators, such as an OpenLoginPlatform cast
    // from 7.
    return LoginType::SinaWeibo;
}

std::optional<LoginType> loginTypeForPlatformNumber(int32_t number) {
    auto platform = openLoginPlatform(number);
    if (!platform) return std::nullopt;
    return loginTypeForPlatform(*platform);
}

SharePlatformId sharePlatformForPlatform(OpenLoginPlatform platform) {
    switch (platform) {
        case OpenLoginPlatform::QQ: return SharePlatformId::QQConnect;
        case OpenLoginPlatform::SinaWeibo: return SharePlatformId::SinaWeibo;
        case OpenLoginPlatform::TencentWeibo: return SharePlatformId::TencentWeibo;
        case OpenLoginPlatform::Renren: return SharePlatformId::Renren;
    }
    return SharePlatformId::SinaWeibo;
}

// Takes the raw login type, so 5 (Guest) and unknown numbers answer "".
std::string accountKindText(int32_t loginType) {
    switch (loginType) {
        case 0: return "星港通行证";
        case 1: return "腾讯微博";
        case 2: return "新浪微博";
        case 3: return "人人网";
        case 4: return "手机号登录";
        case 6: return "QQ帐号";
    }
    return "";
}

}  // namespace AccountTypes
