/*
 * Keeps a bounded, mutex-guarded list of request records. append numbers each record and drops the
 * oldest past the limit, and records() hands out a copy, so readers do not hold the lock while
 * they use it.
 */
#include "portal/RequestLog.h"

#include <strings.h>

namespace portal {

// Case-insensitive lookup of the first matching header's string value, or "" when no header
// matches.
std::string RequestRecord::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value.stringValue();
    return {};
}

pf::Value RequestRecord::toValue() const {
    pf::Value v;
    v.set("sequence", int64_t(sequence));
    v.set("method", method);
    v.set("path", path);
    v.set("apiPath", apiPath);
    v.set("params", params);
    v.set("headers", headers);
    v.set("httpStatus", httpStatus);
    v.set("resCode", resCode);
    v.set("fault", fault);
    v.set("userId", userId);
    return v;
}

void RequestLog::append(RequestRecord record) {
    std::lock_guard lock(mutex_);
    // Sequence numbers come from next_, which clear() does not reset, so they keep rising. Past
    // the limit, the oldest records are removed in one erase.
    record.sequence = next_++;
    records_.push_back(std::move(record));
    if (records_.size() > limit_)
        records_.erase(records_.begin(), records_.begin() + ptrdiff_t(records_.size() - limit_));
}

void RequestLog::setLimit(size_t records) {
    std::lock_guard lock(mutex_);
    // A limit of 0 becomes 1. A smaller limit takes effect only at the next append.
    limit_ = records > 0 ? records : 1;
}

std::vector<RequestRecord> RequestLog::records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

void RequestLog::clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

}  // namespace portal
