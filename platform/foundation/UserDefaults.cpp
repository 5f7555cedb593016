#include "pf/foundation/UserDefaults.h"

#include "pf/foundation/Bundle.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/PropertyList.h"
#include "pf/foundation/Sandbox.h"
#include "pf/foundation/internal/BackgroundWrites.h"

namespace pf {
namespace {

std::mutex& standardMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

// Destroyed at the normal end of the process, which writes pending changes.
std::unique_ptr<UserDefaults>& standardStore() {
    // Read from every thread; never destroyed, so work still running as the process ends finds it.
    static std::unique_ptr<UserDefaults>& store = *new std::unique_ptr<UserDefaults>();
    return store;
}

std::string standardFilePath() {
    std::string identifier = Bundle::main().bundleIdentifier();
    if (!isSafePathComponent(identifier + ".plist")) identifier = "k5community";
    return joinPath(Sandbox::preferencesPath(), identifier + ".plist");
}

}  // namespace

UserDefaults& UserDefaults::standard() {
    std::lock_guard lock(standardMutex());
    auto& store = standardStore();
    if (!store) store = std::make_unique<UserDefaults>(standardFilePath());
    return *store;
}

void UserDefaults::resetStandard() {
    std::lock_guard lock(standardMutex());
    standardStore().reset();
}

UserDefaults::UserDefaults(std::string filePath) : filePath_(std::move(filePath)) {
    // A missing file starts an empty store. A damaged one is set aside first, so the next write
    // does not replace what may still be recovered from it.
    // The file writer's pending data counts as the file's.
    if (auto loaded = PropertyList::readFile(filePath_); loaded && loaded->isDictionary())
        values_ = *loaded->asDictionary();
    else if (FileManager::exists(filePath_)) FileManager::setAside(filePath_, "not a settings property list");
}

UserDefaults::~UserDefaults() { synchronize(); }

Value UserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return values_[key];
}

bool UserDefaults::boolForKey(std::string_view key) const { return objectForKey(key).boolValue(); }
int64_t UserDefaults::integerForKey(std::string_view key) const { return objectForKey(key).longLongValue(); }
double UserDefaults::doubleForKey(std::string_view key) const { return objectForKey(key).doubleValue(); }

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    Value v = objectForKey(key);
    if (v.isString() || v.isNumber()) return v.stringValue();
    return std::nullopt;
}

std::optional<Data> UserDefaults::dataForKey(std::string_view key) const {
    Value v = objectForKey(key);
    if (auto d = v.asData()) return *d;
    return std::nullopt;
}

std::optional<Date> UserDefaults::dateForKey(std::string_view key) const {
    Value v = objectForKey(key);
    if (auto d = v.asDate()) return *d;
    return std::nullopt;
}

std::optional<Array> UserDefaults::arrayForKey(std::string_view key) const {
    Value v = objectForKey(key);
    if (auto a = v.asArray()) return *a;
    return std::nullopt;
}

std::optional<Dictionary> UserDefaults::dictionaryForKey(std::string_view key) const {
    Value v = objectForKey(key);
    if (auto d = v.asDictionary()) return *d;
    return std::nullopt;
}

Dictionary UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    return values_;
}

void UserDefaults::setObject(Value value, std::string key) {
    if (value.isObject()) return;
    std::lock_guard lock(mutex_);
    if (value.isNull()) {
        if (values_.remove(key)) dirty_ = true;
        return;
    }
    values_.set(std::move(key), std::move(value));
    dirty_ = true;
}

void UserDefaults::removeObjectForKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (values_.remove(key)) dirty_ = true;
}

bool UserDefaults::takeSnapshot(std::optional<Data>& bytes) {
    // Encoded under the lock: the values share storage with nothing another thread touches.
    std::lock_guard lock(mutex_);
    if (!dirty_) return true;
    bytes = PropertyList::write(Value(values_), PropertyList::Format::Binary);
    if (!bytes) return false;
    dirty_ = false;
    // Only the store's own folder is made again: a home removed before the end of the process
    // (a test's temporary one) must not be brought back by the last write.
    size_t slash = filePath_.rfind('/');
    if (slash != std::string::npos && slash > 0) FileManager::createDirectory(filePath_.substr(0, slash), false);
    return true;
}

void UserDefaults::writeFailed() {
    std::lock_guard lock(mutex_);
    dirty_ = true;  // try again at the next synchronize
}

void UserDefaults::synchronizeInBackground() {
    std::lock_guard writeLock(writeMutex_);
    std::optional<Data> bytes;
    if (!takeSnapshot(bytes) || !bytes) return;
    FileManager::writeFileInBackground(filePath_, std::move(*bytes), 0600, [this](bool written) {
        if (!written) writeFailed();
    });
}

bool UserDefaults::synchronize() {
    std::lock_guard writeLock(writeMutex_);
    // A write of this store handed to the file writer ends first: this one is newer.
    finishBackgroundWritesTouching(filePath_);
    std::optional<Data> bytes;
    if (!takeSnapshot(bytes)) return false;
    if (!bytes || FileManager::writeFile(filePath_, *bytes, 0600)) return true;
    writeFailed();
    return false;
}

}  // namespace pf
