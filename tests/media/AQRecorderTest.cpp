/*
 * Tests AQRecorder, which takes 16-bit samples at 8000 a second from a sample source, cuts them
 * into frames of 160 samples, and writes each as a 13-byte AMR frame after a 6-byte header. For
 * each frame it doubles the samples, updates the current power in dB and posts it as "micVolumn",
 * while a meter handler gets the seconds and the power on the clock. The fixture gives each test a
 * manual clock, a temporary folder and a hand-fed source whose feed returns false once the
 * recorder has stopped it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <thread>

#include "media/AQRecorder.h"
#include "media/AmrClip.h"
#include "media/CaptureSampleSource.h"
#include "media/ManualSampleSource.h"
#include "pf/media/AudioSession.h"
#include "pf/runtime/NotificationCenter.h"
#include "support/base/Installed.h"
#include "support/media/MediaFiles.h"
#include "support/base/TempDir.h"
#include "support/runtime/ManualClockFixture.h"

namespace {

std::vector<int16_t> constant(size_t n, int16_t v) { return std::vector<int16_t>(n, v); }

std::vector<int16_t> tone(size_t n, double amplitude) {
    std::vector<int16_t> pcm(n);
    for (size_t i = 0; i < n; ++i) pcm[i] = int16_t(amplitude * std::sin(2 * M_PI * 440 * double(i) / 8000.0));
    return pcm;
}

class AQRecorderTest : public pftest::ManualClockTest {
protected:
    pftest::TempDir dir;
    std::shared_ptr<ManualSampleSource> input = std::make_shared<ManualSampleSource>();
};

TEST_F(AQRecorderTest, RecordsAClipWithTheMeterOnTheClock) {
    AQRecorder recorder(input);
    std::vector<std::pair<float, float>> readings;
    recorder.setMeterHandler([&](float s, float p) { readings.emplace_back(s, p); });
    EXPECT_EQ(recorder.currentPower(), 0.0f);  // nothing measured yet

    std::string path = dir.file("clip.amr");
    ASSERT_TRUE(recorder.startRecording(path));
    EXPECT_TRUE(recorder.isRunning());
    EXPECT_TRUE(input->isStarted());

    // Half a second arrives as one queue buffer (8000 bytes), then a buffer that is not whole
    // 20 ms blocks: its rest waits for the next buffer.
    input->feed(tone(4000, 4000));
    clock.advance(0.1);
    ASSERT_EQ(readings.size(), 1u);
    // 4000 samples at 8000 a second are 0.5 s, 25 frames.
    EXPECT_FLOAT_EQ(readings[0].first, 0.5f);
    EXPECT_LT(readings[0].second, 0.0f);
    EXPECT_GT(readings[0].second, -20.0f);

    // The 100 samples fall short of a 160-sample frame and wait; with the 60 after them they make
    // frame 26, so the seconds reach 0.52.
    input->feed(tone(100, 4000));
    input->feed(tone(60, 4000));
    clock.advance(0.1);
    ASSERT_EQ(readings.size(), 2u);
    EXPECT_FLOAT_EQ(readings[1].first, 0.52f);

    recorder.stopRecording();
    EXPECT_FALSE(recorder.isRunning());
    EXPECT_FALSE(input->isStarted());
    EXPECT_FLOAT_EQ(recorder.recordedSeconds(), 0.52f);  // kept after the stop
    clock.advance(1.0);
    EXPECT_EQ(readings.size(), 2u);  // the meter stopped with the recording

    // A 6-byte header plus 26 frames of 13 bytes; decoding gives back 26 × 160 samples.
    EXPECT_EQ(std::filesystem::file_size(path), 6u + 26u * 13u);
    auto pcm = AmrClip::decodeFile(path);
    ASSERT_TRUE(pcm.has_value());
    EXPECT_EQ(pcm->size(), 26u * 160u);
}

// Each case feeds one frame of a constant sample and reads the power: 1000 doubles to 2000, read
// as 20 log10(2000/32768) dB; −32768 stays at full scale, 0 dB; silence gives the floor of −160
// dB.
TEST_F(AQRecorderTest, GainDoublesAndSaturatesAndTheLevelFollowsIt) {
    AQRecorder recorder(input);
    ASSERT_TRUE(recorder.startRecording(""));  // no file: frames are only measured
    std::vector<float> posted;
    auto token =
        pf::NotificationCenter::defaultCenter().addObserverForName("micVolumn", {}, [&](const pf::Notification& n) {
            posted.push_back(n.object().floatValue());
            EXPECT_EQ(recorder.currentPower(), posted.back());  // the recorder is not locked meanwhile
        });
    struct Case {
        int16_t in;
        float db;
    } cases[] = {
        {1000, float(20 * std::log10(2000.0 / 32768))},
        {-16382, float(20 * std::log10(32764.0 / 32768))},
        // Beyond half of full scale the doubled value saturates instead of dropping back.
        {16383, float(20 * std::log10(32767.0 / 32768))},
        {-32768, 0.0f},
        {0, -160.0f},
    };
    for (const Case& c : cases) {
        input->feed(constant(160, c.in));
        EXPECT_NEAR(recorder.currentPower(), c.db, 0.01) << c.in;
    }
    // packetCount counts samples: five frames of 160 give 800, with one notice posted per frame.
    EXPECT_EQ(recorder.packetCount(), 800);
    ASSERT_EQ(posted.size(), 5u);
    EXPECT_EQ(posted.back(), -160.0f);
    recorder.stopRecording();
}

// 1600 samples are ten frames, 0.2 s. A start while recording returns true and only zeroes the
// seconds: it keeps writing the first file and never creates the second, so one more frame makes
// eleven there. A start after the stop opens the path again from empty, leaving one frame.
TEST_F(AQRecorderTest, SecondStartOnlyResetsTheSecondsAndANewStartTruncates) {
    AQRecorder recorder(input);
    std::string path = dir.file("a.amr");
    ASSERT_TRUE(recorder.startRecording(path));
    input->feed(tone(1600, 3000));
    EXPECT_FLOAT_EQ(recorder.recordedSeconds(), 0.2f);
    EXPECT_TRUE(recorder.startRecording(dir.file("other.amr")));
    EXPECT_EQ(recorder.recordedSeconds(), 0.0f);
    EXPECT_FALSE(std::filesystem::exists(dir.file("other.amr")));
    input->feed(tone(160, 3000));
    recorder.stopRecording();
    EXPECT_EQ(std::filesystem::file_size(path), 6u + 11u * 13u);
    EXPECT_FALSE(input->feed(tone(160, 3000)));  // the input is closed

    ASSERT_TRUE(recorder.startRecording(path));
    input->feed(tone(160, 3000));
    recorder.stopRecording();
    EXPECT_EQ(std::filesystem::file_size(path), 6u + 13u);
    EXPECT_FLOAT_EQ(recorder.recordedSeconds(), 0.02f);
}

TEST_F(AQRecorderTest, FailuresOfTheInputAndTheFile) {
    // A source that fails to start makes startRecording return false.
    input->setFailStart(true);
    {
        AQRecorder recorder(input);
        EXPECT_FALSE(recorder.startRecording(dir.file("x.amr")));
        EXPECT_FALSE(recorder.isRunning());
    }
    input->setFailStart(false);

    // A clip that cannot be created fails the start: nothing records and the input stays off.
    AQRecorder recorder(input);
    // The folder does not exist, so the clip cannot be created: the start fails, the source stays
    // off and rejects samples, and no seconds are counted.
    EXPECT_FALSE(recorder.startRecording(dir.file("no/such/folder/x.amr")));
    EXPECT_FALSE(recorder.isRunning());
    EXPECT_FALSE(input->isStarted());
    EXPECT_FALSE(input->feed(tone(800, 3000)));
    EXPECT_FLOAT_EQ(recorder.recordedSeconds(), 0.0f);
    recorder.stopRecording();

    // Destroying a recording recorder stops its input.
    {
        AQRecorder live(input);
        ASSERT_TRUE(live.startRecording(dir.file("live.amr")));
    }
    EXPECT_FALSE(input->isStarted());
    // Nothing was fed, so the file holds only the 6-byte header.
    EXPECT_EQ(std::filesystem::file_size(dir.file("live.amr")), 6u);
}

}  // namespace

namespace {

// Twenty feeds of 4000 samples from another thread are 80000 samples, 10 s, 500 frames. Meanwhile
// the owner reads the seconds, which must never go down, and the power.
TEST_F(AQRecorderTest, InputOnItsOwnThreadWhileTheOwnerReads) {
    AQRecorder recorder(input);
    std::string path = dir.file("threaded.amr");
    ASSERT_TRUE(recorder.startRecording(path));
    std::thread feeder([&] {
        for (int i = 0; i < 20; ++i) input->feed(tone(4000, 2000));
    });
    float last = 0;
    for (int i = 0; i < 1000; ++i) {
        float now = recorder.recordedSeconds();
        EXPECT_GE(now, last);
        last = now;
        (void)recorder.currentPower();
    }
    feeder.join();
    recorder.stopRecording();
    EXPECT_FLOAT_EQ(recorder.recordedSeconds(), 10.0f);
    EXPECT_EQ(std::filesystem::file_size(path), 6u + 500u * 13u);
}

}  // namespace

// One second of a 440 Hz test tone from the capture source is 8000 samples, 50 frames: 6 + 50 × 13
// = 656 bytes. Starting sets the shared audio session to play-and-record and makes it active.
TEST_F(AQRecorderTest, OneSecondFromTheCaptureSourceIs656BytesThatDecodeBack) {
    auto capture = std::make_shared<CaptureSampleSource>(pf::AudioCaptureSource::Input::testTone(440, 1.0, 0.25));
    AQRecorder recorder(capture);
    const std::string path = dir.file("tone.amr");
    ASSERT_TRUE(recorder.startRecording(path));
    EXPECT_EQ(pf::AudioSession::shared().category(), uint32_t(pf::AudioSession::PlayAndRecord));
    EXPECT_TRUE(pf::AudioSession::shared().isActive());
    ASSERT_TRUE(capture->capture().waitUntilFinished());
    recorder.stopRecording();
    EXPECT_FLOAT_EQ(recorder.recordedSeconds(), 1.0f);
    ASSERT_EQ(std::filesystem::file_size(path), 656u);
    pf::Error error;
    auto pcm = AmrClip::decodeFile(path, &error);
    ASSERT_TRUE(pcm) << error.localizedDescription();
    EXPECT_EQ(pcm->size(), 8000u);
    // The tone comes back: loud, and crossing zero about 2 x 440 times a second.
    int crossings = 0, peak = 0;
    for (size_t i = 1; i < pcm->size(); ++i) {
        crossings += ((*pcm)[i - 1] < 0) != ((*pcm)[i] < 0);
        peak = std::max(peak, std::abs(int((*pcm)[i])));
    }
    EXPECT_NEAR(crossings, 880, 60);
    EXPECT_GT(peak, 5000);
    pf::Data clip = pftest::MediaFiles::read(path);
    // Frames start at byte 6 and follow every 13 bytes; the first byte of each must give frame
    // type 0.
    for (size_t at = 6; at < clip.length(); at += 13) EXPECT_EQ(AmrClip::frameType(clip.bytes()[at]), 0) << at;
}

// Installed sets the default input factory for its scope and puts the old one back when the scope
// ends. A recorder made without a source starts the one the factory gives; ending the scope
// destroys that recorder, which stops the source. With no factory the start still returns true and
// the earlier source stays off.
TEST_F(AQRecorderTest, MadeWithoutAnInputItUsesTheInstalledOne) {
    auto installed = std::make_shared<ManualSampleSource>();
    {
        const pftest::Installed input(&AQRecorder::setDefaultInputFactory, &AQRecorder::defaultInputFactory,
                                      [installed] { return installed; });
        AQRecorder recorder;
        ASSERT_TRUE(recorder.startRecording(dir.file("d.amr")));
        EXPECT_TRUE(installed->isStarted());
    }
    const pftest::Installed none(&AQRecorder::setDefaultInputFactory, &AQRecorder::defaultInputFactory, nullptr);
    AQRecorder silent;
    EXPECT_TRUE(silent.startRecording(dir.file("e.amr")));
    EXPECT_FALSE(installed->isStarted());
}
