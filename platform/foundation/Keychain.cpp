/*
 * Stores keychain items in one property-list file under the sandbox's Library folder. Each public
 * call takes one process-wide mutex, loads the whole file, changes the {service: {account: data}}
 * dictionary in memory and writes all of it back. The file is reread on every call, so no item
 * state is kept between calls.
 */
#include "pf/foundation/Keychain.h"

#include <mutex>

#include <sys/stat.h>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/PropertyList.h"
#include "pf/foundation/Sandbox.h"

namespace pf {
namespace {

std::mutex& keychainMutex() {
    // Allocated once and never destroyed, so the mutex stays usable even from code that runs
    // during static destruction.
    static std::mutex* m = new std::mutex;
    return *m;
}

std::string folderPath() { return joinPath(Sandbox::libraryPath(), "Keychain"); }

// Items: { service: { account: data } }.
Dictionary load() {
    std::string path = joinPath(folderPath(), "keychain.plist");
    // A missing file is not an error: it reads as no items.
    if (!FileManager::exists(path)) return {};
    if (auto v = PropertyList::readFile(path); v && v->isDictionary()) return *v->asDictionary();
    // Damaged: kept aside rather than overwritten by the next item saved.
    FileManager::setAside(path, "not a keychain property list");
    return {};
}

bool save(const Dictionary& items) {
    std::string folder = folderPath();
    // The folder is created if needed. A failure here or in chmod reports false before the file is
    // written.
    if (!FileManager::createDirectory(folder, true)) return false;
    // Tighten the folder even when it was made earlier by someone else.
    if (::chmod(folder.c_str(), 0700) != 0) return false;
    return PropertyList::writeFile(Value(items), joinPath(folder, "keychain.plist"), PropertyList::Format::Binary,
                                   0600);
}

}  // namespace

// Must build the same path that load() and save() use.
std::string Keychain::filePath() { return joinPath(folderPath(), "keychain.plist"); }

bool Keychain::setPassword(std::string_view service, std::string_view account, const Data& value) {
    std::lock_guard lock(keychainMutex());
    Dictionary items = load();
    Dictionary accounts;
    // A service entry that is not a dictionary is replaced by one holding only the new account.
    // Setting an existing account overwrites its value.
    if (auto existing = items.find(service); existing && existing->isDictionary()) accounts = *existing->asDictionary();
    accounts.set(std::string(account), Value(value));
    items.set(std::string(service), Value(std::move(accounts)));
    return save(items);
}

std::optional<Data> Keychain::password(std::string_view service, std::string_view account) {
    std::lock_guard lock(keychainMutex());
    Dictionary items = load();
    // A missing service, a missing account or a value that is not Data all give nullopt.
    if (auto d = items[service][account].asData()) return *d;
    return std::nullopt;
}

bool Keychain::removePassword(std::string_view service, std::string_view account) {
    std::lock_guard lock(keychainMutex());
    Dictionary items = load();
    const Value* existing = items.find(service);
    // Returns false without writing the file when there is nothing to remove.
    if (!existing || !existing->has(account)) return false;
    Dictionary accounts = *existing->asDictionary();
    accounts.remove(account);
    // A service left with no accounts is dropped, so the file holds no empty service entries.
    if (accounts.empty()) items.remove(service);
    else items.set(std::string(service), Value(std::move(accounts)));
    return save(items);
}

}  // namespace pf
