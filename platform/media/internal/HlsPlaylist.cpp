/*
 * Reads playlist text line by line: the first line must be "#EXTM3U", tag lines set values for the
 * address lines after them, and every other line is an address resolved against the playlist's
 * own. A duration from "#EXTINF" applies to the next address only; a "#EXT-X-STREAM-INF" tag makes
 * the next address a variant rather than a segment. Segments are numbered from the media sequence
 * onward.
 */
#include "pf/media/internal/HlsPlaylist.h"

#include <cstdlib>

#include "pf/foundation/Text.h"

namespace pf::media {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// strtod needs a terminated string, hence the copy; text that is not a number gives 0.
double number(std::string_view s) { return std::strtod(std::string(s).c_str(), nullptr); }

}  // namespace

std::optional<HlsPlaylist> HlsPlaylist::parse(std::string_view text, const Url& base) {
    HlsPlaylist list;
    bool first = true, variantNext = false;
    double nextDuration = 0;
    int64_t sequence = 0;
    size_t at = 0;
    // The test includes the end, so a last line without a newline is still read.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trimmed(text.substr(at, end - at));
        at = end + 1;
        if (first) {
            // A three-byte prefix on the first line is dropped before the check.
            if (startsWith(line, "\xEF\xBB\xBF")) line.remove_prefix(3);
            if (line != "#EXTM3U") return std::nullopt;
            first = false;
            continue;
        }
        if (line.empty()) continue;
        if (line[0] == '#') {
            // Each offset is the length of its tag with the colon: 22 for both
            // "#EXT-X-TARGETDURATION:" and "#EXT-X-MEDIA-SEQUENCE:".
            if (startsWith(line, "#EXT-X-TARGETDURATION:")) list.targetDuration = number(line.substr(22));
            else if (startsWith(line, "#EXT-X-MEDIA-SEQUENCE:")) sequence = int64_t(number(line.substr(22)));
            else if (startsWith(line, "#EXTINF:")) nextDuration = number(line.substr(8));
            else if (line == "#EXT-X-ENDLIST") list.ended = true;
            else if (startsWith(line, "#EXT-X-STREAM-INF:")) variantNext = true;
            // Every other tag is ignored.
            continue;
        }
        const std::string url = base.resolve(line).absoluteString();
        if (variantNext) {
            // Only the first variant is kept; the addresses after later stream tags are consumed
            // and skipped.
            if (!list.variantUrl) list.variantUrl = url;
            variantNext = false;
            continue;
        }
        // With "#EXT-X-MEDIA-SEQUENCE:7" and two addresses, the segments get 7 and 8; the duration
        // is reset so an address without "#EXTINF" gets 0.
        list.segments.push_back({sequence++, nextDuration, url});
        nextDuration = 0;
    }
    if (first) return std::nullopt;
    return list;
}

// The path is lowercased first, so ".M3U8" matches too.
bool HlsPlaylist::isPlaylistUrl(const Url& url) { return text::hasSuffix(text::toLower(url.path()), ".m3u8"); }

}  // namespace pf::media
