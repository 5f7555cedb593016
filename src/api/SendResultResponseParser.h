// The answer to a post: {"discuss", "comment", "info"}, each only when present.
#pragma once

#include "api/JovaResponseParser.h"

class SendResultResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
