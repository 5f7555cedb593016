// Whom an @-name means: a Source, otherwise a JVUser.
#pragma once

#include "api/JovaResponseParser.h"

class MentionResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
