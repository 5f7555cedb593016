// Inside pf_media: an HTTP live stream's playlist (RFC 8216), as far as the player needs it: the
// media segments in order with their sequence numbers, the target duration, whether the list has
// ended, and for a master playlist the first variant's address. Addresses come out absolute,
// resolved against the playlist's own address.
//
//   auto list = HlsPlaylist::parse(text, Url("https://host/live/live.m3u8"));
//   for (const auto& s : list->segments) fetch(s.url);   // then poll again unless list->ended
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pf/foundation/Url.h"

namespace pf::media {

struct HlsPlaylist {
    struct Segment {
        int64_t sequence = 0;
        double duration = 0;
        std::string url;
    };
    std::vector<Segment> segments;
    double targetDuration = 0;
    bool ended = false;  // "#EXT-X-ENDLIST": no segment will be added
    // A master playlist names the variant playlists instead of segments.
    std::optional<std::string> variantUrl;

    // Nothing for a text that is not a playlist ("#EXTM3U" first).
    static std::optional<HlsPlaylist> parse(std::string_view text, const Url& base);
    // Whether an address names a playlist (its path ends in ".m3u8", any case).
    static bool isPlaylistUrl(const Url& url);
};

}  // namespace pf::media
