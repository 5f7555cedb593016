// The settings store, as the phone's user defaults: typed values under string keys, kept in a
// binary plist. standard() lives at Library/Preferences/<bundle identifier>.plist and is loaded
// at first use.
//
// Changes are held in memory and written (atomically) by synchronize(), or by the file writer
// after synchronizeInBackground(), and when the store is destroyed. Readers convert leniently,
// as the phone did: a string "12" reads as 12 through integerForKey, a number as its text
// through stringForKey. All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "pf/foundation/Value.h"

namespace pf {

class UserDefaults {
public:
    static UserDefaults& standard();
    // For tests: writes pending changes and drops the shared store; the next standard() loads
    // the file again (from the current application home).
    static void resetStandard();

    // A store kept in the given file; loads it now when it exists.
    explicit UserDefaults(std::string filePath);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::string& filePath() const { return filePath_; }

    Value objectForKey(std::string_view key) const;  // Null when absent
    bool boolForKey(std::string_view key) const;
    int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    std::optional<std::string> stringForKey(std::string_view key) const;  // strings and numbers
    std::optional<Data> dataForKey(std::string_view key) const;
    std::optional<Date> dateForKey(std::string_view key) const;
    std::optional<Array> arrayForKey(std::string_view key) const;
    std::optional<Dictionary> dictionaryForKey(std::string_view key) const;
    Dictionary dictionaryRepresentation() const;

    // A Null value removes the key; an Object value is not a setting and is ignored.
    void setObject(Value value, std::string key);
    void setBool(bool value, std::string key) { setObject(Value(value), std::move(key)); }
    void setInteger(int64_t value, std::string key) { setObject(Value(value), std::move(key)); }
    void setDouble(double value, std::string key) { setObject(Value(value), std::move(key)); }
    void removeObjectForKey(std::string_view key);

    // Writes pending changes; true when the file is up to date.
    bool synchronize();
    // Hands pending changes to the file writer (FileManager::writeFileInBackground) and returns
    // at once: for the main thread, which must not wait for the disk. A failed write leaves the
    // changes pending for the next synchronize.
    void synchronizeInBackground();

private:
    // The values encoded for a write (none when nothing changed), the store then counted as
    // written; false when they cannot be encoded.
    bool takeSnapshot(std::optional<Data>& bytes);
    void writeFailed();

    std::string filePath_;
    mutable std::mutex mutex_;
    std::mutex writeMutex_;  // keeps writes in the order their snapshots were taken
    Dictionary values_;
    bool dirty_ = false;
};

}  // namespace pf
