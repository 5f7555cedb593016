// The answer to joining a vote: {"res": the Vote, "comment": the Comment when it builds}.
#pragma once

#include "api/JovaResponseParser.h"

class JoinResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
