// Subjects and sources found by a search: {"subjects", "sources"}; no result without a payload.
#pragma once

#include "api/JovaResponseParser.h"

class SearchSAndCResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
