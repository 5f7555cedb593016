// One GStreamer element driven between pads of our own, as the audio file stream drives its
// parsers and demuxers: at the end of the input, the end of stream is awaited only from an
// element with a thread of its own, so a file an in-place parser refuses never holds the caller.
#include <gtest/gtest.h>

#include <string>

#include "pf/media/internal/Gst.h"
#include "support/media/MediaFiles.h"

using pf::media::ElementDriver;
using pftest::MediaFiles;

namespace {
std::string fileBytes(const std::string& path) {
    pf::Data data = MediaFiles::read(path);
    return {reinterpret_cast<const char*>(data.bytes()), data.length()};
}
}  // namespace

TEST(ElementDriver, EndOfStreamIsAwaitedOnlyWhileItCanStillCome) {
    // Far longer than any test may run: a wait that does not end by itself fails the test.
    constexpr double kLongerThanAnyTest = 3600;
    using namespace std::string_literals;
    const struct {
        const char* what;
        const char* factory;
        std::string bytes;
        bool ends;
    } cases[] = {
        {"an AIFF file, read on the demuxer's own thread", "avdemux_aiff", fileBytes(MediaFiles::aiff(0.2)), true},
        {"a WAV file, parsed in place", "wavparse", fileBytes(MediaFiles::wav(0.2)), true},
        {"an M4A file, demuxed in place", "qtdemux", fileBytes(MediaFiles::m4a(0.2)), true},
        {"an M4A head and nothing else", "qtdemux",
         "\0\0\0\x14"
         "ftypM4A \0\0\0\0M4A "s,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto driver = ElementDriver::create(c.factory, nullptr, ElementDriver::SegmentFormat::Bytes);
        ASSERT_TRUE(driver);
        for (size_t at = 0; at < c.bytes.size(); at += 2048) {
            const size_t n = std::min<size_t>(2048, c.bytes.size() - at);
            driver->pushBytes(reinterpret_cast<const uint8_t*>(c.bytes.data()) + at, n, int64_t(at));
        }
        driver->pushEndOfStream();
        EXPECT_EQ(driver->waitForEndOfStream(kLongerThanAnyTest), c.ends);
    }
}
