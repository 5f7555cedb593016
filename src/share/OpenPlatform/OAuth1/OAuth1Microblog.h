// What the four OAuth 1.0a microblog platforms (Sohu Weibo, the maker's microblog, Tencent Weibo
// and Sina Weibo over OAuth 1.0a) share: one endpoint table of paths below a configured API host,
// a text post as a signed form body, and the profile's user page on the configured web site.
#pragma once

#include <string>

#include "share/OpenPlatform/OAuth1/OpenPlatform_OAuth1.h"

class OAuth1Microblog : public OpenPlatform_OAuth1 {
protected:
    struct Endpoints {
        const char* requestToken;
        const char* authorize;
        const char* accessToken;
        const char* userInfo;
        const char* postContent;
        const char* postContentWithPic;
    };
    // `apiName` like "SohuApiBase": the configuration name of the service's host.
    void fillEndpoints(const std::string& apiBase, const Endpoints& paths);
    // The fields completed with the OAuth values for a POST of the endpoint, as a form body.
    pf::Data signedFormBody(const std::string& endpointKey, pf::Dictionary fields);
    static pf::Value parse(const std::string& reply);
};
