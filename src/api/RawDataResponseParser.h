// Delivers any decoded JSON, envelope or not (nothing when it does not decode); always a success.
#pragma once

#include "api/JovaResponseParser.h"

class RawDataResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
