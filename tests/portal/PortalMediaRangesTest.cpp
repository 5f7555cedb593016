// The portal's media files in ranges, as RFC 9110 gives them (the player seeks with "Range"):
// the answer of every kind of Range field, If-Range against the file's validators, the live
// stream's playlist and segments, and a Date on every reply.
#include <gtest/gtest.h>

#include <strings.h>

#include "PortalTestClient.h"
#include "portal/ByteRanges.h"
#include "support/portal/RunningPortal.h"

using portal::ByteRanges;

// This calls ByteRanges::answer directly with the Range value, the If-Range value, the size, the
// ETag and the modification time, and checks the status, offset, length and Content-Range it
// returns.
TEST(PortalByteRanges, AnswersByRfc9110) {
    const uint64_t size = 1000;
    const std::string etag = "\"1000-77\"", modified = "Thu, 01 Jan 1970 00:01:17 GMT";
    // Examples from the rows: "bytes=-10" on 1000 bytes gives offset 1000-10=990, length 10,
    // "990-999". A suffix longer than the file gives the whole file as 206. A start at or past
    // 1000, or "-0", gives 416. Bad syntax or an unknown unit falls back to 200. Two satisfiable
    // ranges give the whole file, while one satisfiable range of two is served alone.
    const struct {
        const char* range;
        const char* ifRange;
        int status;
        uint64_t offset, length;
        const char* contentRange;
    } cases[] = {
        {"", "", 200, 0, 1000, ""},
        {"bytes=0-15", "", 206, 0, 16, "bytes 0-15/1000"},
        {"bytes=990-", "", 206, 990, 10, "bytes 990-999/1000"},
        {"bytes=990-5000", "", 206, 990, 10, "bytes 990-999/1000"},  // clipped to the last byte
        {"bytes=-10", "", 206, 990, 10, "bytes 990-999/1000"},
        {"bytes=-5000", "", 206, 0, 1000, "bytes 0-999/1000"},
        {"Bytes=5-5", "", 206, 5, 1, "bytes 5-5/1000"},
        {"bytes=1000-", "", 416, 0, 0, "bytes */1000"},  // past the end
        {"bytes=1000-1010", "", 416, 0, 0, "bytes */1000"},
        {"bytes=-0", "", 416, 0, 0, "bytes */1000"},
        {"items=0-5", "", 200, 0, 1000, ""},  // an unknown unit
        {"bytes=5-1", "", 200, 0, 1000, ""},  // invalid: ignored
        {"bytes=a-b", "", 200, 0, 1000, ""},
        {"bytes=0-1,5-9", "", 200, 0, 1000, ""},               // several: the whole file
        {"bytes=0-1,2000-", "", 206, 0, 2, "bytes 0-1/1000"},  // one satisfiable of two
        {"bytes=0-15", "\"1000-77\"", 206, 0, 16, "bytes 0-15/1000"},
        {"bytes=0-15", "Thu, 01 Jan 1970 00:01:17 GMT", 206, 0, 16, "bytes 0-15/1000"},
        {"bytes=0-15", "\"999-1\"", 200, 0, 1000, ""},  // another version: the whole file
        {"bytes=0-15", "Fri, 02 Jan 1970 00:00:00 GMT", 200, 0, 1000, ""},
    };
    for (const auto& c : cases) {
        // If-Range is honoured only when it equals the ETag or the modification time exactly. Any
        // other value serves the whole file with 200.
        auto a = ByteRanges::answer(c.range, c.ifRange, size, etag, modified);
        EXPECT_EQ(a.status, c.status) << c.range << " / " << c.ifRange;
        EXPECT_EQ(a.offset, c.offset) << c.range;
        EXPECT_EQ(a.length, c.length) << c.range;
        EXPECT_EQ(a.contentRange, c.contentRange) << c.range;
    }
    // An empty file has no byte to give.
    EXPECT_EQ(ByteRanges::answer("bytes=0-", "", 0, etag, modified).status, 416);
    // Seconds since the epoch are formatted in the fixed GMT form that HTTP date headers use.
    EXPECT_EQ(ByteRanges::httpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
}

namespace {

// This looks up a header name case-insensitively with strcasecmp and returns the first match. It
// returns an empty string when the header is absent, so checks on empty() also cover a missing
// header.
std::string header(const pftest::PortalReply& reply, const std::string& name) {
    for (const auto& [n, v] : reply.headers)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
    return {};
}

}  // namespace

TEST(PortalMediaRanges, ServedAsAsked) {
    pftest::RunningPortal portal;
    pftest::PortalTestClient client{portal.get()};
    // The whole file is fetched first. Its size and ETag feed the cases below.
    auto whole = client.getRaw("/static/media/song.mp3");
    ASSERT_EQ(whole.status, 200);
    const size_t size = whole.body.size();
    ASSERT_GT(size, 100u);
    EXPECT_EQ(header(whole, "Accept-Ranges"), "bytes");
    const std::string etag = header(whole, "ETag");
    EXPECT_FALSE(etag.empty());
    const struct {
        std::string range, ifRange;
        int status;
        size_t bodySize;
        std::string contentRange;
    } cases[] = {
        {"bytes=0-15", "", 206, 16, "bytes 0-15/" + std::to_string(size)},
        {"bytes=" + std::to_string(size - 10) + "-" + std::to_string(size + 1000), "", 206, 10,
         "bytes " + std::to_string(size - 10) + "-" + std::to_string(size - 1) + "/" + std::to_string(size)},
        {"bytes=" + std::to_string(size) + "-" + std::to_string(size + 1000), "", 416, 0,
         "bytes */" + std::to_string(size)},
        {"pages=0-15", "", 200, size, ""},
        {"bytes=0-15", "\"another\"", 200, size, ""},
        {"bytes=0-15", etag, 206, 16, "bytes 0-15/" + std::to_string(size)},
    };
    for (const auto& c : cases) {
        pftest::PortalTestClient::Headers headers{{"Range", c.range}};
        // Range is always sent, while If-Range is added only for the rows that set it.
        if (!c.ifRange.empty()) headers.emplace_back("If-Range", c.ifRange);
        auto reply = client.getRaw("/static/media/song.mp3", headers);
        EXPECT_EQ(reply.status, c.status) << c.range;
        EXPECT_EQ(reply.body.size(), c.bodySize) << c.range;
        EXPECT_EQ(header(reply, "Content-Range"), c.contentRange) << c.range;
        EXPECT_FALSE(header(reply, "Date").empty()) << c.range;
        if (c.status == 206) {
            // A 206 body must be the matching slice of the whole file. The rows for "bytes=0-15"
            // start at 0, and the clipped row starts at size - 10.
            EXPECT_EQ(reply.body, whole.body.substr(c.range == "bytes=0-15" ? 0 : size - 10, c.bodySize));
        }
    }
    // Every reply has its date: an API answer, a picture, a missing file.
    for (const char* path : {"/static/media/nothing.mp3", "/static/media/../seed.json", "/static/avatars/a1.png"})
        EXPECT_FALSE(header(client.getRaw(path), "Date").empty()) << path;
    // A JSON API reply must carry a Date header too, not just static files.
    EXPECT_FALSE(header(client.api("/app/getAppInfo.json"), "Date").empty());
}

TEST(PortalMediaRanges, TheLiveStreamIsServed) {
    pftest::RunningPortal portal;
    pftest::PortalTestClient client{portal.get()};
    auto playlist = client.getRaw("/static/media/live/live.m3u8");
    ASSERT_EQ(playlist.status, 200);
    EXPECT_EQ(header(playlist, "Content-Type"), "application/vnd.apple.mpegurl");
    // The playlist must start with #EXTM3U and contain #EXT-X-ENDLIST, meaning a finished list
    // rather than a sliding window.
    ASSERT_EQ(playlist.body.rfind("#EXTM3U", 0), 0u);
    EXPECT_NE(playlist.body.find("#EXT-X-ENDLIST"), std::string::npos);
    const size_t at = playlist.body.find("segment");
    ASSERT_NE(at, std::string::npos);
    // The first segment name runs from the first "segment" to the end of its line, which assumes
    // names start with that word and lines end in '\n'.
    const std::string first = playlist.body.substr(at, playlist.body.find('\n', at) - at);
    auto segment = client.getRaw("/static/media/live/" + first);
    EXPECT_EQ(segment.status, 200);
    EXPECT_EQ(header(segment, "Content-Type"), "video/mp2t");
    ASSERT_GT(segment.body.size(), 188u);
    // A transport stream packet is 188 bytes and begins with the sync byte 0x47.
    EXPECT_EQ(segment.body[0], 0x47) << "an MPEG-TS packet";
    // A path climbing out of the live folder must not be served.
    EXPECT_NE(client.getRaw("/static/media/live/../../seed.json").status, 200);
}
