/*
 * Tests the AMR player and the audio player adaptor. The player reads the frames of an encoded
 * clip from a file into audio output queue buffers, ten frames to a full buffer, and enqueues only
 * buffers that got frames. It posts start and finish notifications as a manual clock moves the
 * queue along. The adaptor picks a movie player or an audio player by the URL's extension, follows
 * its engine's state, and posts state changes with itself as the object.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "media/AMRPlayer.h"
#include "media/AmrClip.h"
#include "media/AudioPlayerAdaptor.h"
#include "pf/media/MoviePlayerController.h"
#include "pf/runtime/NotificationCenter.h"
#include "support/base/TempDir.h"
#include "support/media/MediaFiles.h"
#include "support/media/MoviePacing.h"
#include "support/runtime/ManualClockFixture.h"

namespace {

std::vector<int16_t> tone(size_t samples) {
    std::vector<int16_t> pcm(samples);
    // Sample i of a 500 Hz sine at amplitude 5000 and 8000 samples a second; callers ask for
    // multiples of 160 samples, so 25 × 160 encodes to 25 whole frames.
    for (size_t i = 0; i < samples; ++i) pcm[i] = int16_t(5000 * std::sin(2 * M_PI * 500 * double(i) / 8000));
    return pcm;
}

std::string writeClip(pftest::TempDir& dir, const std::string& name, const pf::Data& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the path is handed back for the player to open.
    std::ofstream(dir.file(name), std::ios::binary) << bytes.toString();
    return dir.file(name);
}

// Records the names of the play start and play finished notifications in the order they arrive.
// The observers capture this, so a Heard must stay where it was made while they can fire.
struct Heard {
    std::vector<std::string> names;
    std::vector<pf::Ref<pf::Object>> tokens;
    Heard() {
        for (const char* name : {kNotification_PlayStart, kNotification_PlayFinished})
            tokens.push_back(pf::NotificationCenter::defaultCenter().addObserverForName(
                name, {}, [this](const pf::Notification& n) { names.push_back(n.name()); }));
    }
};

}  // namespace

// 25 frames read into four buffers give 10, 10 and 5, then 0 once the file is used up. Each frame
// decodes to 160 samples of 2 bytes, so 10 frames fill 3200 bytes and 5 fill 1600. The player has
// read 25 frames of 13 bytes, and the empty fourth buffer is not enqueued, so the queue got three.
TEST(AMRPlayer, TwentyFiveFramesFillTenTenAndFiveThenTheQueueStops) {
    pftest::ManualClockFixture clock;
    pftest::TempDir dir;
    const pf::Data clip = AmrClip::encode(tone(25 * 160));
    auto player = pf::make<AMRPlayer>();
    ASSERT_TRUE(player->initFile(writeClip(dir, "c.amr", clip)));
    std::vector<uint32_t> returned;
    auto queue = pf::AudioOutputQueue::create(
        pf::AudioStreamDescription::linearPCM(8000, 1, 16),
        [&](pf::AudioOutputQueue&, pf::AudioQueueBuffer* b) { returned.push_back(b->audioDataByteSize); }, nullptr,
        pf::RunLoop::currentShared());
    std::vector<pf::AudioQueueBuffer*> buffers(4);
    for (auto& b : buffers) queue->allocateBuffer(AMRPlayer::kBufferBytes, &b);
    std::vector<int> frames;
    for (auto* b : buffers) frames.push_back(player->readPacketsIntoBuffer(b, *queue));
    EXPECT_EQ(frames, (std::vector<int>{10, 10, 5, 0}));
    EXPECT_EQ(buffers[0]->audioDataByteSize, 3200u);
    EXPECT_EQ(buffers[1]->audioDataByteSize, 3200u);
    EXPECT_EQ(buffers[2]->audioDataByteSize, 1600u);
    EXPECT_EQ(player->hasReadSize(), 25 * 13);
    EXPECT_EQ(queue->statistics().buffersEnqueued, 3u);
}

TEST(AMRPlayer, PlaysAClipToItsEndAndSaysSo) {
    pftest::ManualClockFixture clock;
    pftest::TempDir dir;
    // Capture is on only around startPlay, which creates the queue, so that queue keeps the audio
    // it plays and later queues do not.
    pf::AudioOutputQueue::setCapturesPlayedAudio(true);
    const pf::Data clip = AmrClip::encode(tone(25 * 160));
    Heard heard;
    auto player = pf::make<AMRPlayer>();
    player->startPlay(writeClip(dir, "c.amr", clip));
    pf::AudioOutputQueue::setCapturesPlayedAudio(false);
    ASSERT_TRUE(player->queue());
    pftest::drainRunLoop();
    EXPECT_EQ(heard.names, std::vector<std::string>{kNotification_PlayStart});
    EXPECT_TRUE(player->isRunning());
    // The clip is 25 frames of 160 samples at 8000 a second, 0.5 s: at 0.45 s it still runs, and
    // by 0.55 s it has finished.
    clock.advance(0.45);
    EXPECT_TRUE(player->isRunning());
    clock.advance(0.1);
    pftest::drainRunLoop();
    // The whole clip played, its last buffer included.
    EXPECT_EQ(heard.names, (std::vector<std::string>{kNotification_PlayStart, kNotification_PlayFinished}));
    EXPECT_FALSE(player->isRunning());
    const auto expected = AmrClip::decode(clip);
    // The played bytes must equal the decoded samples at 2 bytes each.
    EXPECT_EQ(player->queue()->playedAudio().length(), expected->size() * 2);
}

// With the third frame cut short, only the two whole frames before it are read. Then a file whose
// first line is not the AMR magic and a path that does not exist: initFile rejects the first, and
// startPlay on either makes no queue and posts nothing.
TEST(AMRPlayer, ACutLastFrameEndsTheClipAndNoMagicPlaysNothing) {
    pftest::ManualClockFixture clock;
    pftest::TempDir dir;
    pf::Data clip = AmrClip::encode(tone(3 * 160));
    clip.resize(clip.length() - 4);  // the third frame loses its tail
    auto player = pf::make<AMRPlayer>();
    ASSERT_TRUE(player->initFile(writeClip(dir, "cut.amr", clip)));
    auto queue = pf::AudioOutputQueue::create(pf::AudioStreamDescription::linearPCM(8000, 1, 16), nullptr, nullptr,
                                              pf::RunLoop::currentShared());
    pf::AudioQueueBuffer* b = nullptr;
    queue->allocateBuffer(AMRPlayer::kBufferBytes, &b);
    EXPECT_EQ(player->readPacketsIntoBuffer(b, *queue), 2);

    Heard heard;
    auto silent = pf::make<AMRPlayer>();
    EXPECT_FALSE(silent->initFile(writeClip(dir, "x.amr", pf::Data::fromString("#!AMX\n" + std::string(13, '\0')))));
    silent->startPlay(dir.file("x.amr"));
    silent->startPlay(dir.file("missing.amr"));
    pftest::drainRunLoop();
    EXPECT_FALSE(silent->queue());
    EXPECT_TRUE(heard.names.empty());
}

// The choice ignores the case of the extension (.MP4 is a movie) and any query string
// (song.mp3?x=1 is audio). Exactly one back end exists after each start.
TEST(AudioPlayerAdaptor, ChoosesItsBackEndByTheExtension) {
    const struct {
        const char* url;
        bool movie;
    } cases[] = {
        {"https://127.0.0.1:9/static/media/clip.MP4", true},
        {"https://127.0.0.1:9/static/media/clip.3gp", true},
        {"https://127.0.0.1:9/static/media/voice.amr", false},
        {"https://127.0.0.1:9/static/media/song.mp3?x=1", false},
    };
    for (const auto& c : cases) {
        auto adaptor = AudioPlayerAdaptor::initWithURLString(c.url);
        adaptor->start();
        EXPECT_EQ(bool(adaptor->moviePlayer()), c.movie) << c.url;
        EXPECT_EQ(bool(adaptor->audioPlayer()), !c.movie) << c.url;
        EXPECT_EQ(adaptor->state(), StreamingAudioEngine::Playing);
        adaptor->stop();
        EXPECT_EQ(adaptor->state(), StreamingAudioEngine::Stopped);
    }
}

// Stop before any start leaves the state at Initialized, and start on an empty URL does not move
// it either.
TEST(AudioPlayerAdaptor, StopWithoutABackEndChangesNothing) {
    auto adaptor = AudioPlayerAdaptor::initWithURLString("https://127.0.0.1:9/a.mp3");
    adaptor->stop();
    EXPECT_EQ(adaptor->state(), StreamingAudioEngine::Initialized);
    auto empty = AudioPlayerAdaptor::initWithURLString("");
    empty->start();
    EXPECT_EQ(empty->state(), StreamingAudioEngine::Initialized);
}

// The observer only hears notifications whose object is the adaptor, and reads the state from the
// user info. Pause is tried once the engine's player really plays; Playing must be the first state
// posted, Stopped the last, and Paused somewhere between.
TEST(AudioPlayerAdaptor, FollowsItsEngineAndPostsAsItself) {
    pftest::ManualClockFixture clock;
    auto adaptor = AudioPlayerAdaptor::initWithURLString(pftest::MediaFiles::asOwnClip(pftest::MediaFiles::mp3(3.0)));
    std::vector<int64_t> states;
    auto token = pf::NotificationCenter::defaultCenter().addObserverForName(
        kStreamStatusChangedNotification, pf::Value(adaptor),
        [&](const pf::Notification& n) { states.push_back(n.userInfo()[kStreamStatusStateKey].longLongValue()); });
    adaptor->start();
    ASSERT_TRUE(pftest::runUntil([&] { return adaptor->audioPlayer()->isPlaying(); }));
    pftest::drainRunLoop();
    adaptor->pause();
    EXPECT_EQ(adaptor->state(), StreamingAudioEngine::Paused);
    adaptor->start();
    adaptor->stop();
    pftest::drainRunLoop();
    EXPECT_EQ(states.front(), StreamingAudioEngine::Playing);
    EXPECT_EQ(states.back(), StreamingAudioEngine::Stopped);
    EXPECT_NE(std::find(states.begin(), states.end(), int64_t(StreamingAudioEngine::Paused)), states.end());
}

// The movie player is held in a local because the adaptor drops it when the movie ends. Each step
// waits until the movie can take 0.1 s more, or the adaptor has already dropped it, then moves the
// clock, for at most 20 steps.
TEST(AudioPlayerAdaptor, AMovieThatEndsStopsTheAdaptor) {
    pftest::ManualClockFixture clock;
    auto adaptor = AudioPlayerAdaptor::initWithURLString(
        pf::Url::fileUrl(pftest::MediaFiles::asOwnClip(pftest::MediaFiles::video(0.5))).absoluteString());
    adaptor->start();
    ASSERT_TRUE(adaptor->moviePlayer());
    auto movie = adaptor->moviePlayer();
    ASSERT_TRUE(pftest::runUntil([&] { return movie->loadState() != 0; }));
    EXPECT_EQ(adaptor->state(), StreamingAudioEngine::Playing);
    for (int i = 0; i < 20 && adaptor->moviePlayer(); ++i) {
        pftest::runUntil([&] { return !adaptor->moviePlayer() || pftest::readyForStep(*movie, 0.1); });
        clock.advance(0.1);
    }
    ASSERT_TRUE(pftest::runUntil([&] { return !adaptor->moviePlayer(); }));
    EXPECT_EQ(adaptor->state(), StreamingAudioEngine::Stopped);
}
