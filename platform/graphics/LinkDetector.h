// Finds links in plain text as the phone's data detector did: web addresses with or without a
// scheme ("http://…", "www.…", "example.com/…"), e-mail addresses and mailto:, and tel: numbers,
// each with its UTF-16 range and the normalised absolute URL ("www.a.cn" -> "http://www.a.cn").
#pragma once

#include <string>
#include <vector>

#include "pf/foundation/Range.h"

namespace pf {

struct DetectedLink {
    enum class Kind { Web, Email, Phone };

    Range range;      // UTF-16
    std::string url;  // absolute: "http://…", "mailto:…", "tel:…"
    Kind kind = Kind::Web;

    bool operator==(const DetectedLink&) const = default;
};

class LinkDetector {
public:
    static std::vector<DetectedLink> detect(const std::string& text);
};

}  // namespace pf
