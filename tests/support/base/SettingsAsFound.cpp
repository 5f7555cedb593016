/*
 * Copies the settings store's file path and all its values when made. When destroyed, if the store
 * still uses that file, it removes the keys added since, writes back every value that differs or
 * went missing, and synchronizes the store.
 */
#include "support/base/SettingsAsFound.h"

#include <vector>

#include "pf/foundation/UserDefaults.h"

namespace pftest {

SettingsAsFound::SettingsAsFound() {
    auto& store = pf::UserDefaults::standard();
    file_ = store.filePath();
    values_ = store.dictionaryRepresentation();
}

SettingsAsFound::~SettingsAsFound() {
    auto& store = pf::UserDefaults::standard();
    // Another file means the home moved; that file is left alone.
    if (store.filePath() != file_) return;
    std::vector<std::string> added;
    for (const auto& [key, value] : store.dictionaryRepresentation())
        if (!values_.has(key)) added.push_back(key);
    for (const auto& key : added) store.removeObjectForKey(key);
    for (const auto& [key, value] : values_)
        if (store.objectForKey(key) != value) store.setObject(value, key);
    store.synchronize();
}

}  // namespace pftest
