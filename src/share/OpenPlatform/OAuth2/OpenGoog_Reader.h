// Google Reader over OAuth 2.0 (platform id 7, authorisation code): the code exchanged by a form
// POST, the profile by e-mail address, and the subscription list. Bound once the e-mail arrived.
#pragma once

#include "share/OpenPlatform/OAuth2/OpenPlatform_OAuth2.h"

class OpenGoog_Reader : public OpenPlatform_OAuth2 {
public:
    void initializeURL() override;
    bool authorized() const override;
    std::string getAuthorizeUrl() override;
    void OnAuthoriztionRet(const std::string& url) override;
    bool GetAccessToke();
    void OnAccessTokenRet(const std::string& text) override;
    bool OnUserInfoRet(const std::string& reply) override;
    void GetContentList();
    bool OnListRet(const std::string& reply) override;

    const std::string& authCode() const { return authCode_; }

private:
    std::string authCode_;
};
