// The users found by a search, with the total the server counts; no list when nothing was built.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class JVUser;

class UserSearchResult : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<UserSearchResult> resultWithDictionary(const pf::Value& d) { return build<UserSearchResult>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(int32_t, totalCount, setTotalCount)
    JV_PROPERTY(JVList<JVUser>, users, setUsers)
};
