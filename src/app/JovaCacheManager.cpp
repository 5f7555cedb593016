/*
 * Empties the image cache and the per-account URL-cache folders by renaming them into a trash
 * folder under the temporary directory and deleting the trash on a low-priority thread. It also
 * trims old entries once the cache passes a size limit, and it removes one account's folders. The
 * shared manager lives only until its counted tasks end: didClearedCache drops it when taskCount_
 * falls below one, so the next sharedInstance() lists the account folders afresh. Optional hooks,
 * kept under their own lock, replace the status tip, add an image-cache cleaner and hear when the
 * trash is empty.
 */
#include "app/JovaCacheManager.h"

#include "app/JovaCacheStatusBar.h"

#include <cmath>
#include <ctime>
#include <random>
#include <thread>

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPCacheManager.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/PropertyList.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/Thread.h"
#include "pf/runtime/Timer.h"

namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;
constexpr double kGigabyte = 1024.0 * 1024.0 * 1024.0;

std::mutex sharedLock;
pf::Ref<JovaCacheManager> sharedManager;

std::mutex hooksLock;
std::function<void(double)> tipStarterHook;
std::function<void()> cacheCleanerHook;
std::function<void()> trashEmptiedHook;

// The hook is copied under hooksLock and called after the lock is released, so a hook may install
// another hook without waiting on that lock.
template <class F>
F hook(const F& f) {
    std::lock_guard<std::mutex> guard(hooksLock);
    return f;
}

// The time of the entry's writing. A file system without birth times reports the status-change
// time, which every rename moves on; the modification time is then the older, truer record.
std::optional<pf::Date> entryDate(const std::string& path) {
    auto created = pf::FileManager::creationDate(path);
    auto modified = pf::FileManager::modificationDate(path);
    // For example, a creation time of 100 s and a modification time of 40 s give 40; when only one
    // of the two is known, that one is used.
    if (created && modified) return modified->secondsSince1970 < created->secondsSince1970 ? modified : created;
    return created ? created : modified;
}

// A stored date is used as it is; a number is read as seconds since 1970.
std::optional<pf::Date> dateOf(const pf::Value& v) {
    if (auto d = v.asDate()) return *d;
    if (v.isNumber()) return pf::Date(v.doubleValue());
    return std::nullopt;
}

// Whole minutes since the date, cut towards zero; only "more than" the limit is old.
bool olderThan(pf::Date date, double now, int32_t minutes) {
    // With a limit of 2: an entry 179 s old is 2 whole minutes and stays; one 181 s old is 3 and
    // goes.
    return int64_t((now - date.secondsSince1970) / 60.0) > int64_t(minutes);
}

}  // namespace

pf::Ref<JovaCacheManager> JovaCacheManager::sharedInstance() {
    std::lock_guard<std::mutex> guard(sharedLock);
    // A manager dropped by didClearedCache is replaced here, so the next cleaning lists the
    // account folders again.
    if (!sharedManager) sharedManager = pf::make<JovaCacheManager>();
    return sharedManager;
}

JovaCacheManager::JovaCacheManager() {
    // The image cache is always the first path; startCleanWhenCacheSizeMoreThan treats index 0 as
    // it and every later path as a URL-cache account folder.
    cachePathArray_.push_back(imageCachePath());
    std::string root = urlCacheRootPath();
    // Only the account folders: a file lying in the cache's root is no cache to empty (a
    // cleaning would turn it into a folder).
    if (auto names = pf::FileManager::contentsOfDirectory(root))
        for (const std::string& name : *names)
            if (pf::FileManager::isDirectory(pf::joinPath(root, name)))
                cachePathArray_.push_back(pf::joinPath(root, name));
    temCachePath_ = pf::joinPath(ZVSandbox::tmpPath(), "cache/");
}

JovaCacheManager::~JovaCacheManager() = default;

std::string JovaCacheManager::imageCachePath() { return pf::joinPath(ZVSandbox::libCachePath(), "ImageCache"); }
std::string JovaCacheManager::urlCacheRootPath() { return pf::joinPath(ZVSandbox::libCachePath(), "URLCache"); }

