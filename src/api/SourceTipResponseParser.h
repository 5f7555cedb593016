// The sources of the @-name tips, keyed by name and grouped by section letter.
#pragma once

#include "api/JovaResponseParser.h"

class SourceTipResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
