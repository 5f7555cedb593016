// QQ Connect (platform id 9), sharing links to the QQ zone: OAuth 2.0 implicit grant, then the
// open id (a JSON object wrapped as "callback( ... );"), then the profile. A share with picture
// bytes or a local file uploads the picture to the album first and shares its large address.
// The API host is a configuration value ("QQConnectApiBase").
#pragma once

#include <optional>
#include <string>

#include "share/OpenPlatform/OAuth2/OpenPlatform_OAuth2.h"
#include "share/OpenPlatform/OpenPlatformTitledShare.h"

class OpenSns_Tencent : public OpenPlatform_OAuth2, public OpenPlatformTitledShare {
public:
    static constexpr const char* kDefaultApiBase = "https://graph.qq.com";
    static constexpr int32_t kOpenIdOperation = 102;

    void initializeURL() override;
    bool OnCustomProc(MyUrlConnection& connection) override;
    std::string getAuthorizeUrl() override;
    void OnAccessTokenRet(const std::string& text) override;
    void GetOpenId();
    bool OnOpenIdRet(const std::string& text);
    std::string getGetUserInfoUrl() override;
    bool OnUserInfoRet(const std::string& reply) override;
    using Text = OpenPlatformTitledShare::Text;
    void PostShareTitle(const Text& title, const Text& tUrl, const Text& site, const Text& sUrl, const Text& comment,
                        const Text& summary, const std::optional<pf::Data>& imageData) override;
    virtual void PostShareTitle(const Text& title, const Text& tUrl, const Text& site, const Text& sUrl,
                                const Text& comment, const Text& summary, const Text& imageUri);
    void UploadPic(const std::optional<pf::Data>& imageData);
    void packageUploadPicRequest(const pf::Data& imageData);
    void checkResponse(const std::string& reply, int32_t statusCode, int32_t& errCode, std::string& errDes) override;
    bool OnUploadRet(const std::string& reply) override;
    bool isCallbackUrl(const std::string& url) const override { return OpenPlatformBase::isCallbackUrl(url); }

    const Text& largeUrl() const { return largeUrl_; }
    const Text& smallUrl() const { return smallUrl_; }
    bool isPostContentHold() const { return bPostContentHold_; }

private:
    void hold(const Text& title, const Text& tUrl, const Text& site, const Text& sUrl, const Text& comment,
              const Text& summary);

    bool bPostContentHold_ = false;
    Text holdSUrl_, holdSite_, holdSummary_, holdComment_, smallUrl_, largeUrl_, holdTitle_, holdTUrl_;
};
