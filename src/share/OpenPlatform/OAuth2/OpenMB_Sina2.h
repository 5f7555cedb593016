// Sina Weibo (platform id 1): OAuth 2.0 authorisation-code grant (the code from the callback is
// exchanged by a POST), profile, text posts, picture posts in one multipart upload, followed
// users, following and the follow test. Hosts are configuration values ("SinaApiBase",
// "SinaUploadBase", "SinaSite").
#pragma once

#include <optional>
#include <string>

#include "share/OpenPlatform/OAuth2/OpenPlatform_OAuth2.h"

class OpenMB_Sina2 : public OpenPlatform_OAuth2 {
public:
    static constexpr const char* kDefaultApiBase = "https://api.weibo.com";
    static constexpr const char* kDefaultUploadBase = "https://upload.api.weibo.com";
    static constexpr const char* kDefaultSite = "https://weibo.com";

    void initializeURL() override;
    std::string getAuthorizeUrl() override;
    void OnAccessTokenRet(const std::string& text) override;
    void OnAuthoriztionRet(const std::string& url) override;
    void GetFriendList(uint32_t count, uint32_t page) override;
    void retrieveAccessTokenByCode(const std::string& code);
    bool GetUserInfo() override;
    void isFollowExistWithUid(const std::optional<std::string>& uid) override;
    void CreateFollowWithScreenName(const std::optional<std::string>& name) override;
    bool OnFriendListRet(const std::string& reply) override;
    bool OnUserInfoRet(const std::string& reply) override;
    bool OnCreateFollowRet(const std::string& reply) override;
    bool OnIsFollowExistRet(const std::string& reply) override;
    void checkResponse(const std::string& reply, int32_t statusCode, int32_t& errCode, std::string& errDes) override;
    void packagePostPicRequest(pf::HttpRequest& request, const pf::Data& jpeg, const std::string& text) override;
    pf::Data packagePostBodyData(const std::string& text) override;

private:
    static std::string userPage(const std::string& id);
};
