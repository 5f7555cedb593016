/*
 * Checks the AMR clip codec from both ends: encode turns 8000-samples-a-second 16-bit audio into a
 * six-byte magic followed by 13-byte frames of 160 samples each, and decode, decodeFile and
 * frameCount read such clips back or fill a pf::Error with a code in AmrClip::kErrorDomain. The
 * helpers make test signals (tone), measure loudness (rms) and build clips by hand (clipOf), so
 * damaged and extreme inputs can go through the same entry points as encoded ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "media/AmrClip.h"
#include "support/base/TempDir.h"

namespace {

std::vector<int16_t> tone(double seconds, double hz, double amplitude) {
    // The sample count truncates seconds times 8000, so one second gives exactly 8000 samples,
    // which is 50 frames of 160.
    std::vector<int16_t> pcm(size_t(seconds * 8000));
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(amplitude * std::sin(2 * M_PI * hz * double(i) / 8000.0));
    return pcm;
}

// Root mean square from index from to the end; starting past the first samples skips the codec's
// warm-up, and an empty range returns 0 instead of dividing by zero.
double rms(const std::vector<int16_t>& pcm, size_t from = 0) {
    double sum = 0;
    for (size_t i = from; i < pcm.size(); ++i) sum += double(pcm[i]) * pcm[i];
    return pcm.size() > from ? std::sqrt(sum / double(pcm.size() - from)) : 0;
}

// Appends the given bytes after the magic so a test can hand-build headers and payloads; the
// default magic is the one encode writes.
pf::Data clipOf(std::initializer_list<uint8_t> frames, const char* magic = "#!AMR\n") {
    pf::Data d = pf::Data::fromString(magic);
    for (uint8_t b : frames) d.append(&b, 1);
    return d;
}

TEST(AmrClip, EncodesMR475FramesAndDecodesBackToTheTone) {
    std::vector<int16_t> pcm = tone(1.0, 440, 8000);
    pf::Data clip = AmrClip::encode(pcm);

    // 50 frames of one header byte plus the 12 payload bytes that payloadLength(0) gives.
    ASSERT_EQ(clip.length(), 6u + 50u * 13u);  // 650 bytes a second after the magic
    EXPECT_EQ(std::string(clip.view().substr(0, 6)), std::string("\x23\x21\x41\x4D\x52\x0A", 6));
    for (size_t pos = 6; pos < clip.length(); pos += 13) {
        EXPECT_EQ(AmrClip::frameType(clip.bytes()[pos]), 0) << pos;
        // The mask 0x83 covers the top bit and the two lowest bits of the header byte.
        EXPECT_EQ(clip.bytes()[pos] & 0x83, 0) << pos;  // padding bits stay clear
    }
    EXPECT_EQ(AmrClip::frameCount(clip), 50u);

    pf::Error error;
    auto back = AmrClip::decode(clip, &error);
    ASSERT_TRUE(back.has_value()) << error.localizedDescription();
    ASSERT_EQ(back->size(), pcm.size());
    // A speech codec at 4.75 kbit/s keeps a steady tone's loudness roughly, after a short warm-up.
    double want = rms(pcm, 800), got = rms(*back, 800);
    EXPECT_GT(got, want * 0.5);
    EXPECT_LT(got, want * 1.5);

    // Silence stays (nearly) silent.
    auto quiet = AmrClip::decode(AmrClip::encode(std::vector<int16_t>(1600, 0)));
    ASSERT_TRUE(quiet.has_value());
    EXPECT_LT(rms(*quiet), 50.0);
}

TEST(AmrClip, PadsAShortLastFrame) {
    // 170 samples fill one frame and spill 10 into a second, which is padded to a whole 160-sample
    // frame, so two frames; an empty input gives the magic alone.
    EXPECT_EQ(AmrClip::encode(tone(0.02125, 300, 4000)).length(), 6u + 2 * 13u);  // 170 samples
    EXPECT_EQ(AmrClip::encode({}).length(), 6u);
    EXPECT_EQ(AmrClip::decode(AmrClip::encode({}))->size(), 0u);
}

TEST(AmrClip, PayloadLengthsFollowTheFrameTypeTable) {
    const int want[16] = {12, 13, 15, 17, 19, 20, 26, 31, 5, 0, 0, 0, 0, 0, 0, 0};
    for (int t = 0; t < 16; ++t) EXPECT_EQ(AmrClip::payloadLength(t), want[t]) << t;
    EXPECT_EQ(AmrClip::frameType(0x3C), 7);
    EXPECT_EQ(AmrClip::frameType(0x04), 0);
}

TEST(AmrClip, DamagedClipsFailCleanly) {
    // 0.1 s is 800 samples, five frames, so the clip is 6 + 5 × 13 = 71 bytes and cutting one byte
    // leaves the fifth frame short.
    pf::Data full = AmrClip::encode(tone(0.1, 440, 6000));  // 5 frames
    struct Case {
        const char* name;
        pf::Data clip;
        int code;
    } cases[] = {
        {"empty", pf::Data(), AmrClip::BadMagic},
        {"short magic", pf::Data::fromString("#!AMR"), AmrClip::BadMagic},
        {"wideband magic", pf::Data::fromString("#!AMR-WB\n"), AmrClip::BadMagic},
        {"garbage", pf::Data::fromString("RIFF....WAVEfmt "), AmrClip::BadMagic},
        {"cut in the last frame", full.subdata(0, full.length() - 1), AmrClip::TruncatedFrame},
        {"header byte alone", clipOf({0x04}), AmrClip::TruncatedFrame},
        {"12.2 frame with 4.75 payload", clipOf({0x3C, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
         AmrClip::TruncatedFrame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Error error;
        EXPECT_FALSE(AmrClip::decode(c.clip, &error).has_value());
        // Each case must give the expected code, and frameCount must fail on the same inputs as
        // decode.
        EXPECT_TRUE(error.is(AmrClip::kErrorDomain, c.code)) << error.code();
        EXPECT_FALSE(AmrClip::frameCount(c.clip).has_value());
    }
    // No-data frames are one byte and still stand for 20 ms.
    auto nodata = AmrClip::decode(clipOf({0x7C, 0x7C}));
    ASSERT_TRUE(nodata.has_value());
    EXPECT_EQ(nodata->size(), 320u);
}

TEST(AmrClip, AHugeClipFailsBeforeAnythingIsDecoded) {
    // Ten million one-byte no-data frames would stand for 3.2 GB of samples.
    pf::Data huge = pf::Data::fromString(AmrClip::kMagic);
    huge.append(std::string(10'000'000, char(0x7C)).data(), 10'000'000);
    pf::Error error;
    EXPECT_FALSE(AmrClip::decode(huge, &error).has_value());
    EXPECT_TRUE(error.is(AmrClip::kErrorDomain, AmrClip::TooLong)) << error.code();
    // The limit is checked before any samples are produced, and decodeFile reports the same
    // TooLong code for the same bytes on disk.
    EXPECT_FALSE(AmrClip::frameCount(huge).has_value());

    pftest::TempDir dir;
    std::ofstream(dir.file("huge.amr"), std::ios::binary)
        .write(reinterpret_cast<const char*>(huge.bytes()), long(huge.length()));
    EXPECT_FALSE(AmrClip::decodeFile(dir.file("huge.amr"), &error).has_value());
    EXPECT_TRUE(error.is(AmrClip::kErrorDomain, AmrClip::TooLong));

    // The longest clip allowed still decodes.
    pf::Data longest = pf::Data::fromString(AmrClip::kMagic);
    longest.append(std::string(AmrClip::kMaxFrames, char(0x7C)).data(), AmrClip::kMaxFrames);
    auto pcm = AmrClip::decode(longest);
    ASSERT_TRUE(pcm.has_value());
    // Exactly kMaxFrames frames is still accepted, so the limit is inclusive.
    EXPECT_EQ(pcm->size(), AmrClip::kMaxFrames * 160);
}

TEST(AmrClip, DecodesFilesAndReportsMissingOnes) {
    pftest::TempDir dir;
    pf::Error error;
    // A path with no file behind it fails with Unreadable rather than BadMagic.
    EXPECT_FALSE(AmrClip::decodeFile(dir.file("missing.amr"), &error).has_value());
    EXPECT_TRUE(error.is(AmrClip::kErrorDomain, AmrClip::Unreadable));

    pf::Data clip = AmrClip::encode(tone(0.2, 500, 5000));
    std::ofstream(dir.file("a.amr"), std::ios::binary)
        .write(reinterpret_cast<const char*>(clip.bytes()), long(clip.length()));
    auto pcm = AmrClip::decodeFile(dir.file("a.amr"), &error);
    ASSERT_TRUE(pcm.has_value());
    // 0.2 s encodes to ten frames and decodes to 1600 samples.
    EXPECT_EQ(pcm->size(), 1600u);
}

}  // namespace