int64_t JovaCacheManager::getCacheSize() {
    return ZVHTTPCacheManager::sharedInstance().currentDiskUsage() +
           int64_t(pf::FileManager::folderSize(imageCachePath()));
}

std::string JovaCacheManager::getCacheSizeWithAutoUnit() { return sizeTextWithBytes(getCacheSize()); }

std::string JovaCacheManager::sizeTextWithBytes(int64_t bytes) {
    // 1.5 GiB reads "1.50GB". 1,073,700,000 bytes is 1023.96 MiB, which "%.f" rounds to "1024MB"
    // and which is then shown as "1023MB". Anything under 1 MiB reads "0MB".
    if (double(bytes) >= kGigabyte) return pf::format("%.2fGB", double(bytes) / kGigabyte);
    if (double(bytes) >= kMegabyte) {
        std::string text = pf::format("%.fMB", double(bytes) / kMegabyte);
        return text == "1024MB" ? "1023MB" : text;
    }
    return "0MB";
}

void JovaCacheManager::setStatusTipStarter(std::function<void(double)> starter) {
    std::lock_guard<std::mutex> guard(hooksLock);
    tipStarterHook = std::move(starter);
}
std::function<void(double)> JovaCacheManager::statusTipStarter() { return hook(tipStarterHook); }
void JovaCacheManager::setImageCacheCleaner(std::function<void()> cleaner) {
    std::lock_guard<std::mutex> guard(hooksLock);
    cacheCleanerHook = std::move(cleaner);
}
std::function<void()> JovaCacheManager::imageCacheCleaner() { return hook(cacheCleanerHook); }
bool JovaCacheManager::hasImageCacheCleaner() { return bool(hook(cacheCleanerHook)); }
void JovaCacheManager::setTrashEmptiedHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> guard(hooksLock);
    trashEmptiedHook = std::move(handler);
}
std::function<void()> JovaCacheManager::trashEmptiedHandler() { return hook(trashEmptiedHook); }

void JovaCacheManager::startStatusTip() {
    // The tip starts at 100 percent when there was something to clean and at 0 otherwise;
    // totalSize_ holds whole megabytes, so a cache under 1 MB also starts at 0.
    double percent = totalSize_ == 0 ? 0.0 : 100.0;
    if (auto starter = hook(tipStarterHook)) starter(percent);
    else JovaCacheStatusBar::sharedInstance()->showCleanningStatusBarAnimateWithStillPercent(percent);
}

void JovaCacheManager::removeCacheAndDoCleanAfterDelay(double delay, bool isShowStatusTips) {
    totalSize_ = float(std::floor(double(getCacheSize()) / kMegabyte));
    safeMakeSureTmpPath();
    if (isShowStatusTips_) startStatusTip();
    {
        std::lock_guard<std::mutex> guard(trashLock_);
        for (const std::string& path : cachePathArray_) {
            if (!pf::FileManager::exists(path)) continue;
            // Each existing folder is renamed into the trash and made again empty at once, so
            // writers find a fresh folder while the old content waits for deletion; a failed
            // rename leaves the folder as it was.
            if (!moveIntoTrash(path).empty()) pf::FileManager::createDirectory(path, false);
        }
    }
    ZVHTTPCacheManager::sharedInstance().clear();
    if (auto cleaner = hook(cacheCleanerHook)) cleaner();
    // A negative delay only moves the folders; the trash then waits for a later cleaning.
    if (delay >= 0) startCleanCacheAfterDelay(delay, isShowStatusTips);
}

void JovaCacheManager::startCleanCacheAfterDelay(double delay, bool isShowStatusTips) {
    isShowStatusTips_ = isShowStatusTips;
    if (isShowStatusTips) startStatusTip();
    auto me = self<JovaCacheManager>();
    // The timer holds the manager, so the manager outlives a reset of the shared instance until
    // the cleaning starts.
    pf::Timer::scheduled(delay, false, [me](pf::Timer&) { me->startCleanCache(); });
}

