// Base64 of the statistics library (standard alphabet, "=" padding), for the campaign data.
#pragma once

#include <optional>
#include <string>

#include "pf/foundation/Data.h"

class DA_Base64 {
public:
    // None for empty bytes.
    static std::optional<std::string> base64EncodedString(const pf::Data& data) { return base64EncodedString(data, 0); }
    // A width above 3 breaks the text into lines of the width rounded down to a multiple of 4,
    // separated by CR LF.
    static std::optional<std::string> base64EncodedString(const pf::Data& data, size_t wrapWidth);
    // Skips every character outside the alphabet; none for an empty result.
    static std::optional<pf::Data> dataWithBase64EncodedString(const std::string& text);
};
