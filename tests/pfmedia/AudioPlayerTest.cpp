// The sound-file player on the null sink under the manual clock: a quarter-second clip loops
// exactly as long as the clock runs until it is stopped, a counted loop ends by itself, and a
// file that is not 16-bit PCM WAV gives no player.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "pf/media/AudioPlayer.h"
#include "support/base/TempDir.h"
#include "support/runtime/ManualClockFixture.h"

namespace {

// A RIFF WAV of `frames` frames of 8000 Hz mono, `bits` per sample.
std::string writeWav(pftest::TempDir& dir, const std::string& name, uint32_t frames, uint16_t bits = 16) {
    const uint32_t bytes = frames * bits / 8;
    std::vector<uint8_t> out;
    auto put = [&](const void* p, size_t n) { out.insert(out.end(), (const uint8_t*)p, (const uint8_t*)p + n); };
    auto u32 = [&](uint32_t v) { put(&v, 4); };
    auto u16 = [&](uint16_t v) { put(&v, 2); };
    put("RIFF", 4), u32(36 + bytes), put("WAVE", 4);
    put("fmt ", 4), u32(16), u16(1), u16(1), u32(8000), u32(8000 * bits / 8), u16(bits / 8), u16(bits);
    put("data", 4), u32(bytes);
    out.resize(out.size() + bytes, 0x10);
    std::ofstream(dir.file(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    return dir.file(name);
}

void settle(pftest::ManualClockFixture& clock, double seconds) {
    // In small steps, as a run loop sees time pass: every buffer comes back and is refilled.
    for (int i = 0; i < int(seconds * 100 + 0.5); ++i) clock.advance(0.01);
}

}  // namespace

TEST(AudioPlayer, LoopsUntilStoppedExactlyOnTheClock) {
    pftest::ManualClockFixture clock;
    pftest::TempDir dir;
    auto player = pf::AudioPlayer::playerWithContentsOfFile(writeWav(dir, "chime.wav", 2000));
    ASSERT_TRUE(player);
    EXPECT_DOUBLE_EQ(player->duration(), 0.25);
    player->setVolume(1.0f);
    player->setNumberOfLoops(-1);
    ASSERT_TRUE(player->prepareToPlay());
    EXPECT_FALSE(player->isPlaying());
    ASSERT_TRUE(player->play());
    settle(clock, 2.6);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->passesPlayed(), 10);
    EXPECT_NEAR(player->currentTime(), 0.1, 1e-6);
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    settle(clock, 1);
    EXPECT_FALSE(player->isPlaying());
    // Played again, it starts from the beginning.
    ASSERT_TRUE(player->play());
    settle(clock, 0.3);
    EXPECT_EQ(player->passesPlayed(), 1);
    EXPECT_NEAR(player->currentTime(), 0.05, 1e-6);
    player->stop();
}

TEST(AudioPlayer, ACountedLoopEndsByItselfAndBadFilesGiveNoPlayer) {
    pftest::ManualClockFixture clock;
    pftest::TempDir dir;
    auto player = pf::AudioPlayer::playerWithContentsOfFile(writeWav(dir, "chime.wav", 2000));
    ASSERT_TRUE(player);
    player->setNumberOfLoops(1);  // two passes, half a second
    ASSERT_TRUE(player->play());
    settle(clock, 0.45);
    EXPECT_TRUE(player->isPlaying());
    settle(clock, 0.2);
    EXPECT_FALSE(player->isPlaying());

    EXPECT_FALSE(pf::AudioPlayer::playerWithContentsOfFile(dir.file("missing.wav")));
    EXPECT_FALSE(pf::AudioPlayer::playerWithContentsOfFile(writeWav(dir, "eight.wav", 2000, 8)));
    EXPECT_FALSE(pf::AudioPlayer::playerWithContentsOfFile(writeWav(dir, "empty.wav", 0)));
    std::ofstream(dir.file("text.wav")) << "not a sound";
    EXPECT_FALSE(pf::AudioPlayer::playerWithContentsOfFile(dir.file("text.wav")));
}
