// One queued package download: the tool id, the package URL, the file the transfer writes and
// the key its current queue holds it under (the tool id while it waits after a request, the URL
// once it moved to the downloading queue). Fields are read and set from the main thread, the
// download thread and the unpack job, so each access holds the item's lock.
#pragma once

#include <mutex>
#include <string>

#include "pf/foundation/Object.h"

class JVToolQueueItem : public pf::Object {
public:
    std::string uniqueId() const { return get(uniqueId_); }
    void setUniqueId(std::string v) { set(uniqueId_, std::move(v)); }
    std::string urlString() const { return get(urlString_); }
    void setUrlString(std::string v) { set(urlString_, std::move(v)); }
    std::string downloadFilePath() const { return get(downloadFilePath_); }
    void setDownloadFilePath(std::string v) { set(downloadFilePath_, std::move(v)); }
    std::string queueId() const { return get(queueId_); }
    void setQueueId(std::string v) { set(queueId_, std::move(v)); }

private:
    std::string get(const std::string& field) const {
        std::lock_guard guard(lock_);
        return field;
    }
    void set(std::string& field, std::string value) {
        std::lock_guard guard(lock_);
        field = std::move(value);
    }

    mutable std::mutex lock_;
    std::string uniqueId_;
    std::string urlString_;
    std::string downloadFilePath_;
    std::string queueId_;
};
