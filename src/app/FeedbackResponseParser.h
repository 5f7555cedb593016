// The feedback service's answer to a posted item: the GB 18030 text "true", exactly, is success.
#pragma once

#include "api/JovaResponseParser.h"

class FeedbackResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
