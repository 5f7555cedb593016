// The per-user store of bound share accounts: one SQLite database "shareDock.db" per application
// user in Library/ShareDockData/<user folder>, table `share_platform`, one row per platform id.
// One manager per uid for the life of the process; every statement runs under the manager's own
// lock, so the request hub's task thread and the main thread may share it. Values are always
// bound as statement parameters. Tokens and secrets (consumer_secret, token, token_secret,
// refresh_token) are stored enciphered under the user-records key of ApiConfiguration; a store
// that still holds them in the clear is rewritten when it is opened.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "pf/foundation/Object.h"
#include "share/OpenPlatform/PlatformAccountInfo.h"

struct sqlite3;

class OpenDataManager : public pf::Object {
public:
    // The manager of `uid`, made on first request; null without a uid or when the database
    // cannot be opened or its table made.
    static pf::Ref<OpenDataManager> instance(const std::optional<std::string>& uid);
    // The database path of a uid (its folder is made when missing).
    static std::string DBFilePath(const std::string& uid);
    // Drops the manager of a uid whose store was removed (its account left the device), so a
    // later sign-in of that uid opens a new store instead of writing into the removed file.
    static void forgetUser(const std::string& uid);

    void deleteAccount(int32_t platform);  // "delete:" of the store
    // False, with nothing written, when the record is null, a statement fails or a secret of the
    // record cannot be enciphered (the installation's key cannot be kept).
    bool update(int32_t platform, const pf::Ref<PlatformAccountInfo>& accountInfo);
    bool updateShareEnable(int32_t platform, bool enable);
    bool updateShareTimes(int32_t platform, int32_t times);
    bool updateOAuthVersion(int32_t platform, int32_t version);
    pf::Ref<PlatformAccountInfo> getAccountInfo(int32_t platform);
    std::vector<pf::Ref<PlatformAccountInfo>> accountsInfo();
    bool getShareEnable(int32_t platform);
    int32_t getShareTimes(int32_t platform);
    bool isExisted(int32_t platform);
    int32_t getOAuthVersion(int32_t platform);
    void clear();

    const std::string& prisUser() const { return prisUser_; }

    explicit OpenDataManager(std::string uid);
    ~OpenDataManager() override;

private:
    bool create();
    void tableColumnCheck();
    void encipherPlainSecrets();

    std::string prisUser_;
    sqlite3* database_ = nullptr;
    std::mutex dbLocker_;
};
