// The maker's own microblog over OAuth 1.0a: a mobile authorisation page and no verifier, and a
// picture post in two steps: the picture is uploaded on its own (OAuth values in the header),
// then the held text and the picture's address go out as a text post (operation 13).
#pragma once

#include <optional>

#include "share/OpenPlatform/OAuth1/OAuth1Microblog.h"

class OpenMB_Corvane : public OAuth1Microblog {
public:
    void initializeURL() override;
    std::string getAuthorizeUrl(const std::string& requestToken, const std::string& callbackUrl) override;
    std::optional<std::string> parseVerifier(const std::string& url, bool& isSuccess) override;
    bool OnUserInfoRet(const std::string& reply) override;
    pf::Data packagePostBodyData(const std::string& text) override;
    void PostContent(const std::optional<std::string>& text, const std::optional<pf::Data>& picData) override;
    void PostContentWithPic(const std::optional<std::string>& text, const std::optional<std::string>& picPath) override;
    void packPostPicRequest(const pf::Data& jpeg, const std::string& text);
    bool OnPostPicContentRet(const std::string& reply) override;
    void checkResponse(const std::string& reply, int32_t statusCode, int32_t& errCode, std::string& errDes) override;
    using OpenPlatformBase::PostContent;

    const std::optional<std::string>& holdContent() const { return holdContent_; }

private:
    std::optional<std::string> holdContent_;
};
