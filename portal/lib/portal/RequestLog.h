// Every API request the portal answered, in order, for tests to read: what the client sent
// (method, path, parameters, headers) and what the portal answered (status, result code, fault).
// It lives in memory only; the portal never writes it to its console or a file. It keeps the
// newest records up to its limit, and credential headers and secret parameters (a verification
// code) only as present ("(withheld)").
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "pf/foundation/Value.h"

namespace portal {

struct RequestRecord {
    uint64_t sequence = 0;
    std::string method;
    std::string path;       // as requested, base path included
    std::string apiPath;    // below the base path
    pf::Dictionary params;  // query and form parameters
    pf::Dictionary headers;
    int httpStatus = 0;
    int resCode = -1;    // -1 when the reply carried no envelope (malformed, cut)
    std::string fault;   // the injected fault, "" when none
    std::string userId;  // the signed-in user the request ran as, if any

    std::string header(const std::string& name) const;  // case-insensitive; "" when absent
    pf::Value toValue() const;
};

class RequestLog {
public:
    void append(RequestRecord record);
    std::vector<RequestRecord> records() const;
    void clear();
    void setLimit(size_t records);

private:
    mutable std::mutex mutex_;
    std::vector<RequestRecord> records_;
    uint64_t next_ = 1;
    size_t limit_ = 2000;
};

}  // namespace portal
