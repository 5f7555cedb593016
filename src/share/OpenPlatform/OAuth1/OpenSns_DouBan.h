// Douban's miniblog over OAuth 1.0 without verifier (platform id 4): the Douban user id comes
// with the access token and addresses the unsigned profile; a post is an Atom entry with its own
// OAuth "Authorization" header; a picture post sends the text only.
#pragma once

#include <optional>
#include <string>

#include "share/OpenPlatform/OAuth1/OpenPlatform_OAuth1.h"

class OpenSns_DouBan : public OpenPlatform_OAuth1 {
public:
    void initializeURL() override;
    void OnAccessTokenRet(const std::string& reply) override;
    std::optional<std::string> parseVerifier(const std::string& url, bool& isSuccess) override;
    std::string getGetUserInfoUrl() override;
    bool OnUserInfoRet(const std::string& reply) override;
    void PostContent(const std::optional<std::string>& text) override;
    void PostContent(const std::optional<std::string>& text, const std::optional<pf::Data>& picData) override;
    void PostContentWithPic(const std::optional<std::string>& text, const std::optional<std::string>& picPath) override;
    // Fills `request` with the signed Atom post of the text; false when the signer cannot sign.
    bool makePostRequest(pf::HttpRequest& request, OAuth& oauth, const std::string& content);

    const std::string& userId() const { return userId_; }

private:
    std::string userId_;
};
