/*
 * Keeps an order vector and a key map in step under one lock: enqueues add to both, while dequeue
 * and removal take from both. The map holds only the latest item enqueued under a key, so an older
 * duplicate still in the order can be dequeued without disturbing the newer entry.
 */
#include "tools/JVToolQueue.h"

#include <algorithm>

void JVToolQueue::initializeQueue() {
    std::lock_guard guard(lock_);
    items_.clear();
    byKey_.clear();
}

void JVToolQueue::enqueueItem(const pf::Ref<JVToolQueueItem>& item) {
    if (!item) return;
    const std::string key = item->queueId();
    if (key.empty()) return;
    std::lock_guard guard(lock_);
    items_.push_back(item);
    byKey_[key] = item;
}

void JVToolQueue::enqueueItem(const pf::Ref<JVToolQueueItem>& item, int64_t index) {
    if (!item || index < 0) return;
    const std::string key = item->queueId();
    if (key.empty()) return;
    std::lock_guard guard(lock_);
    // An index past the end is clamped: index 7 on a three-item queue inserts at position 3, which
    // is the same as appending.
    items_.insert(items_.begin() + std::min<int64_t>(index, int64_t(items_.size())), item);
    byKey_[key] = item;
}

pf::Ref<JVToolQueueItem> JVToolQueue::dequeueItem() {
    std::lock_guard guard(lock_);
    if (items_.empty()) return nullptr;
    auto item = items_.front();
    items_.erase(items_.begin());
    auto it = byKey_.find(item->queueId());
    // The key is dropped only while it still maps to this very item, so a newer item enqueued
    // under the same key stays findable.
    if (it != byKey_.end() && it->second == item) byKey_.erase(it);
    return item;
}

void JVToolQueue::removeAllItem() {
    std::lock_guard guard(lock_);
    items_.clear();
    byKey_.clear();
}

pf::Ref<JVToolQueueItem> JVToolQueue::findItemWithQueueId(const std::string& queueId) const {
    std::lock_guard guard(lock_);
    auto it = byKey_.find(queueId);
    return it == byKey_.end() ? nullptr : it->second;
}

bool JVToolQueue::removeItemWithQueueId(const std::string& queueId) {
    if (queueId.empty()) return false;
    std::lock_guard guard(lock_);
    auto it = byKey_.find(queueId);
    if (it != byKey_.end()) {
        auto item = it->second;
        byKey_.erase(it);
        // Every occurrence of the item in the order is removed, including repeated enqueues of the
        // same object.
        items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    }
    return true;
}

size_t JVToolQueue::queueCount() const {
    std::lock_guard guard(lock_);
    return items_.size();
}

std::vector<pf::Ref<JVToolQueueItem>> JVToolQueue::array() const {
    std::lock_guard guard(lock_);
    // Answers a copy of the order, so callers can walk it without holding the lock.
    return items_;
}
