// Where the audio data of a WAV or AIFF head lies, found by walking its chunks: declared sizes
// that wrap a 32-bit step or run past the bytes seen, long chunks, odd sizes with their pad byte,
// and a data chunk whose header is the last thing read.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pf/media/internal/ChunkScanner.h"

using pf::media::ChunkScanner;

namespace {

// le32 puts the low byte first and be32 the high byte first: 0x01020304 gives the bytes 04 03 02
// 01 and 01 02 03 04.
std::string le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// One chunk as it stands in the file: its id, the size it declares and the bytes that follow.
std::string wavChunk(const char* id, uint32_t size, const std::string& body = {}) {
    // The body may be shorter than the declared size, which lets a case declare a chunk running
    // past the bytes given.
    return std::string(id, 4) + le32(size) + body;
}
std::string aiffChunk(const char* id, uint32_t size, const std::string& body = {}) {
    return std::string(id, 4) + be32(size) + body;
}
// The container size counts the 4-byte form type and the chunks; the 12 bytes of this head begin
// every expected offset below.
std::string wavHead(const std::string& chunks) { return "RIFF" + le32(uint32_t(4 + chunks.size())) + "WAVE" + chunks; }
std::string aiffHead(const std::string& chunks) { return "FORM" + be32(uint32_t(4 + chunks.size())) + "AIFF" + chunks; }

// kFmt takes 8 + 16 = 24 bytes, the 24 in the WAV offsets.
const std::string kFmt = wavChunk("fmt ", 16, std::string(16, '\x01'));
// One channel of 16 bits at 8000 Hz; the rate an 80-bit float.
std::string comm(uint16_t channels, const char* rate = "\x40\x0b\xfa\0\0\0\0\0\0\0") {
    // The body is 2 channel bytes, a frame count of 400 in 4 bytes, the bytes 0 and 16, and the 10
    // rate bytes: 18 bytes, 26 with the header, the 26 in the AIFF offsets.
    return aiffChunk(
        "COMM", 18,
        std::string{char(channels >> 8), char(channels)} + be32(400) + std::string{0, 16} + std::string(rate, 10));
}
const std::string kComm = comm(1);

// Defaulted equality lets one EXPECT_EQ compare offset, count and damage together.
struct Found {
    std::optional<int64_t> offset;
    std::optional<uint64_t> count;
    bool damaged = false;
    bool operator==(const Found&) const = default;
};

// All bytes are fed before the answer is read; with 10 bytes and pieces of 7, the feeds are 7
// bytes and then 3.
Found scan(bool wav, const std::string& bytes, size_t piece) {
    ChunkScanner scanner(wav);
    for (size_t at = 0; at < bytes.size(); at += piece)
        scanner.feed(reinterpret_cast<const uint8_t*>(bytes.data()) + at, std::min(piece, bytes.size() - at));
    return {scanner.dataOffset(), scanner.byteCount(), scanner.damaged()};
}

}  // namespace

