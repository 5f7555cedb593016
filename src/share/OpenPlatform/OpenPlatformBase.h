// The base of every platform object of the share library: one object per SNS service, made and
// cached by OpenPlatformFactory. It holds the bound account, the endpoint table, one current
// request and one observer (held weakly), and implements what every platform shares: binding
// state, unbinding, the common posts, the connection callbacks, the HTTP status check and the
// dispatch of a finished reply by operation number to the hooks a platform class overrides.
// A new request cancels the one it replaces.
// Used on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pf/foundation/Data.h"
#include "api/ApiNotifications.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"
#include "pf/net/HttpRequest.h"
#include "share/OpenPlatform/MyUrlConnection.h"
#include "share/OpenPlatform/OpenPlatformObserver.h"
#include "share/OpenPlatform/PlatformAccountInfo.h"

// One entry of the platform parameter table.
struct agentItemInfo {
    int32_t id = 0;
    std::string name;
    std::string consumerKey;
    std::string consumerSecret;
    std::string callbackUrl;
    bool picShare = false;
};

class OpenPlatformBase : public pf::Object, public MyUrlConnectionDelegate, public OperationProtocol {
public:
    static constexpr const char* kUnbindOkNotification = kNotificationOptUnbindOk;
    static constexpr const char* kBindOkNotification = kNotificationOptBindOk;

    OpenPlatformBase();
    ~OpenPlatformBase() override;

    virtual void initialize(int32_t platformId);
    void setAccountInfo(pf::Ref<PlatformAccountInfo> accountInfo);
    virtual bool authorized() const;
    static std::optional<agentItemInfo> getPlatformItem(int32_t platformId);
    void notifyObserver(int32_t operation, int32_t code, const std::string& desc);
    virtual int32_t maxPostLength() const { return 256; }
    virtual bool isCallbackUrl(const std::string& url) const;
    bool picShare() const;
    bool shareEnable() const;
    void SwitchShareEnable(bool enable);
    void ReleaseConnectionAndRequest();

    // Hooks of the reply dispatch; a platform class overrides those its service offers.
    virtual void OnAccessTokenRet(const std::string& reply) {}
    virtual bool OnPostContentRet(const std::string& reply);
    virtual bool OnPostPicContentRet(const std::string& reply);
    virtual bool OnFriendListRet(const std::string& reply);
    virtual bool OnCustomProc(MyUrlConnection& connection);
    virtual bool OnListRet(const std::string& reply) { return false; }
    virtual bool OnUploadRet(const std::string& reply) { return false; }
    virtual bool OnCreateFollowRet(const std::string& reply) { return false; }
    virtual bool OnIsFollowExistRet(const std::string& reply) { return false; }
    virtual bool OnUserInfoRet(const std::string& reply) { return false; }

    // Maps a reply to 0, -50 (ignore) or a negative error code with its text.
    virtual void checkResponse(const std::string& reply, int32_t statusCode, int32_t& errCode, std::string& errDes);

    virtual void authLogin();
    virtual void OnAuthoriztionRet(const std::string& url) {}
    void doClearAuthInfo() override;
    void cancelPost();
    virtual void PostContent(const std::optional<std::string>& text, const std::optional<pf::Data>& picData);
    virtual void PostContentWithPic(const std::optional<std::string>& text, const std::optional<std::string>& picPath);
    virtual void PostContent(const std::optional<std::string>& text);
    virtual bool GetUserInfo();
    void clearAuthInfo();

    // Operations only some services offer; the base reports them as failures.
    virtual void GetFriendList(uint32_t count, uint32_t page) { notifyObserver(19, -1, "其他错误"); }
    virtual void isFollowExistWithUid(const std::optional<std::string>& uid) { notifyObserver(16, -1, "其他错误"); }
    virtual void CreateFollowWithScreenName(const std::optional<std::string>& name) {
        notifyObserver(15, -1, "其他错误");
    }
    virtual void PostStatus(const std::optional<std::string>& text) { notifyObserver(13, -1, "其他错误"); }
    // Note platforms: content, title, attachment bytes, source address.
    virtual void PostContent(const std::optional<std::string>& content, const std::optional<std::string>& titleDesc,
                             const std::optional<pf::Data>& fileData, const std::optional<std::string>& sourceUrl) {
        notifyObserver(14, -1, "其他错误");
    }
    virtual void PostNewFeed(const std::optional<std::string>& message, const std::optional<std::string>& title,
                             const std::optional<std::string>& titleUrl, const std::optional<std::string>& description,
                             const std::optional<std::string>& picUrl) {
        notifyObserver(14, -1, "其他错误");
    }
    virtual void PostNewFeed(const std::optional<std::string>& message, const std::optional<std::string>& title,
                             const std::optional<std::string>& titleUrl, const std::optional<std::string>& description,
                             const std::optional<pf::Data>& picData) {
        notifyObserver(14, -1, "其他错误");
    }

    virtual int32_t maxCountPerPageOfFriendsList() const { return platform_ == 5 ? 100 : 200; }
    virtual std::string getGetUserInfoUrl() { return {}; }
    virtual pf::Data packagePostBodyData(const std::string& text) { return {}; }
    virtual void packagePostPicRequest(pf::HttpRequest& request, const pf::Data& jpeg, const std::string& text) {}

    // Properties.
    std::weak_ptr<OpenPlatformObserver> observer() const { return observer_; }
    void setObserver(std::weak_ptr<OpenPlatformObserver> observer) { observer_ = std::move(observer); }
    const pf::Ref<PlatformAccountInfo>& accountInfo() const { return accountInfo_; }
    const std::string& platformName() const { return platformName_; }
    void setPlatformName(std::string name) { platformName_ = std::move(name); }
    int32_t platform() const { return platform_; }
    pf::Dictionary& platformURLDict() { return platformURLDict_; }
    int32_t authStatus() const { return authStatus_; }
    const std::optional<pf::HttpRequest>& urlRequest() const { return urlRequest_; }
    const pf::Ref<MyUrlConnection>& urlConnection() const { return urlConnection_; }

    // MyUrlConnectionDelegate
    void connectionDidReceiveResponse(MyUrlConnection& connection, const pf::HttpResponse& response) override;
    void connectionDidReceiveData(MyUrlConnection& connection, const pf::Data& data) override;
    void connectionDidFailWithError(MyUrlConnection& connection, const pf::Error& error) override;
    void connectionDidFinishLoading(MyUrlConnection& connection) override;

protected:
    // Starts `request` as the current one, tagged with `operation`.
    void startRequest(pf::HttpRequest request, int32_t operation);
    std::string urlFor(const std::string& key) const { return platformURLDict_[key].stringValue(); }
    void postNotification(const char* name);
    // The end of a binding, once the user info filled the account: the account stored with
    // sharing on and the observer told (onOPLoginSucc); or, when the store cannot keep it, the
    // binding undone (doClearAuthInfo) and reported failed as (12, -1, "其他错误").
    void finishBinding();
    // Stores the account and switches sharing on; false when it could not be stored.
    bool keepBoundAccount();

    // The operation number of the reply being checked (checkResponse runs for it).
    int32_t replyOperation_ = 0;
    int32_t platform_ = -1;
    std::string platformName_;
    pf::Ref<PlatformAccountInfo> accountInfo_;
    std::weak_ptr<OpenPlatformObserver> observer_;
    int32_t authStatus_ = 0;
    pf::Dictionary platformURLDict_;
    std::optional<pf::HttpRequest> urlRequest_;
    pf::Ref<MyUrlConnection> urlConnection_;
};
