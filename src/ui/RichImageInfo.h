// The attachment record of one recognised markup token: what the rich label places over the
// token's "&" placeholder (a button for pictures, videos, audio clips and links, an icon, or an
// emoticon image), and where that placeholder is. URL fields of the other kinds stay empty.
#pragma once

#include <cstdint>
#include <string>

#include "pf/foundation/Value.h"

struct RichImageInfo {
    int32_t width = 16;    // points: 42 media, 62 link, 16 icon and emoticon
    int32_t height = 16;   // points: 18 media and link, 16 icon and emoticon
    std::string fileName;  // image resource of the attachment
    std::string audioUrl;
    std::string videoUrl;
    std::string iconUrl;
    std::string picUrl;
    std::string link;
    int64_t location = 0;  // UTF-16 index of the "&" in the parsed text

    // The dictionary form, every key present.
    pf::Dictionary toDictionary() const;
    // The run-delegate form carried by the placeholder: no "fileName", no "location".
    pf::Dictionary runDelegateDictionary() const;
    bool operator==(const RichImageInfo&) const = default;
};
