// One topic's discussions: {"Infos": summaries, "Topic": the topic when the reply has one}.
#pragma once

#include "api/JovaResponseParser.h"

class TopicInfoListResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
