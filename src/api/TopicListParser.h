// Hot topics: the Topic objects of "data"/"list".
#pragma once

#include "api/ListResponseParser.h"

class TopicListParser : public ListResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
