// The per-user settings store: one SQLite key-value database per account
// ("Application Support/Accounts/<user>/ud.db", table "tb_map"), so one user's preferences and
// cached lists never leak into another's. RunInfo prepares it for the current user at start and
// whenever the user changes; feature code then reads and writes by key.
//
// A write or read is bound to the user whose store was open when the call began: if the store
// is switched to another user meanwhile, the call does nothing (a write lands in the store it
// was meant for, or nowhere). Callers that know their user say so with the forUser overloads.
#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <mutex>
#include <optional>
#include <string>

#include "pf/foundation/Data.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"

struct sqlite3;

class ZVUserDefaults : public pf::Object {
public:
    static ZVUserDefaults& sharedInstance();

    // AES-256-CBC as the enciphered settings entries; no key string passes the data unchanged.
    static std::optional<pf::Data> encrypte(const pf::Data& data, const std::optional<std::string>& key);
    static std::optional<pf::Data> decypte(const pf::Data& data, const std::optional<std::string>& key);

    // The folder name of a user: the id itself when it is a safe path component, otherwise a
    // stable hexadecimal encoding; no or an empty id is "Anonymous".
    static std::string folderNameForUser(const std::string& user);

    ZVUserDefaults();
    ~ZVUserDefaults() override;

    // The current user's database path, creating folder and empty file when missing; "" on failure.
    std::string databaseFilePath();

    // Opens the store of `user` (nullopt is "Anonymous"); YES at once when it is already open.
    bool prepareWithUser(const std::optional<std::string>& user);
    // The same, the database opened on a worker: the start does not wait for it, and the first
    // read, write or check of the store waits only for what is left of the opening.
    void prepareWithUserInBackground(const std::optional<std::string>& user);
    void clearDataWithUser(const std::optional<std::string>& user);

    bool removeValueForKey(const std::string& key);

    bool setBool(bool value, const std::string& key);
    bool setInteger(int32_t value, const std::string& key);
    bool setFloat(float value, const std::string& key);
    bool setDouble(double value, const std::string& key);
    bool setNumber(const pf::Value& number, const std::string& key);  // NO unless a number
    bool setString(const std::optional<std::string>& value, const std::string& key);
    bool setArray(const pf::Array& value, const std::string& key);
    bool setDictionary(const pf::Dictionary& value, const std::string& key);
    bool setData(const std::optional<pf::Data>& value, const std::string& key);
    // Writes only when `user`'s store is the open one.
    bool setData(const pf::Data& value, const std::string& key, const std::string& forUser);

    bool boolForKey(const std::string& key);
    int32_t integerForKey(const std::string& key);
    float floatForKey(const std::string& key);
    double doubleForKey(const std::string& key);
    pf::Value numberForKey(const std::string& key);  // Null unless a stored number
    std::optional<std::string> stringForKey(const std::string& key);
    std::optional<pf::Array> arrayForKey(const std::string& key);
    std::optional<pf::Dictionary> dictionaryForKey(const std::string& key);
    std::optional<pf::Data> dataForKey(const std::string& key);
    std::optional<pf::Data> dataForKey(const std::string& key, const std::string& forUser);

    bool isPrepared();
    void setIsPrepared(bool prepared) { isPrepared_.store(prepared); }
    std::string username() const;
    std::optional<std::string> encryptKey() const;
    void setEncryptKey(std::optional<std::string> key);

private:
    bool writeData(const pf::Data& data, const std::string& key, const std::string& user);
    std::optional<pf::Data> readData(const std::string& key, const std::string& user);
    std::optional<pf::Value> unarchived(const std::string& key);
    std::string databaseFilePathFor(const std::string& user);
    // Closes the open store and names `name`'s; returns its database path. With dbLock_ held.
    std::string switchTo(const std::string& name);
    // Takes the database a background opening made, once it is there. With dbLock_ held.
    void takeOpened();
    // The same, taking dbLock_, when an opening is on its way.
    void waitForOpening();

    std::mutex dbLock_;
    sqlite3* dbHandle_ = nullptr;
    std::string dbUser_;             // whose database dbHandle_ is; guarded by dbLock_
    std::future<sqlite3*> opening_;  // a background opening of dbUser_'s database; guarded by dbLock_
    std::atomic<bool> isOpening_{false};
    std::atomic<bool> isPrepared_{false};
    mutable std::mutex fieldsLock_;
    std::string username_;
    std::optional<std::string> encryptKey_;
};
