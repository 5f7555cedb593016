// The news feed's ids reply: {"infoIds", "infoSummaries", "rawData", "infoBanners"}, ending at the first absent entry.
#pragma once

#include <optional>

#include "api/JovaResponseParser.h"

class InfoIdsResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
    // The "infoSummaries" of a successful parse; nothing otherwise.
    static std::optional<pf::Array> infoSummariesWithData(const pf::Data& data);
};
