// The push service answers with its own envelope: success is "resCode" 200.
#pragma once

#include "api/JovaResponseParser.h"

class RegisterPushResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
