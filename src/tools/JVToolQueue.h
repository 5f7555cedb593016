// An ordered queue of download items with lookup by key (the item's queueId). Every operation,
// lookups included, holds the queue's own lock, so the main thread and the download thread may
// share it. Enqueueing under a key already present replaces the lookup entry and appends the
// item to the order again.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "pf/foundation/Object.h"
#include "tools/JVToolQueueItem.h"

class JVToolQueue : public pf::Object {
public:
    void initializeQueue();
    // Appends; an item without a key is not queued.
    void enqueueItem(const pf::Ref<JVToolQueueItem>& item);
    // Inserts at an index (clamped to the end); a negative index does nothing.
    void enqueueItem(const pf::Ref<JVToolQueueItem>& item, int64_t index);
    // Removes and answers the first item; nothing when empty.
    pf::Ref<JVToolQueueItem> dequeueItem();
    void removeAllItem();
    pf::Ref<JVToolQueueItem> findItemWithQueueId(const std::string& queueId) const;
    // Removes the item of a key; answers whether a key was given.
    bool removeItemWithQueueId(const std::string& queueId);
    size_t queueCount() const;
    std::vector<pf::Ref<JVToolQueueItem>> array() const;

private:
    mutable std::mutex lock_;
    std::vector<pf::Ref<JVToolQueueItem>> items_;
    std::unordered_map<std::string, pf::Ref<JVToolQueueItem>> byKey_;
};
