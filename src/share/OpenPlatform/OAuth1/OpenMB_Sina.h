// Sina Weibo over OAuth 1.0a: profile (nick name, page, uid), text and picture posts, following
// a user and checking a follow, and its "code:message" error replies on 400 and 403.
#pragma once

#include "share/OpenPlatform/OAuth1/OAuth1Microblog.h"

class OpenMB_Sina : public OAuth1Microblog {
public:
    void initializeURL() override;
    bool OnUserInfoRet(const std::string& reply) override;
    pf::Data packagePostBodyData(const std::string& text) override;
    void packagePostPicRequest(pf::HttpRequest& request, const pf::Data& jpeg, const std::string& text) override;
    void checkResponse(const std::string& reply, int32_t statusCode, int32_t& errCode, std::string& errDes) override;
    void CreateFollowWithScreenName(const std::optional<std::string>& name) override;
    void isFollowExistWithUid(const std::optional<std::string>& uid) override;
    bool OnCreateFollowRet(const std::string& reply) override;
    bool OnIsFollowExistRet(const std::string& reply) override;
};
