/*
 * totalCount comes from "total", separately from how many users the list holds.
 */
#include "model/UserSearchResult.h"

#include "model/JVUser.h"

void UserSearchResult::initWithDictionary(const pf::Dictionary& d) {
    totalCount_ = JVRead::int32(d, "total");
    users_ = JVRead::listOrNone<JVUser>(d, "list");
}
