// Delivers the signed-in JVUser built from the reply's data; no result without data.
#pragma once

#include "api/JovaResponseParser.h"

class LoginResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
