// One request the statistics receiver got, as tests read it back: what the client sent (method,
// target, headers, body length), the records it carried once deciphered and inflated, and what
// the portal answered. Uploads the portal refused are kept too, with the reason, so a test can
// look at a batch the client will send again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pf/foundation/Value.h"

namespace portal {

struct StatUpload {
    int64_t id = 0;    // in order of arrival
    std::string kind;  // "upload" (a batch body) or "activate" (the campaign activation)
    std::string method;
    std::string target;      // path and query as sent
    pf::Dictionary headers;  // as sent, "Content-Encoding" included
    int64_t bodyLength = 0;
    std::vector<pf::Value> records;  // one per line of the deciphered text; empty when it did not decode
    std::string error;               // why the body or headers were refused, "" when they were good
    int httpStatus = 0;              // what the portal answered
    std::string reply;               // the reply body
    std::string fault;               // the injected fault, "" when none

    // The portal answered the way the client counts as delivered: 200 with {"code":200}.
    bool accepted() const;
    std::string header(const std::string& name) const;  // case-insensitive; "" when absent
    pf::Value toValue() const;
};

}  // namespace portal
