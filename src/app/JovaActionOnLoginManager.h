// Reacts when the signed-in account changes: moves the device's push registration from the
// previous account to the new one, records logout and login with the statistics facade, scopes
// the share library to the user and hands it an SNS login's token, starts the SNS account sync,
// and zeroes and refreshes the unread counters. Also keeps the push device token. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "pf/foundation/Object.h"
#include "pf/runtime/Notification.h"

// What the manager asks of the share library, the private-message store and the request hub.
// The default forwards the user id to the share library's services and the requests to the request
// hub; the share and message subsystems install a fuller one.
class AccountChangeServices {
public:
    virtual ~AccountChangeServices() = default;
    // OpenPlatformFactory setUid: then reset of its instance.
    virtual void scopeShareLibraryToUser(const std::optional<std::string>& userId);
    virtual bool isSharePlatformAuthorized(int32_t platformId) { return false; }
    // The platform's OnAccessTokenRet: with the token text.
    virtual void handAccessTokenToSharePlatform(int32_t platformId, const std::string& tokenText) {}
    virtual void startSNSAccountSync();
    virtual void refreshUnreadCounts(bool inBetsCenter);
    virtual void resetPrivateMessageStore() {}
    // An account the server refused at a silent sign-in (a password changed elsewhere, a frozen
    // account): what signed it in and what was cached for it go, its settings, URL-cache and
    // share-account folders here, and in the assembled application its share tokens and
    // note-service credentials too. What its user wrote stays for the next sign-in of the same
    // account: drafts with their media, letters, and its posts waiting in the send queue.
    virtual void invalidateAccount(const std::string& userId);
    // Everything the device keeps of an account its user removes from it: its settings, URL-cache
    // and share-account folders here; the assembled application adds the stores of the layers
    // above (private messages, drafts and the posts still waiting to be sent, per-user settings,
    // note-service credentials).
    virtual void removeAccountData(const std::string& userId);
};

class JovaActionOnLoginManager : public pf::Object {
public:
    static constexpr const char* kKeyOfPushToken = "kKeyOfPushToken";

    // Made once; observes "NotificationOfAccountDidChange", "NotificationOfLogin" and
    // "NotificationOfLogout".
    static JovaActionOnLoginManager& sharedInstance();
    // A manager that observes the three notifications (sharedInstance() is one of these).
    static pf::Ref<JovaActionOnLoginManager> create();
    ~JovaActionOnLoginManager() override;

    static void setPushDeviceToken(const std::string& token);  // "" removes it
    // The token as the system delivers it: stored, and the noted account is registered with it
    // when it had gone unregistered for want of a token, or under an older token.
    void didReceivePushDeviceToken(const std::string& token);
    static std::string pushDeviceToken();

    void accountDidChange(pf::Ref<pf::Notification> notification = nullptr);
    void onUserLogin(pf::Ref<pf::Notification> notification = nullptr);
    void onUserLogout(pf::Ref<pf::Notification> notification = nullptr);

    const std::optional<std::string>& lastUserId() const { return lastUserId_; }
    const std::optional<std::string>& lastUserName() const { return lastUserName_; }

    static void setServices(std::shared_ptr<AccountChangeServices> services);  // null: the default
    static std::shared_ptr<AccountChangeServices> services();

private:
    void unregisterLastUser();

    std::optional<std::string> lastUserId_;
    std::optional<std::string> lastUserName_;
    bool accountNoted_ = false;    // an account change has been handled
    std::string registeredToken_;  // the token of the last registration sent
};
