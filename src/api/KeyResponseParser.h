// Delivers the device-key reply's data ("initId" and "encryptedKey"); no result without data.
#pragma once

#include "api/JovaResponseParser.h"

class KeyResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
