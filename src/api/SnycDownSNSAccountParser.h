// Delivers data/list of an SNS binding synchronisation reply, untouched.
#pragma once

#include "api/JovaResponseParser.h"

class SnycDownSNSAccountParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
