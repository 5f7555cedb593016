// The community content of the portal: infos of every type, their comments, praises, votes and
// live reminders, hot topics, @-mentions, follows and source subscriptions, with the list calls
// that page them. Kept in the portal's SQLite store beside the accounts; a fresh store is filled
// from the seed file "content.json". Every state-changing call changes the store, so a list asked
// again shows it.
//
//     ContentService content(store);
//     content.open(seedFolder, &why);
//     if (content.handles("/info/praiseInfo.json")) answer = content.call(path, request);
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "pf/foundation/Value.h"
#include "portal/PortalStore.h"

namespace portal {

class ContentService {
public:
    struct Request {
        std::function<std::string(const char*)> param;   // "" when absent
        std::string userId;                               // the signed-in user
        bool guest = false;
        std::string origin;                               // for absolute picture addresses
        int64_t nowMs = 0;                                // the portal's clock
    };
    struct Answer {
        int code = 0;
        pf::Value data;
    };

    explicit ContentService(PortalStore& store) : store_(store) {}

    bool open(const std::string& seedFolder, std::string* error);
    bool handles(const std::string& apiPath) const;
    Answer call(const std::string& apiPath, const Request& request);

private:
    PortalStore& store_;
};

}  // namespace portal
