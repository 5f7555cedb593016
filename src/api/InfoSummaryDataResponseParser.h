// Delivers the reply bytes of one info's summary, kept by the detail screen and the drafts to rebuild it.
#pragma once

#include "api/JovaResponseParser.h"

class InfoSummaryDataResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
    // The one summary of stored reply bytes; null unless the list holds exactly one element.
    static pf::Ref<pf::Object> infoSummaryWithData(const pf::Data& data);
};
