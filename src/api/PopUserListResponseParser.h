// A list of users (JVUser) from "data"/"list".
#pragma once

#include "api/JovaResponseParser.h"

class PopUserListResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
