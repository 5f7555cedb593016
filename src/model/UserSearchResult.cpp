#include "model/UserSearchResult.h"

#include "model/JVUser.h"

PF_REGISTER_CLASS(UserSearchResult, pf::Object);

void UserSearchResult::initWithDictionary(const pf::Dictionary& d) {
    totalCount_ = JVRead::int32(d, "total");
    users_ = JVRead::listOrNone<JVUser>(d, "list");
}
