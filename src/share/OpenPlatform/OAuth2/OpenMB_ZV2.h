// The maker's own microblog (platform id 0): OAuth 2.0 implicit grant, profile, text posts,
// picture posts in two steps (upload, then a status post with the picture's address appended)
// and the list of followed users. Hosts are configuration values ("ZVMicroblogApiBase" for the
// API, "ZVMicroblogSite" for user pages).
#pragma once

#include <optional>
#include <string>

#include "share/OpenPlatform/OAuth2/OpenPlatform_OAuth2.h"

class OpenMB_ZV2 : public OpenPlatform_OAuth2 {
public:
    static constexpr const char* kDefaultApiBase = "https://api.t.k5community.example";
    static constexpr const char* kDefaultSite = "https://t.k5community.example";

    void initializeURL() override;
    std::string getAuthorizeUrl() override;
    bool OnUserInfoRet(const std::string& reply) override;
    pf::Data packagePostBodyData(const std::string& text) override;
    void packagePostPicRequest(pf::HttpRequest& request, const pf::Data& jpeg, const std::string& text) override;
    using OpenPlatform_OAuth2::PostContent;
    void PostContent(const std::optional<std::string>& text, const std::optional<pf::Data>& picData) override;
    bool OnPostPicContentRet(const std::string& reply) override;
    void GetFriendList(uint32_t count, uint32_t page) override;
    int32_t maxCountPerPageOfFriendsList() const override { return 30; }
    bool OnFriendListRet(const std::string& reply) override;
    void checkResponse(const std::string& reply, int32_t statusCode, int32_t& errCode, std::string& errDes) override;

    const std::optional<std::string>& holdContent() const { return holdContent_; }

private:
    static std::string userPage(const std::string& key);
    std::optional<std::string> holdContent_;
};
