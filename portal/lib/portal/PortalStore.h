// What the portal remembers, in SQLite under the data folder: users and the accounts that sign
// them in (passport names, phone numbers, SNS ids), device keys, sessions, unread counts, point
// grants, and the statistics the receiver got. A fresh data folder is filled from the seed files
// ("users.json", "accounts.json").
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "pf/foundation/Value.h"
#include "portal/Database.h"
#include "portal/StatUpload.h"

namespace portal {

class PortalStore {
public:
    struct DeviceKey {
        std::string initId;
        std::string keyHex;  // 32 hex digits, as sent in "encryptedKey"
        std::string deviceId;
    };
    struct Session {
        std::string sessionId;
        std::string antiCsrf;
        std::string userId;
        int loginType = 0;
        std::string foreignNickname;
        bool expired = false;
    };

    bool open(const std::string& dataFolder, const std::string& seedFolder, std::string* error);
    Database& db() { return db_; }

    DeviceKey issueDeviceKey(const std::string& deviceId);
    std::optional<DeviceKey> deviceKey(const std::string& initId);
    void forgetDeviceKeys();

    // A user row with its columns, or an empty dictionary.
    pf::Dictionary userRow(const std::string& userId);
    // The user's unread counts by name; the totals of fans and followees, unless set, are those of
    // the follow lists, as in the user record, so a page never switches between two numbers.
    std::map<std::string, int64_t> unreadCounts(const std::string& userId);
    // The user as the client's user model reads it; the avatar becomes an absolute URL of origin.
    pf::Value userJson(const std::string& userId, int loginType, const std::string& foreignNickname,
                       const std::string& origin);
    std::string createUser(const std::string& nickname, const std::string& avatar, const std::string& signature,
                           int userType, int userAttr);
    bool nicknameTaken(const std::string& nickname, const std::string& exceptUserId = "");
    std::string guestUserForDevice(const std::string& deviceId);

    Session createSession(const std::string& userId, int loginType, const std::string& foreignNickname,
                          double lifetimeSeconds);
    std::optional<Session> session(const std::string& sessionId);
    void endSession(const std::string& sessionId);
    // Every session (of one user, when given) answers "login expired" from now on.
    void expireSessions(const std::string& userId = "");

    // Every statistics request with its records, in order of arrival; saving gives it its id.
    int64_t saveStatUpload(const StatUpload& upload);
    std::vector<StatUpload> statUploads();
    void clearStatUploads();

private:
    bool createSchema(std::string* error);
    bool seed(const std::string& seedFolder, std::string* error);
    bool seedEndpointTables(const std::string& seedFolder, std::string* error);

    Database db_;
};

}  // namespace portal
