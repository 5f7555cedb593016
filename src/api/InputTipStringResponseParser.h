// Input tips as plain names: {"list": one HanziAndPinYinModel per name, in order}.
#pragma once

#include "api/JovaResponseParser.h"

class InputTipStringResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
