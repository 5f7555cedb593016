// The assistant home: {"banners", "news", "tools"}, each empty when the reply has none.
#pragma once

#include "api/JovaResponseParser.h"

class K6HomeInfoResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
