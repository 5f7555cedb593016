// Delivers data/mobileCode of a verification-code reply (or nothing).
#pragma once

#include "api/JovaResponseParser.h"

class VerifyCodeResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
