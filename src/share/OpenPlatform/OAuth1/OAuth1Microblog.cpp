/*
 * Shared helpers of the OAuth 1.0a microblog platforms: endpoint URLs stored under fixed keys,
 * signed form bodies, and lenient JSON parsing.
 */
#include "share/OpenPlatform/OAuth1/OAuth1Microblog.h"

#include "pf/foundation/Json.h"

void OAuth1Microblog::fillEndpoints(const std::string& api, const Endpoints& paths) {
    platformURLDict().set("requestTokenUrl", api + paths.requestToken);
    platformURLDict().set("authorizeUrl", api + paths.authorize);
    platformURLDict().set("accessTokenUrl", api + paths.accessToken);
    platformURLDict().set("userInfoUrl", api + paths.userInfo);
    platformURLDict().set("postContentUrl", api + paths.postContent);
    platformURLDict().set("postContentWithPicUrl", api + paths.postContentWithPic);
}

pf::Data OAuth1Microblog::signedFormBody(const std::string& endpointKey, pf::Dictionary fields) {
    // Without a signer, or when signing refuses, the fields go out unsigned; a parameter string
    // that cannot be built gives an empty body.
    if (oAuth_) oAuth_->accessCompleteParametersWithMethod("POST", urlFor(endpointKey), fields);
    return pf::Data::fromString(OAuth::generateParametersString(fields).value_or(""));
}

// A reply that does not parse becomes an empty Value rather than an error.
pf::Value OAuth1Microblog::parse(const std::string& reply) { return pf::Json::parse(reply).value_or(pf::Value()); }