void JovaCacheManager::startCleanCache() {
    bool expected = false;
    // Only one trash-emptying thread runs at a time. A call made while one runs returns; entries
    // moved in meanwhile are taken by a later pass of that thread if they arrive before its last
    // listing.
    if (!isCleanning_.compare_exchange_strong(expected, true)) return;
    // taskCount_ counts this cleaning until didClearedCache; the background trim counts itself the
    // same way.
    ++taskCount_;
    auto me = self<JovaCacheManager>();
    std::thread([me] {
        pf::Thread::applyCurrentPriority(0.1);
        me->doCleanTemCachePath();
    }).detach();
}

void JovaCacheManager::doCleanTemCachePath() {
    // An entry that cannot be removed would keep the folder non-empty for ever: passes go on only
    // while they make progress.
    for (;;) {
        // No lock here: a folder renamed into the trash meanwhile is simply taken by the next
        // pass, and the main thread never waits for a slow deletion.
        size_t removed = 0;
        auto names = pf::FileManager::contentsOfDirectory(temCachePath_);
        if (!names || names->empty()) break;
        for (const std::string& name : *names) {
            std::string path = pf::joinPath(temCachePath_, name);
            ZVConsole::writef("delete %s ...", path.c_str());
            if (pf::FileManager::remove(path)) ++removed;
        }
        // For example, a pass that removes 3 of 4 entries runs again; a pass that removes none
        // ends, leaving the stuck entry behind.
        if (removed == 0) break;
    }
    didClearedCache();
    if (auto handler = hook(trashEmptiedHook)) handler();
}

void JovaCacheManager::didClearedCache() {
    // When the last counted task ends, the flag is cleared and the shared manager is dropped if it
    // is still this one; a newer shared manager is left alone.
    if (--taskCount_ < 1) {
        isCleanning_ = false;
        std::lock_guard<std::mutex> guard(sharedLock);
        if (sharedManager.get() == this) sharedManager.reset();
    }
}

void JovaCacheManager::safeMakeSureTmpPath() {
    if (pf::FileManager::exists(temCachePath_) && !pf::FileManager::isDirectory(temCachePath_))
        pf::FileManager::remove(temCachePath_);
    pf::FileManager::createDirectory(temCachePath_, true);
}

std::string JovaCacheManager::getRandomPathName() {
    std::time_t seconds = std::time_t(pf::Clock::current().now().secondsSince1970);
    std::tm local{};
    localtime_r(&seconds, &local);
    std::string date = pf::format("%04d-%02d-%02d-%d-%d-%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                  local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12, local.tm_min, local.tm_sec);
    static thread_local std::mt19937 random{std::random_device{}()};
    return pf::format("%s-%d", date.c_str(), int32_t(random() % 999999u));
}

// Caller holds trashLock_. The destination name is fresh; a clash (same second, same number)
// takes another.
std::string JovaCacheManager::moveIntoTrash(const std::string& path) {
    // Up to eight names are tried, and a taken name moves on to another. A failed move, or eight
    // clashes, returns "" and leaves the path where it was.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string target = pf::joinPath(temCachePath_, getRandomPathName());
        if (pf::FileManager::exists(target)) continue;
        return pf::FileManager::move(path, target) ? target : std::string();
    }
    return {};
}

bool JovaCacheManager::removeItemAtPath(const std::string& path, bool startImmediately) {
    safeMakeSureTmpPath();
    {
        std::lock_guard<std::mutex> guard(trashLock_);
        if (pf::FileManager::exists(path)) moveIntoTrash(path);
    }
    if (startImmediately) startCleanCache();
    return true;
}

bool JovaCacheManager::removeUserAccountsRelatedPath(const std::string& userId) {
    if (userId.empty()) return false;
    // The account's folders are named as the per-user stores name them: an id that is no safe
    // folder name has an encoded one, which is the one to remove.
    const std::string folder = ZVUserDefaults::folderNameForUser(userId);
    // Only the last removal starts the cleaning, so one thread empties all three folders.
    removeItemAtPath(pf::joinPath(pf::joinPath(ZVSandbox::appSupportPath(), "Accounts"), folder), false);
    removeItemAtPath(pf::joinPath(urlCacheRootPath(), folder), false);
    removeItemAtPath(pf::joinPath(pf::joinPath(ZVSandbox::libPath(), "ShareDockData"), folder), true);
    return true;
}

