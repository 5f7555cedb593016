// The three numberings of SNS accounts, kept apart: the platform numbers of the SNS logins, the
// login types the server knows, and the share library's platform ids. Every translation goes
// through the mappings below, never through arithmetic on the numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The SNS logins' own platform numbers.
enum class OpenLoginPlatform : int32_t { QQ = 1, SinaWeibo = 2, TencentWeibo = 3, Renren = 4 };

// The login types of the login engine and the server.
enum class LoginType : uint32_t {
    Passport = 0,
    TencentWeibo = 1,
    SinaWeibo = 2,
    Renren = 3,
    PhoneNumber = 4,
    Guest = 5,
    QQ = 6,
};

// The share library's platform ids.
enum class SharePlatformId : int32_t { K5Weibo = 0, SinaWeibo = 1, TencentWeibo = 2, Renren = 5, QQConnect = 9 };

namespace AccountTypes {

std::optional<OpenLoginPlatform> openLoginPlatform(int32_t number);
LoginType loginTypeForPlatform(OpenLoginPlatform platform);
// The login type of a platform number; nothing outside 1-4.
std::optional<LoginType> loginTypeForPlatformNumber(int32_t number);
SharePlatformId sharePlatformForPlatform(OpenLoginPlatform platform);
// The kind of account a login type names, as the account list shows it; "" for others.
std::string accountKindText(int32_t loginType);

}  // namespace AccountTypes
