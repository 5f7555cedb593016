// Delivers data/list of an SNS binding synchronisation reply, untouched.
#pragma once

#include "api/JovaResponseParser.h"

class SnycUpSNSAccountParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