void JovaCacheManager::startCleanWhenCacheSizeMoreThan(float megabytes, int32_t minutes, pf::DispatchQueue* queen) {
    bool expected = false;
    // A trim already running makes this call return; the whole trim otherwise runs on the calling
    // thread.
    if (!isBackgroundCleanning_.compare_exchange_strong(expected, true)) return;
    ++taskCount_;
    // Whole megabytes, cut down: 150.9 MB counts as 150, which does not pass a limit of 150.
    int64_t size = getCacheSize() / (1024 * 1024);
    ZVConsole::writef("Cache Size ------------------  %lldMB", static_cast<long long>(size));
    if (double(size) > double(megabytes)) {
        double now = pf::Clock::current().now().secondsSince1970;
        for (size_t i = 0; i < cachePathArray_.size(); ++i) {
            if (i == 0) cleanImageCacheFolder(cachePathArray_[i], now, minutes);
            else cleanUrlCacheFolder(cachePathArray_[i], now, minutes, queen);
        }
    }
    isBackgroundCleanning_ = false;
    didClearedCache();
}

void JovaCacheManager::cleanImageCacheFolder(const std::string& folder, double now, int32_t minutes) {
    auto names = pf::FileManager::contentsOfDirectory(folder);
    if (!names) return;
    for (const std::string& name : *names) {
        std::string path = pf::joinPath(folder, name);
        auto date = entryDate(path);
        if (!date || !olderThan(*date, now, minutes)) continue;
        ZVConsole::writef("Background Delete .../n %s", path.c_str());
        pf::FileManager::remove(path);
    }
}

void JovaCacheManager::cleanUrlCacheFolder(const std::string& folder, double now, int32_t minutes,
                                           pf::DispatchQueue* queen) {
    std::string indexPath = pf::joinPath(folder, cacheInfoFileName());
    auto index = pf::PropertyList::readFile(indexPath);
    if (!index || !index->isDictionary()) return;
    const pf::Value& accesses = (*index)["accesses"];
    const pf::Dictionary* entries = accesses.asDictionary();
    if (!entries) return;
    std::vector<std::string> gone;
    // An entry goes when its date in the index's "accesses" dictionary is older than the limit; an
    // undated entry stays.
    for (const auto& key : entries->keys()) {
        auto date = dateOf((*entries)[key]);
        if (!date || !olderThan(*date, now, minutes)) continue;
        // Names come from a file on disk: only a plain name inside this folder is removed.
        if (!pf::isSafePathComponent(key) || key == cacheInfoFileName()) continue;
        std::string path = pf::joinPath(folder, key);
        ZVConsole::writef("Background Delete .../n %s", path.c_str());
        pf::FileManager::remove(path);
        // Only keys whose file is really gone leave the index; a file that could not be removed
        // stays listed.
        if (!pf::FileManager::exists(path)) gone.push_back(key);
    }
    if (gone.empty()) return;
    auto rewrite = [indexPath, gone] {
        // The index is read again at rewrite time, so changes made since the first read are kept;
        // the gone keys leave both "accesses" and "sizes".
        auto fresh = pf::PropertyList::readFile(indexPath);
        if (!fresh || !fresh->isDictionary()) return;
        pf::Dictionary dict = *fresh->asDictionary();
        for (const char* part : {"accesses", "sizes"}) {
            const pf::Dictionary* inner = dict[part].asDictionary();
            if (!inner) continue;
            pf::Dictionary copy = *inner;
            for (const std::string& key : gone) copy.remove(key);
            dict.set(part, pf::Value(std::move(copy)));
        }
        pf::PropertyList::writeFile(pf::Value(std::move(dict)), indexPath, pf::PropertyList::Format::Xml);
    };
    // The rewrite runs synchronously on the given queue, or directly when no queue is given or
    // when the call is already on that queue.
    if (queen && pf::DispatchQueue::current() != queen) queen->sync(rewrite);
    else rewrite();
}
