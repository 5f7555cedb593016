/*
 * Tests a push-style audio stream parser: bytes go in through parseBytes, in pieces, followed by
 * one call to finish, and the tests check what the property and packet callbacks reported and what
 * the stream answers afterwards. The parse helper collects every callback into a Parsed record.
 * That record also owns the stream, so format, offsets and bit rate can be queried once parsing
 * ends. The cases cover format detection that overrides a wrong type hint, data offset and length,
 * independence from piece size, AMR framing, damaged or hand-built headers, CAF sample rates,
 * seeks flagged as Discontinuity, and packet byte offsets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "pf/media/AudioFileStream.h"
#include "support/media/MediaFiles.h"

using pf::AudioFileStream;

namespace {

// Everything a parser reported, in order.
struct Parsed {
    // Property ids in the order the property callback raised them, so tests can check which came
    // first and which came last.
    std::vector<uint32_t> properties;
    uint64_t packets = 0;
    uint64_t bytes = 0;
    uint32_t largestPacket = 0;
    // Set if any packet callback arrived while readyToProducePackets() still answered false.
    bool packetsBeforeReady = false;
    // Set when a packet callback passed no descriptions; the first test expects this exactly for
    // the linear PCM cases.
    bool descriptionsMissing = false;
    // The first nonzero status from parseBytes or finish, or 0 when every call succeeded.
    pf::AudioStatus status = 0;
    std::unique_ptr<AudioFileStream> stream;
};

// Feeds data in pieces of chunk bytes and stops at the first failing piece. For example, 5000
// bytes with the default chunk of 2048 go in as 2048, 2048 and 904 bytes.
Parsed parse(const pf::Data& data, uint32_t hint, size_t chunk = 2048) {
    Parsed p;
    p.stream = AudioFileStream::open([&p](AudioFileStream&, uint32_t property) { p.properties.push_back(property); },
                                     [&p](AudioFileStream& s, const uint8_t*, uint32_t bytes, uint32_t packets,
                                          const pf::AudioStreamPacketDescription* d) {
                                         if (!s.readyToProducePackets()) p.packetsBeforeReady = true;
                                         p.packets += packets;
                                         p.bytes += bytes;
                                         if (d) {
                                             // With descriptions, the largest dataByteSize over
                                             // all packets is kept so it can be compared with
                                             // packetSizeUpperBound.
                                             for (uint32_t i = 0; i < packets; ++i)
                                                 p.largestPacket = std::max(p.largestPacket, d[i].dataByteSize);
                                         } else {
                                             p.descriptionsMissing = true;
                                         }
                                     },
                                     hint);
    // The status is checked before each piece, so nothing is fed after a failure; std::min trims
    // the last piece to what remains.
    for (size_t at = 0; at < data.length() && p.status == 0; at += chunk)
        p.status = p.stream->parseBytes(data.bytes() + at, std::min(chunk, data.length() - at));
    // finish runs only when every piece succeeded, so a parse error is not overwritten by finish's
    // own status.
    if (p.status == 0) p.status = p.stream->finish();
    return p;
}

}  // namespace

TEST(AudioFileStream, EachFormatGivesItsFormatAndPackets) {
    const struct {
        const char* name;
        std::string path;
        uint32_t formatId;
        double rate;
        uint32_t channels;
        uint32_t framesPerPacket;
        uint64_t packets;  // 0: only more than one
        bool pcm;
    } cases[] = {
        {"mp3", pftest::MediaFiles::mp3(1.0), pf::AudioFormat::MPEGLayer3, 44100, 2, 1152, 0, false},
        {"adts", pftest::MediaFiles::adts(1.0), pf::AudioFormat::MPEG4AAC, 44100, 2, 1024, 0, false},
        {"m4a", pftest::MediaFiles::m4a(1.0), pf::AudioFormat::MPEG4AAC, 44100, 2, 1024, 0, false},
        {"wav", pftest::MediaFiles::wav(1.0), pf::AudioFormat::LinearPCM, 22050, 1, 1, 22050, true},
        {"aiff", pftest::MediaFiles::aiff(1.0), pf::AudioFormat::LinearPCM, 22050, 1, 1, 22050, true},
        {"caf", pftest::MediaFiles::caf(1.0), pf::AudioFormat::LinearPCM, 22050, 1, 1, 22050, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.path.empty());
        // The hint is wrong on purpose: the bytes decide.
        Parsed p = parse(pftest::MediaFiles::read(c.path), pf::AudioFileType::AMR);
        // Every case is parsed with the AMR hint, so a zero status here shows the stream detected
        // each format from its bytes.
        EXPECT_EQ(p.status, 0);
        pf::AudioStreamDescription f;
        ASSERT_EQ(p.stream->dataFormat(&f), 0);
        EXPECT_EQ(f.formatId, c.formatId) << pf::fourCCString(f.formatId);
        EXPECT_EQ(f.sampleRate, c.rate);
        EXPECT_EQ(f.channelsPerFrame, c.channels);
        EXPECT_EQ(f.framesPerPacket, c.framesPerPacket);
        // A zero packet count in the table means the count is not fixed; it is then checked only
        // as more than 30.
        if (c.packets) {
            EXPECT_EQ(p.packets, c.packets);
        } else {
            EXPECT_GT(p.packets, 30u);
        }
        // Only the PCM cases deliver packets without descriptions; the compressed ones must always
        // carry them.
        EXPECT_EQ(p.descriptionsMissing, c.pcm);
        EXPECT_FALSE(p.packetsBeforeReady);
        ASSERT_FALSE(p.properties.empty());
        // DataFormat must be announced first, before any other property.
        EXPECT_EQ(p.properties.front(), AudioFileStream::DataFormat);
        EXPECT_EQ(p.properties.back(), AudioFileStream::ReadyToProducePackets);
        uint32_t bound = 0;
        if (c.pcm) {
            // Linear PCM has no packet bound of its own; readers fall back to their default.
            EXPECT_EQ(p.stream->packetSizeUpperBound(&bound), pf::AudioError::UnsupportedProperty);
            // With 2 bytes per frame and one frame per packet, the bytes delivered are exactly
            // twice the packet count.
            EXPECT_EQ(f.bytesPerFrame, 2u);
            EXPECT_EQ(p.bytes, 2 * p.packets);
        } else {
            ASSERT_EQ(p.stream->packetSizeUpperBound(&bound), 0);
            // Every delivered packet must fit within the bound the stream advertises.
            EXPECT_LE(p.largestPacket, bound);
        }
    }
}

TEST(AudioFileStream, DataOffsetAndLengthWhereTheFileSaysThem) {
    const struct {
        const char* name;
        std::string path;
        int64_t offset;     // -1: the format does not say
        int64_t byteCount;  // -1: the format does not say
    } cases[] = {
        {"wav", pftest::MediaFiles::wav(0.5), 44, 22050},
        {"caf", pftest::MediaFiles::caf(0.5), 8 + 44 + 12 + 4, 22050},
        {"mp3", pftest::MediaFiles::mp3(0.5), 0, -1},
        {"m4a", pftest::MediaFiles::m4a(0.5), -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses the MP3 hint. A negative expected value means the stream must answer
        // UnsupportedProperty instead of a value.
        Parsed p = parse(pftest::MediaFiles::read(c.path), pf::AudioFileType::MP3);
        int64_t offset = -1;
        uint64_t count = 0;
        if (c.offset < 0) {
            EXPECT_EQ(p.stream->dataOffset(&offset), pf::AudioError::UnsupportedProperty);
        } else {
            ASSERT_EQ(p.stream->dataOffset(&offset), 0);
            EXPECT_EQ(offset, c.offset);
        }
        if (c.byteCount < 0) {
            EXPECT_EQ(p.stream->audioDataByteCount(&count), pf::AudioError::UnsupportedProperty);
        } else {
            ASSERT_EQ(p.stream->audioDataByteCount(&count), 0);
            // count is unsigned and is cast so it can be compared with the signed table entry.
            EXPECT_EQ(int64_t(count), c.byteCount);
        }
    }
}

TEST(AudioFileStream, ChunkSizeDoesNotChangeThePackets) {
    pf::Data mp3 = pftest::MediaFiles::read(pftest::MediaFiles::mp3(0.5));
    // One piece holding the whole file is compared with 7-byte pieces, so frames split across
    // pieces must be reassembled to give the same counts.
    Parsed whole = parse(mp3, pf::AudioFileType::MP3, mp3.length());
    Parsed small = parse(mp3, pf::AudioFileType::MP3, 7);
    EXPECT_EQ(whole.packets, small.packets);
    EXPECT_EQ(whole.bytes, small.bytes);
    pf::Data caf = pftest::MediaFiles::read(pftest::MediaFiles::caf(0.1));
    // Fed one byte at a time with hint 0: 0.1 s at 22050 Hz is 2205 frames, and each frame is one
    // PCM packet.
    EXPECT_EQ(parse(caf, 0, 1).packets, 2205u);
}

TEST(AudioFileStream, AmrFramesArePacketsAndACutFrameIsDropped) {
    std::string clip = "#!AMR\n";
    // Five frames of 13 bytes each, every one a header byte followed by 12 payload bytes.
    for (int i = 0; i < 5; ++i) clip += std::string(1, char(0x04)) + std::string(12, char(i));  // MR475
    clip += std::string(1, char(0x3C)) + std::string(31, 'x');                                  // MR122
    // A trailing header byte with only 3 payload bytes forms a cut frame, and 5-byte pieces split
    // the magic and the frames across calls.
    Parsed p = parse(pf::Data::fromString(clip + std::string(1, char(0x04)) + "abc"), pf::AudioFileType::MP3, 5);
    EXPECT_EQ(p.status, 0);
    // The five short frames and the long one count; the cut frame is not delivered.
    EXPECT_EQ(p.packets, 6u);
    // 5 × 13 + 32 = 97 bytes, with each packet counting its own header byte.
    EXPECT_EQ(p.bytes, 5u * 13 + 32);
    EXPECT_EQ(p.largestPacket, 32u);
    pf::AudioStreamDescription f;
    ASSERT_EQ(p.stream->dataFormat(&f), 0);
    EXPECT_EQ(f.formatId, pf::AudioFormat::AMR);
    // The AMR format comes out at 8000 Hz with 160 frames per packet.
    EXPECT_EQ(f.sampleRate, 8000);
    EXPECT_EQ(f.framesPerPacket, 160u);

    // Told it is AMR, bytes without the magic are refused.
    Parsed refused = parse(pf::Data::fromString("#!AMX\n" + std::string(40, '\0')), pf::AudioFileType::AMR);
    EXPECT_NE(refused.status, 0);
    EXPECT_EQ(refused.packets, 0u);
}

TEST(AudioFileStream, BytesThatAreNoAudioGiveNoPackets) {
    Parsed p = parse(pf::Data::fromString(std::string(5000, 'z')), pf::AudioFileType::MP3);
    EXPECT_EQ(p.packets, 0u);
    EXPECT_FALSE(p.stream->readyToProducePackets());
    // Empty data still ends with status 0: the feeding loop never runs and finish succeeds.
    Parsed empty = parse(pf::Data(), pf::AudioFileType::MP3);
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.packets, 0u);
}

namespace {

// A CAF head of our own making: the chunks after the file header, each its id, size and body.
std::string cafChunk(const char* id, int64_t size, const std::string& body) {
    // Writes the 4-byte id, then the size as a 64-bit big-endian value, most significant byte
    // first. A size of 32 gives seven zero bytes and then 0x20. The size is independent of the
    // body, so a test can declare a size that disagrees with what follows.
    std::string c(id, 4);
    for (int shift = 56; shift >= 0; shift -= 8) c.push_back(char(uint64_t(size) >> shift));
    return c + body;
}
// Big-endian 32-bit value as four bytes, most significant first.
std::string be32String(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
// Builds a desc chunk: the rate's 8 IEEE-754 bytes in big-endian, the 4-byte "lpcm" and five
// 32-bit fields. That totals 8 + 4 + 20 = 32 bytes, which matches the declared size.
std::string cafPcmDesc(double rate = 8000) {
    uint64_t bits;
    // memcpy reads the double's bit pattern into an integer without breaking aliasing rules.
    std::memcpy(&bits, &rate, 8);
    std::string body;
    for (int shift = 56; shift >= 0; shift -= 8) body.push_back(char(bits >> shift));
    body += "lpcm" + be32String(2) + be32String(2) + be32String(1) + be32String(1) + be32String(16);
    return cafChunk("desc", 32, body);
}

// Turns each pair of hex digits into one byte. A trailing odd digit is ignored, because the loop
// needs both hex[i] and hex[i+1].
std::string fromHex(const char* hex) {
    std::string out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        out.push_back(char(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return out;
}

}  // namespace

TEST(AudioFileStream, DamagedHeadsEndWithWhatTheyHold) {
    using namespace std::string_literals;
    // 800 sample bytes. In the first case they come out as 400 packets of 2 bytes each.
    const std::string samples(800, '\x11');
    const std::string caf = "caff\0\1\0\0"s + cafPcmDesc();
    // The declared data size counts the 4-byte prefix plus the 800 samples.
    const std::string data = cafChunk("data", 4 + 800, "\0\0\0\0"s + samples);
    const struct {
        const char* what;
        std::string bytes;
        uint64_t packets;
        size_t piece = 2048;
        size_t jumpBackTo = 0;  // after the end, as a seek does
    } cases[] = {
        {"a CAF packet table counting 2^62 packets of a fixed size",
         caf + cafChunk("pakt", 24, "\x40\0\0\0\0\0\0\0"s + std::string(16, '\0')) + data, 400},
        {"a CAF packet table counting more sizes than it holds",
         "caff\0\1\0\0"s +
             cafChunk("desc", 32,
                      "\x40\xbf\x40\0\0\0\0\0aac "s + be32String(2) + be32String(0) + be32String(1024) + be32String(1) +
                          be32String(0)) +
             cafChunk("pakt", 26, "\x40\0\0\0\0\0\0\0"s + std::string(16, '\0') + "\x05\x03") +
             cafChunk("data", 4 + 8, "\0\0\0\0"s + std::string(8, 'a')),
         2},
        {"a WAV chunk whose size wraps a 32-bit step to nothing",
         "RIFF\x30\0\0\0WAVEJUNK\xf8\xff\xff\xff"s + "fmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0"s +
             "data\x20\x03\0\0"s + samples,
         0},
        {"an AIFF chunk whose size wraps a 32-bit step to nothing",
         "FORM\0\0\x03\x4e"s + "AIFF" + "COMM\0\0\0\x12\0\x01\0\0\x01\x90\0\x10\x40\x0b\xfa\0\0\0\0\0\0\0"s +
             "NAME\xff\xff\xff\xf7"s + "SSND\0\0\x03\x28"s + std::string(8, '\0') + samples,
         0},
        {"an AIFC head whose chunks run past the file, then a jump into it",
         fromHex("464f524d0000036e414946434656455200000004a2805140434f4d4d000000260001000001900010400bfa000000000000"
                 "004e4f4e450e6e6f7420634f6d7072657300606d7266000000000000000000000003fffffffffffff7000000000000000"
                 "0ffffffff0000000000000000a9a9a9a9a9a9a9a9a9a9a9a9a9a9a9a9a9a9a9a9a9000000e0e1e31ae7e8eeddf75a009b5d"
                 "d0"),
         0, 7, 74},
        {"an AIFF format of 8193 channels at a rate past any number",
         fromHex("464f524d0000034e41494646434f4d4d0000001220010000019000106c9859595959182a000053534e440000ff2803f4ffff0"
                 "0ffffff3c09a511"),
         0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case is parsed with no hint and in its own piece size.
        Parsed p = parse(pf::Data::fromString(c.bytes), 0, c.piece);
        // When jumpBackTo is set, the bytes from that offset are fed again after the end, flagged
        // Discontinuity with the offset, and finish follows only if that feed succeeded. The
        // packet count then covers both passes.
        if (c.jumpBackTo) {
            const std::string rest = c.bytes.substr(c.jumpBackTo);
            if (p.stream->parseBytes(reinterpret_cast<const uint8_t*>(rest.data()), rest.size(),
                                     AudioFileStream::Discontinuity, int64_t(c.jumpBackTo)) == 0)
                p.stream->finish();
        }
        EXPECT_EQ(p.packets, c.packets);
    }
}

TEST(AudioFileStream, CafSampleRatesOutsideReason) {
    using namespace std::string_literals;
    const struct {
        const char* what;
        double rate;
        bool refused;
        std::optional<uint32_t> bitRate;
    } cases[] = {
        {"an ordinary rate", 8000, false, 8000 * 16},
        {"not a number", std::nan(""), true, std::nullopt},
        {"infinite", HUGE_VAL, true, std::nullopt},
        {"finite but whose bit rate no 32 bits hold", 4.4e43, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is a CAF made of a desc chunk at the case's rate and a data chunk holding 8
        // sample bytes.
        Parsed p = parse(pf::Data::fromString("caff\0\1\0\0"s + cafPcmDesc(c.rate) +
                                              cafChunk("data", 4 + 8, "\0\0\0\0"s + std::string(8, 'a'))),
                         0);
        EXPECT_EQ(p.status, c.refused ? pf::AudioError::UnsupportedDataFormat : 0);
        // An accepted rate yields 4 packets from the 8 bytes; a refused one yields none.
        EXPECT_EQ(p.packets, c.refused ? 0u : 4u);
        uint32_t bitRate = 0;
        // A bit rate is compared only when bitRate succeeds. For 8000 Hz it is 8000 × 16 = 128000.
        // At 4.4e43 no 32-bit value holds it, so there is no bit rate even though parsing is
        // accepted.
        EXPECT_EQ(p.stream->bitRate(&bitRate) == 0 ? std::optional(bitRate) : std::nullopt, c.bitRate);
    }
}

TEST(AudioFileStream, DiscontinuityResynchronisesOnTheNextFrame) {
    pf::Data mp3 = pftest::MediaFiles::read(pftest::MediaFiles::mp3(1.0));
    Parsed p;
    // No property callback is given; only packets are observed.
    p.stream = AudioFileStream::open(
        nullptr,
        [&p](AudioFileStream&, const uint8_t* bytes, uint32_t, uint32_t n, const pf::AudioStreamPacketDescription* d) {
            for (uint32_t i = 0; i < n; ++i) {
                // Every packet starts with an MPEG frame sync.
                EXPECT_EQ(bytes[d[i].startOffset], 0xFF);
                ++p.packets;
            }
        },
        pf::AudioFileType::MP3);
    // Parses the first 4096 bytes normally, then records the count before the jump.
    ASSERT_EQ(p.stream->parseBytes(mp3.bytes(), 4096), 0);
    const uint64_t before = p.packets;
    // Jump into the middle of a frame.
    const size_t jump = mp3.length() / 2 + 3;
    // The rest of the file is fed from mid-file, flagged Discontinuity, with the file offset of
    // the jump.
    ASSERT_EQ(
        p.stream->parseBytes(mp3.bytes() + jump, mp3.length() - jump, AudioFileStream::Discontinuity, int64_t(jump)),
        0);
    p.stream->finish();
    // At 44100 Hz with 1152 frames per packet, one second holds about 38 packets. Resynchronising
    // on the next frame in the second half must therefore give more than 10 and fewer than 42 new
    // packets.
    EXPECT_GT(p.packets, before + 10);
    EXPECT_LT(p.packets, before + 40 + 2);
}

TEST(AudioFileStream, LinearPcmComesAsItArrivesAndFromWhereASeekLands) {
    // One second of 22050 frames: the first half handed over, then a jump to three quarters.
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"wav", pftest::MediaFiles::wav(1.0)},
        {"aiff", pftest::MediaFiles::aiff(1.0)},
        {"caf", pftest::MediaFiles::caf(1.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const pf::Data file = pftest::MediaFiles::read(c.path);
        uint64_t frames = 0;
        auto stream = AudioFileStream::open(
            nullptr,
            [&frames](AudioFileStream&, const uint8_t*, uint32_t, uint32_t n, const pf::AudioStreamPacketDescription*) {
                frames += n;
            },
            0);
        // half ends the first feed; jump lands at three quarters of the file, so a quarter of the
        // file is skipped.
        const size_t half = file.length() / 2, jump = file.length() * 3 / 4;
        for (size_t at = 0; at < half; at += 2048)
            ASSERT_EQ(stream->parseBytes(file.bytes() + at, std::min<size_t>(2048, half - at)), 0);
        const uint64_t beforeTheJump = frames;
        // The first half yields between 8820 and 11025 frames. It cannot reach a full half second,
        // because the header bytes are also in that half.
        EXPECT_GE(beforeTheJump, 22050 * 4 / 10);
        EXPECT_LE(beforeTheJump, 22050 / 2);
        for (size_t at = jump; at < file.length(); at += 2048) {
            // Only the first piece after the jump carries Discontinuity, but every piece passes
            // its own file offset.
            const uint32_t flags = at == jump ? uint32_t(AudioFileStream::Discontinuity) : 0u;
            ASSERT_EQ(
                stream->parseBytes(file.bytes() + at, std::min<size_t>(2048, file.length() - at), flags, int64_t(at)),
                0);
        }
        ASSERT_EQ(stream->finish(), 0);
        // Only the last quarter: nothing from before the jump comes late.
        EXPECT_GE(frames - beforeTheJump, 22050 * 2 / 10);
        EXPECT_LE(frames - beforeTheJump, 22050 * 26 / 100);
    }
}

TEST(AudioFileStream, AJumpIntoTheHeadResumesAtTheData) {
    // 0.2 s of 22050 frames; the data starts at 44 in the WAV file and at 54 in the AIFF file.
    const struct {
        const char* what;
        std::string path;
        int64_t jump;
    } cases[] = {
        {"a WAV file, one sample short of its data", pftest::MediaFiles::wav(0.2), 44 - 2},
        {"a WAV file, half a sample short", pftest::MediaFiles::wav(0.2), 44 - 1},
        {"a WAV file, from its first byte", pftest::MediaFiles::wav(0.2), 0},
        {"an AIFF file, one sample short of its data", pftest::MediaFiles::aiff(0.2), 54 - 2},
        {"an AIFF file, from its first byte", pftest::MediaFiles::aiff(0.2), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const pf::Data file = pftest::MediaFiles::read(c.path);
        // The first full pass gives 0.2 s × 22050 = 4410 packets.
        Parsed p = parse(file, 0);
        ASSERT_EQ(p.packets, 4410u);
        // Played to the end, then back: the jump's bytes arrive in pieces, as a reader hands them.
        for (size_t at = size_t(c.jump); at < file.length(); at += 7) {
            // Only the first 7-byte piece is flagged, and every piece passes c.jump as its offset
            // rather than its own position.
            const uint32_t flags = at == size_t(c.jump) ? uint32_t(AudioFileStream::Discontinuity) : 0u;
            ASSERT_EQ(p.stream->parseBytes(file.bytes() + at, std::min<size_t>(7, file.length() - at), flags, c.jump),
                      0);
        }
        ASSERT_EQ(p.stream->finish(), 0);
        // Whether the jump lands at the first byte, inside the head or half a sample short,
        // exactly the whole data is delivered again.
        EXPECT_EQ(p.packets, 2 * 4410u);
    }
}

TEST(AudioFileStream, PacketOffsetsExactForConstantPacketsEstimatedOtherwise) {
    Parsed wav = parse(pftest::MediaFiles::read(pftest::MediaFiles::wav(0.2)), 0);
    int64_t offset = 0;
    bool estimate = true;
    // For the 16-bit mono WAV, packet 100 sits at 100 × 2 = 200. That is counted from the audio
    // data, not the file, and it is exact.
    ASSERT_EQ(wav.stream->byteOffsetOfPacket(100, &offset, &estimate), 0);
    EXPECT_EQ(offset, 200);
    EXPECT_FALSE(estimate);
    Parsed mp3 = parse(pftest::MediaFiles::read(pftest::MediaFiles::mp3(1.0)), 0);
    ASSERT_EQ(mp3.stream->byteOffsetOfPacket(10, &offset, &estimate), 0);
    // MP3 packets vary in size, so the offset is only an estimate within 20 bytes of the expected
    // value.
    EXPECT_TRUE(estimate);
    EXPECT_NEAR(double(offset), 4180, 20);
}

TEST(AudioFileStream, HintByExtension) {
    // The extension matches regardless of case, and an unknown extension gives an empty result.
    EXPECT_EQ(AudioFileStream::fileTypeForExtension("MP3"), pf::AudioFileType::MP3);
    EXPECT_EQ(AudioFileStream::fileTypeForExtension("caf"), pf::AudioFileType::CAF);
    EXPECT_EQ(AudioFileStream::fileTypeForExtension("amr"), pf::AudioFileType::AMR);
    EXPECT_FALSE(AudioFileStream::fileTypeForExtension("ogg"));
}
