// Renren (platform id 5): OAuth 2.0 implicit grant against Renren's version-2 API; profile,
// status posts, feed entries with a picture address or with picture bytes (the photo is uploaded
// first with a bearer header, then the held entry is posted with the photo's address), friends.
// Hosts are configuration values ("RenrenAuthBase", "RenrenApiBase").
#pragma once

#include <optional>
#include <string>

#include "share/OpenPlatform/OAuth2/OpenPlatform_OAuth2.h"

class OpenSns_Renren : public OpenPlatform_OAuth2 {
public:
    static constexpr const char* kDefaultAuthBase = "https://graph.renren.com";
    static constexpr const char* kDefaultApiBase = "https://api.renren.com";

    void initializeURL() override;
    std::string getAuthorizeUrl() override;
    bool OnUserInfoRet(const std::string& reply) override;
    void PostStatus(const std::optional<std::string>& text) override;
    void PostNewFeed(const std::optional<std::string>& message, const std::optional<std::string>& title,
                     const std::optional<std::string>& titleUrl, const std::optional<std::string>& description,
                     const std::optional<std::string>& picUrl) override;
    void PostNewFeed(const std::optional<std::string>& message, const std::optional<std::string>& title,
                     const std::optional<std::string>& titleUrl, const std::optional<std::string>& description,
                     const std::optional<pf::Data>& picData) override;
    void UploadPic(const pf::Data& picData);
    bool OnUploadRet(const std::string& reply) override;
    void GetFriendList(uint32_t count, uint32_t page) override;
    bool OnFriendListRet(const std::string& reply) override;
    void checkResponse(const std::string& reply, int32_t statusCode, int32_t& errCode, std::string& errDes) override;
    bool isCallbackUrl(const std::string& url) const override;
    bool OnCustomProc(MyUrlConnection&) override { return false; }
    std::string calcSig(const pf::Dictionary& parameters) const;

    bool isPostContentHold() const { return isPostContentHold_; }

private:
    bool isPostContentHold_ = false;
    uint32_t reqFriendListCount_ = 0;
    std::optional<std::string> desc_, holdContent_, titleUrl_, title_;
};
