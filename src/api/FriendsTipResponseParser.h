// The friends of the @-name tips, grouped by the section letter of their nicknames.
#pragma once

#include "api/UserListResponseParser.h"

class FriendsTipResponseParser : public UserListResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
