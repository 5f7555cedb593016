/*
 * Uses the base URL cache's disk-entry callbacks to keep a per-folder index of last access dates
 * and sizes. Callbacks only queue changes under pendingLock_. The first change after a write
 * schedules one writeIndexes on the serial queue. That write drains all pending changes, merges
 * them into each folder's index as read from disk, and writes the index back. reload and
 * waitForIndex run synchronously on the same queue, inline when already on it.
 */
#include "ui/DiskURLCache.h"

#include "pf/foundation/FileManager.h"
#include "pf/foundation/PropertyList.h"
#include "pf/foundation/Sandbox.h"
#include "pf/runtime/Clock.h"

std::string DiskURLCache::defaultCachePath() { return pf::joinPath(pf::Sandbox::cachesPath(), "URLCache"); }

DiskURLCache::DiskURLCache(int64_t memoryCapacity, int64_t diskCapacity, std::string diskPath)
    : pf::UrlCache(memoryCapacity, diskCapacity, std::move(diskPath)),
      queue_(pf::DispatchQueue::serial("DiskURLCache.disk")) {}

void DiskURLCache::setDelegate(DiskURLCacheDelegate* delegate) {
    if (delegate) delegate->didCreateDiskCacheQueue(*this, queue_);
}

void DiskURLCache::reload() {
    auto work = [this] {
        std::optional<std::string> folder;
        if (auto source = dataSource_.lock()) folder = source->pathForCacheStorage(*this);
        std::string target = folder && !folder->empty() ? *folder : defaultCachePath();
        // The same folder means nothing moves.
        if (target == diskPath()) return;
        // setDiskPath reads the index again from the new folder and creates it when missing.
        setDiskPath(target);
        pf::FileManager::createDirectory(target, true);
    };
    // Running inline when already on the queue avoids a sync onto the current serial queue, which
    // would deadlock.
    if (pf::DispatchQueue::current() == queue_.get()) work();
    else queue_->sync(work);
}

void DiskURLCache::diskEntryStored(const std::string& folder, const std::string& name, int64_t size) {
    record(folder, Change{name, size, false});
}

void DiskURLCache::diskEntryUsed(const std::string& folder, const std::string& name) {
    record(folder, Change{name, std::nullopt, false});
}

void DiskURLCache::diskEntryRemoved(const std::string& folder, const std::string& name) {
    record(folder, Change{name, std::nullopt, true});
}

// Called with the cache's lock held: the changes wait for one write on the queue.
void DiskURLCache::record(const std::string& folder, Change change) {
    std::lock_guard lock(pendingLock_);
    // Changes keep their order per folder, so a store followed by a removal leaves the entry gone.
    pending_[folder].push_back(std::move(change));
    // Only one write is scheduled at a time; later changes join the pending batch.
    if (writeScheduled_) return;
    writeScheduled_ = true;
    // The block holds a strong reference, so the cache lives until the write runs.
    auto self = std::static_pointer_cast<DiskURLCache>(shared_from_this());
    queue_->async([self] { self->writeIndexes(); });
}

void DiskURLCache::writeIndexes() {
    std::map<std::string, std::vector<Change>> changes;
    {
        std::lock_guard lock(pendingLock_);
        // Swapping and clearing the flag under the lock lets new changes schedule the next write
        // while this one runs.
        changes.swap(pending_);
        writeScheduled_ = false;
    }
    // One timestamp covers the whole batch, so every entry touched in it gets the same access
    // date.
    const pf::Date now = pf::Clock::current().now();
    for (const auto& [folder, list] : changes) {
        // Folders no longer on disk are skipped and their changes dropped.
        if (!pf::FileManager::isDirectory(folder)) continue;
        std::string path = pf::joinPath(folder, kIndexFileName);
        pf::Dictionary accesses, sizes;
        // A missing or unreadable index starts from empty maps.
        if (auto index = pf::PropertyList::readFile(path)) {
            if (const auto* a = (*index)["accesses"].asDictionary()) accesses = *a;
            if (const auto* s = (*index)["sizes"].asDictionary()) sizes = *s;
        }
        for (const Change& c : list) {
            if (c.removed) {
                accesses.remove(c.name);
                sizes.remove(c.name);
                continue;
            }
            accesses.set(c.name, pf::Value(now));
            // A use only renews the access date; a store also sets the size.
            if (c.size) sizes.set(c.name, pf::Value(*c.size));
        }
        pf::PropertyList::writeFile(pf::Value(pf::Dictionary{{"accesses", pf::Value(std::move(accesses))},
                                                             {"sizes", pf::Value(std::move(sizes))}}),
                                    path, pf::PropertyList::Format::Xml);
    }
}

void DiskURLCache::waitForIndex() {
    if (pf::DispatchQueue::current() == queue_.get()) return;
    // An empty block on the serial queue returns only after everything queued before it has run.
    queue_->sync([] {});
}
