// Faults the portal is told to inject, for tests and demos: the next N replies to one API path
// (or to any, with path "*") come back with a given result code, HTTP status, delay, malformed
// JSON, or a connection cut in the middle of the body. A fault naming the path of one of the
// portal's other routes (a tool package, say) only slows that route's body: it goes out in four
// pieces, the fault's delay between them.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "pf/foundation/Value.h"

namespace portal {

struct Fault {
    std::string path = "*";      // API path below the base path, e.g. "/login/login.json"
    int count = 1;               // replies it applies to
    std::optional<int> resCode;  // answer this code instead of running the call
    std::string resReason;       // "" = the portal's text for the code
    pf::Value data;              // "data" of that answer (e.g. {"updateUrl": ...} with 15)
    int httpStatus = 0;          // 0 = the status the reply would have had
    int delayMs = 0;             // wait before answering (cut short when the portal stops)
    bool malformed = false;      // a body that is not JSON
    bool cutConnection = false;  // send half the body, then drop the connection

    // {"path", "count", "resCode", "resReason", "data", "httpStatus", "delayMs", "malformed", "cut"}
    static Fault fromValue(const pf::Value& v);
    pf::Value toValue() const;
    std::string describe() const;
};

class FaultPlan {
public:
    void add(Fault fault);
    void clear();
    // The first fault that applies to the path, counted down by one. Faults for "*" apply to every
    // API path, not to the statistics receiver, which a fault names by its own path ("/receiver").
    std::optional<Fault> take(const std::string& apiPath, bool wildcardApplies = true);
    size_t pending() const;  // replies still to be faulted

private:
    mutable std::mutex mutex_;
    std::deque<Fault> faults_;
};

}  // namespace portal
