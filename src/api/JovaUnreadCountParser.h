// Delivers {"counts": data} of the unread-count poll; an empty dictionary without data.
#pragma once

#include "api/JovaResponseParser.h"

class JovaUnreadCountParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