// Summed in 32 bits, 0xFFFFFFF7 plus its pad byte plus the 8-byte header is 2^32, which wraps to 0
// and would leave the walk on the same chunk; 0xFFFFFFFF + 1 + 8 wraps to 8, one header on. With
// the form type and the header, 0xFFFFFFF2 comes to 0xFFFFFFFE, and 0xFFFFFFF4 comes to 2^32, one
// past what a 32-bit size holds.
TEST(ChunkScanner, DeclaredSizesNeverStallOrMisleadTheWalk) {
    // This body puts the data header past 64 KiB: 12 + 24 + 8 + 65536 gives 65580, and the audio
    // starts 8 bytes further at 65588.
    const std::string window(1 << 16, '\0');
    // AIFF offsets add the 8-byte SSND header and its 8 bytes of offset and block size to the SSND
    // field's own offset: NAME of size 5 pads to 6, so 12 + 14 + 16 + 4 = 46, with 108 - 8 - 4 =
    // 96 bytes counted. A size of 4008 at offset 0 counts 4000.
    const struct {
        const char* what;
        bool wav;
        std::string bytes;
        std::optional<int64_t> offset;
        std::optional<uint64_t> count;
        bool damaged;
    } cases[] = {
        {"an odd size whose 32-bit step wraps to zero", true,
         wavHead(wavChunk("JUNK", 0xFFFFFFF7) + wavChunk("data", 4, "abcd")), std::nullopt, std::nullopt, true},
        {"an even size whose 32-bit step wraps to zero", true,
         wavHead(wavChunk("JUNK", 0xFFFFFFF8) + wavChunk("data", 4, "abcd")), std::nullopt, std::nullopt, true},
        {"a size whose 32-bit step wraps to one header", true,
         wavHead(wavChunk("JUNK", 0xFFFFFFFF) + wavChunk("data", 4, "abcd")), std::nullopt, std::nullopt, true},
        {"an AIFF size whose 32-bit step wraps to zero", false,
         aiffHead(aiffChunk("COMM", 0xFFFFFFF8) + aiffChunk("SSND", 12, std::string(12, '\0'))), std::nullopt,
         std::nullopt, true},
        {"a chunk a byte past the largest container", true, wavHead(wavChunk("JUNK", 0xFFFFFFF4)), std::nullopt,
         std::nullopt, true},
        {"a chunk that fills the largest container", true, wavHead(wavChunk("JUNK", 0xFFFFFFF2)), std::nullopt,
         std::nullopt, false},
        {"an AIFF format of 65 channels", false, aiffHead(comm(65) + aiffChunk("SSND", 8, std::string(8, '\0'))),
         std::nullopt, std::nullopt, true},
        {"an AIFF format of no channel", false, aiffHead(comm(0) + aiffChunk("SSND", 8, std::string(8, '\0'))),
         std::nullopt, std::nullopt, true},
        {"an AIFF rate past 2^31", false,
         aiffHead(comm(2, "\x6c\x98\x59\x59\x59\x59\x18\x2a\0\0") + aiffChunk("SSND", 8, std::string(8, '\0'))),
         std::nullopt, std::nullopt, true},
        {"an AIFF format of 64 channels", false, aiffHead(comm(64) + aiffChunk("SSND", 8, std::string(8, '\0'))),
         12 + 26 + 16, 0, false},
        {"a chunk running past the bytes there are", true, wavHead(kFmt + wavChunk("LIST", 100, "abc")), std::nullopt,
         std::nullopt, false},
        {"a chunk longer than 64 KiB", true,
         wavHead(kFmt + wavChunk("LIST", 1 << 16, window) + wavChunk("data", 4, "abcd")), 12 + 24 + 8 + (1 << 16) + 8,
         4, false},
        {"an odd size and its pad byte", true, wavHead(kFmt + wavChunk("LIST", 3, "abcd") + wavChunk("data", 8)),
         12 + 24 + 12 + 8, 8, false},
        {"an odd AIFF size and its pad byte", false,
         aiffHead(aiffChunk("NAME", 5, "abcdef") + aiffChunk("SSND", 108, be32(4) + be32(0))), 12 + 14 + 16 + 4, 96,
         false},
        {"a data chunk whose header is the last thing read", true, wavHead(kFmt + wavChunk("data", 22050)), 12 + 24 + 8,
         22050, false},
        {"an SSND chunk whose header is the last thing read", false,
         aiffHead(kComm + aiffChunk("SSND", 4008, be32(0) + be32(0))), 12 + 26 + 16, 4000, false},
        {"an SSND offset field past its chunk", false,
         aiffHead(kComm + aiffChunk("SSND", 100, be32(0xFFFFFFFC) + be32(0))), 12 + 26 + 16 + int64_t(0xFFFFFFFC), 0,
         false},
        {"an SSND header cut before its offset field", false, aiffHead(kComm + aiffChunk("SSND", 4008, be32(0))),
         std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Pieces of 1 byte split every header and size field across feeds, so the result must not
        // depend on where a feed ends.
        const Found expected{c.offset, c.count, c.damaged};
        // Bytes arrive in pieces of any size; the answer is the same.
        for (size_t piece : {c.bytes.size(), size_t(7), size_t(1)}) EXPECT_EQ(scan(c.wav, c.bytes, piece), expected);
    }
}
