/*
 * Converts faults to and from pf::Value records and keeps the queue of planned faults behind one
 * mutex. add queues a fault, take hands out the first fault matching a path and counts it down,
 * dropping it once it reaches zero, and pending sums the replies still owed. describe gives a
 * short text of what a fault changes.
 */
#include "portal/FaultPlan.h"

namespace portal {

Fault Fault::fromValue(const pf::Value& v) {
    Fault f;
    // Path and count are read only when present, so a record without them keeps the defaults "*"
    // and 1; resCode stays empty when the key is absent or null.
    if (v.has("path")) f.path = v["path"].stringValue();
    if (v.has("count")) f.count = v["count"].intValue();
    if (v.has("resCode") && !v["resCode"].isNull()) f.resCode = v["resCode"].intValue();
    f.resReason = v["resReason"].stringValue();
    f.data = v["data"];
    f.httpStatus = v["httpStatus"].intValue();
    f.delayMs = v["delayMs"].intValue();
    f.malformed = v["malformed"].boolValue();
    f.cutConnection = v["cut"].boolValue();
    return f;
}

pf::Value Fault::toValue() const {
    pf::Value v;
    v.set("path", path);
    v.set("count", count);
    if (resCode) v.set("resCode", *resCode);
    if (!resReason.empty()) v.set("resReason", resReason);
    if (!data.isNull()) v.set("data", data);
    if (httpStatus) v.set("httpStatus", httpStatus);
    if (delayMs) v.set("delayMs", delayMs);
    if (malformed) v.set("malformed", true);
    if (cutConnection) v.set("cut", true);
    return v;
}

std::string Fault::describe() const {
    std::string d;
    auto add = [&](const std::string& part) { d += (d.empty() ? "" : ",") + part; };
    // A fault with resCode 5 and delayMs 200 gives "resCode=5,delay=200ms"; a fault that changes
    // nothing gives "none".
    if (resCode) add("resCode=" + std::to_string(*resCode));
    if (httpStatus) add("status=" + std::to_string(httpStatus));
    if (delayMs) add("delay=" + std::to_string(delayMs) + "ms");
    if (malformed) add("malformed");
    if (cutConnection) add("cut");
    return d.empty() ? "none" : d;
}

void FaultPlan::add(Fault fault) {
    // Faults with a zero or negative count are not queued, so every queued fault is owed at least
    // one reply.
    if (fault.count <= 0) return;
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

void FaultPlan::clear() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

size_t FaultPlan::pending() const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& f : faults_) n += size_t(f.count);
    return n;
}

std::optional<Fault> FaultPlan::take(const std::string& apiPath, bool wildcardApplies) {
    std::lock_guard lock(mutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        // Faults are tried in the order they were added, whether they name the path or "*"; a "*"
        // fault matches only when wildcardApplies is set.
        if (it->path != apiPath && !(wildcardApplies && it->path == "*")) continue;
        // The copy is taken before the countdown, so the caller sees the count the fault had
        // before this reply.
        Fault f = *it;
        if (--it->count <= 0) faults_.erase(it);
        return f;
    }
    return std::nullopt;
}

}  // namespace portal
