#include "ui/DiskURLCache.h"

#include "pf/foundation/FileManager.h"
#include "pf/foundation/Sandbox.h"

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
        if (target == diskPath()) return;
        // setDiskPath reads the index again from the new folder and creates it when missing.
        setDiskPath(target);
        pf::FileManager::createDirectory(target, true);
    };
    if (pf::DispatchQueue::current() == queue_.get()) work();
    else queue_->sync(work);
}
