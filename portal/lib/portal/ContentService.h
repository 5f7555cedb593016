// The community content of the portal: infos of every type, their comments, praises, votes and
// live reminders, hot topics, @-mentions, follows and source subscriptions. Kept in the portal's
// SQLite store beside the accounts; a fresh store is filled from the seed files "content.json"
// and "detail.json". The calls that read and change it are the content calls of the endpoint
// files (ContentWire.h: InfoEndpoints, UserListEndpoints, MentionListEndpoints, PostEndpoints,
// InputTipEndpoints, PeopleEndpoints); every state-changing call changes the store, so a list
// asked again shows it.
//
//     ContentService content(store);
//     content.open(seedFolder, &why);
#pragma once

#include <string>

#include "portal/PortalStore.h"

namespace portal {

class ContentService {
public:
    explicit ContentService(PortalStore& store) : store_(store) {}

    // Creates the tables and, once per data folder, fills them from the seed files.
    bool open(const std::string& seedFolder, std::string* error);
    // The tables' schema, for a seeder that runs before `open` and adds to them.
    static const char* schema();

private:
    PortalStore& store_;
};

}  // namespace portal
