// Sohu Weibo over OAuth 1.0a (platform id 3): profile, text and picture posts, and its error
// replies ("code" 400 a refused operation, 489 another error; any other code a failure).
#pragma once

#include "share/OpenPlatform/OAuth1/OAuth1Microblog.h"

class OpenMB_Sohu : public OAuth1Microblog {
public:
    void initializeURL() override;
    bool OnUserInfoRet(const std::string& reply) override;
    pf::Data packagePostBodyData(const std::string& text) override;
    void packagePostPicRequest(pf::HttpRequest& request, const pf::Data& jpeg, const std::string& text) override;
    void checkResponse(const std::string& reply, int32_t statusCode, int32_t& errCode, std::string& errDes) override;
};
