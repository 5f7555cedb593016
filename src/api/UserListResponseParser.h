// Users keyed by nickname, from "data"/"list"; users without a nickname are left out.
#pragma once

#include "api/JovaResponseParser.h"

class UserListResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
