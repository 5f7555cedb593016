// Tencent Weibo over OAuth 1.0a: profile from "data", text and picture posts with "format" json
// and the client address, and the "ret"/"errcode" error table (an unknown "ret" is a failure).
#pragma once

#include "share/OpenPlatform/OAuth1/OAuth1Microblog.h"

class OpenMB_QQ : public OAuth1Microblog {
public:
    void initializeURL() override;
    bool OnUserInfoRet(const std::string& reply) override;
    pf::Data packagePostBodyData(const std::string& text) override;
    void packagePostPicRequest(pf::HttpRequest& request, const pf::Data& jpeg, const std::string& text) override;
    void checkResponse(const std::string& reply, int32_t statusCode, int32_t& errCode, std::string& errDes) override;
};
