// One SNS account bound for sharing, as the account store keeps it. A plain record: a field
// without a value is nullopt; an account without an access token counts as not bound.
#pragma once

#include <optional>
#include <string>

#include "pf/foundation/Object.h"

class PlatformAccountInfo : public pf::Object {
public:
    std::optional<std::string> uid;
    std::optional<std::string> consumerKey;
    std::optional<std::string> consumerSecret;
    std::optional<std::string> tokenSecret;
    std::optional<std::string> accessToken;
    std::optional<std::string> refreshToken;
    std::optional<std::string> nickName;
    std::optional<std::string> userUrl;
    std::optional<std::string> imageUrl;  // absolute text of the avatar address
};
