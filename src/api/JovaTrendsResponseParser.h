// Friends' trends: {"trendIds", "trends"}, or {"trends"} without ids; neither is a failure.
#pragma once

#include "api/JovaResponseParser.h"

class JovaTrendsResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
