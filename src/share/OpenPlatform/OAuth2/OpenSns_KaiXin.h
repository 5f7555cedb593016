// Kaixin over OAuth 2.0 (platform id 6, implicit grant): profile, and a text post with an
// optional picture address; its error texts on 400 and 401.
#pragma once

#include "share/OpenPlatform/OAuth2/OpenPlatform_OAuth2.h"

class OpenSns_KaiXin : public OpenPlatform_OAuth2 {
public:
    void initializeURL() override;
    std::string getAuthorizeUrl() override;
    std::string getGetUserInfoUrl() override;
    bool OnUserInfoRet(const std::string& reply) override;
    void PostContent(const std::optional<std::string>& text) override;
    void PostContentWithPic(const std::optional<std::string>& text, const std::optional<std::string>& picUri) override;
    bool isCallbackUrl(const std::string& url) const override { return OpenPlatformBase::isCallbackUrl(url); }
    void checkResponse(const std::string& reply, int32_t statusCode, int32_t& errCode, std::string& errDes) override;
    using OpenPlatformBase::PostContent;
};
