// Tencent Weibo (platform id 2): OAuth 2.0 implicit grant whose callback also carries the refresh
// token and the open id; every later request carries the platform's OAuth parameter string.
// Profile, text posts, picture posts, followed users. An account bound earlier through OAuth 1.0a
// is unbound on its first reply. Hosts are configuration values ("TencentApiBase", "TencentSite").
#pragma once

#include <string>

#include "share/OpenPlatform/OAuth2/OpenPlatform_OAuth2.h"

class OpenMB_QQ2 : public OpenPlatform_OAuth2 {
public:
    static constexpr const char* kDefaultApiBase = "https://open.t.qq.com";
    static constexpr const char* kDefaultSite = "https://t.qq.com";

    void initializeURL() override;
    std::string getAuthorizeUrl() override;
    std::string requestParamString() const;
    void OnAccessTokenRet(const std::string& text) override;
    void GetFriendList(uint32_t count, uint32_t page) override;
    bool GetUserInfo() override;
    bool OnFriendListRet(const std::string& reply) override;
    bool OnUserInfoRet(const std::string& reply) override;
    void checkResponse(const std::string& reply, int32_t statusCode, int32_t& errCode, std::string& errDes) override;
    void packagePostPicRequest(pf::HttpRequest& request, const pf::Data& jpeg, const std::string& text) override;
    pf::Data packagePostBodyData(const std::string& text) override;

private:
    static std::string userPage(const std::string& name);
};
