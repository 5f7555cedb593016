// The live-stream playlist as the player reads it: segments with their sequence numbers and
// absolute addresses, the end mark, the target duration, a master playlist's first variant, and
// texts that are no playlist.
#include <gtest/gtest.h>

#include "pf/media/internal/HlsPlaylist.h"

using pf::media::HlsPlaylist;

TEST(HlsPlaylist, SegmentsEndAndVariants) {
    const pf::Url base("https://portal.example/media/live/live.m3u8");
    // A case a row, its text first; the formatter would give each field of a long row a line of its own.
    // clang-format off
    const struct {
        const char* what;
        const char* text;
        std::vector<std::pair<int64_t, std::string>> segments;
        bool ended;
        double target;
        std::string variant;
    } cases[] = {
        {"an ended list",
         "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n"
         "#EXTINF:2.0,\nsegment00000.ts\n#EXTINF:1.5,\nsegment00001.ts\n#EXT-X-ENDLIST\n",
         {{0, "https://portal.example/media/live/segment00000.ts"},
          {1, "https://portal.example/media/live/segment00001.ts"}},
         true, 2, ""},
        {"a live list from sequence 7, windows line ends",
         "#EXTM3U\r\n#EXT-X-TARGETDURATION:4\r\n#EXT-X-MEDIA-SEQUENCE:7\r\n#EXTINF:4,\r\n/other/a.ts\r\n#EXTINF:4,\r\n"
         "https://cdn.example/b.ts\r\n",
         {{7, "https://portal.example/other/a.ts"}, {8, "https://cdn.example/b.ts"}}, false, 4, ""},
        {"a master list",
         "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=300000\nlow/index.m3u8\n"
         "#EXT-X-STREAM-INF:BANDWIDTH=900000\nhigh/index.m3u8\n",
         {}, false, 0, "https://portal.example/media/live/low/index.m3u8"},
        {"no segments yet", "#EXTM3U\n#EXT-X-TARGETDURATION:6\n", {}, false, 6, ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto list = HlsPlaylist::parse(c.text, base);
        ASSERT_TRUE(list);
        std::vector<std::pair<int64_t, std::string>> got;
        for (const auto& s : list->segments) got.emplace_back(s.sequence, s.url);
        EXPECT_EQ(got, c.segments);
        EXPECT_EQ(list->ended, c.ended);
        EXPECT_EQ(list->targetDuration, c.target);
        EXPECT_EQ(list->variantUrl.value_or(""), c.variant);
    }
}

TEST(HlsPlaylist, OnlyPlaylistsParse) {
    const pf::Url base("https://portal.example/live.m3u8");
    for (const char* text : {"", "segment0.ts\n", "<html>404</html>", "EXTM3U\n"})
        EXPECT_FALSE(HlsPlaylist::parse(text, base)) << text;
    const struct {
        const char* url;
        bool playlist;
    } urls[] = {{"https://a/live/live.m3u8", true},
                {"https://a/LIVE.M3U8?token=1", true},
                {"https://a/clip.mp4", false},
                {"https://a/m3u8/clip.ts", false}};
    for (const auto& u : urls) EXPECT_EQ(HlsPlaylist::isPlaylistUrl(pf::Url(u.url)), u.playlist) << u.url;
}
