// Delivers the URL of an uploaded attachment, data/url.
#pragma once

#include "api/JovaResponseParser.h"

class UploadResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
