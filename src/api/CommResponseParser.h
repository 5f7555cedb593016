// Delivers the whole decoded envelope of a successful reply.
#pragma once

#include "api/JovaResponseParser.h"

class CommResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
