/*
 * Runs StreamingAudioEngine end to end against generated sounds, served either as the
 * application's own clips or by a local HTTP or HTTPS test server, under a manual clock. EngineRun
 * ties one engine to a RecordingDelegate and a notification observer, so each test can compare the
 * exact sequence of announced states and delegate error codes. Time only passes through
 * EngineRun::step: the clock advances, the audio queue hands back played buffers, and the engine's
 * thread refills until it settles. The tests cover progress, pause, seeking, audio-session events,
 * AMR decoding, failures and which addresses may be opened at all.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "media/AmrClip.h"
#include "media/StreamingAudioEngine.h"
#include "pf/media/AudioFileStream.h"
#include "pf/media/AudioSession.h"
#include "pf/runtime/NotificationCenter.h"
#include "support/base/TempDir.h"
#include "support/media/MediaFiles.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"
#include "support/runtime/ManualClockFixture.h"

namespace {

// Keeps every code passed to streamingAudioEngineError in arrival order; the message text is
// dropped.
class RecordingDelegate : public StreamingAudioEngineDelegate {
public:
    void streamingAudioEngineError(int32_t code, const std::string&) override {
        // The mutex lets the test read codes while a report may be recorded from another thread.
        std::lock_guard lock(mutex);
        codes.push_back(code);
    }
    std::vector<int32_t> seen() {
        // Returns a copy taken under the lock, so callers can compare it after the lock is
        // released.
        std::lock_guard lock(mutex);
        return codes;
    }

private:
    std::mutex mutex;
    std::vector<int32_t> codes;
};

// An engine with its announced states and failures recorded.
struct EngineRun {
    // Declared before token, so the engine exists when the observer filtered on it is added in the
    // constructor.
    pf::Ref<StreamingAudioEngine> engine;
    // Built by the default initializer before the constructor body runs, so setDelegate always
    // receives a live delegate.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    // Every state value posted for this engine, in delivery order; tests compare it as a whole
    // sequence.
    std::vector<int32_t> states;
    pf::Ref<pf::Object> token;

    explicit EngineRun(const std::string& url) {
        engine = StreamingAudioEngine::initWithURLString(url);
        engine->setDelegate(delegate);
        token = pf::NotificationCenter::defaultCenter().addObserverForName(
            kStreamStatusChangedNotification, pf::Value(engine), [this](const pf::Notification& n) {
                states.push_back(int32_t(n.userInfo()[kStreamStatusStateKey].intValue()));
            });
    }
    // Until the engine's thread waits for time to pass, with every notification delivered.
    void settle() {
        ASSERT_TRUE(pftest::runUntil([&] { return engine->settled(); }));
        pftest::drainRunLoop();
    }
    void waitFor(int32_t state) {
        // On failure it prints the current state, error code and the states seen so far, which
        // shows where playback stopped.
        ASSERT_TRUE(pftest::runUntil([&] { return engine->state() == state && engine->settled(); }))
            << engine->state() << " error " << engine->errorCode() << " states " << ::testing::PrintToString(states);
        pftest::drainRunLoop();
    }
    // Moves the clock; the queue hands back what played and the engine refills.
    void step(pftest::ManualClockFixture& clock, double seconds) {
        clock.advance(seconds);
        // The queue is null until playback has set it up, so sync is only called once it exists.
        if (auto q = engine->audioQueue()) q->sync();
        settle();
    }
    void playToTheEnd(pftest::ManualClockFixture& clock) {
        // The loop is capped at 2000 steps of 0.1 s, which is 200 s of clock, so a stream that
        // never ends fails the assertion below instead of hanging.
        for (int i = 0; i < 2000 && engine->state() != StreamingAudioEngine::Initialized; ++i) step(clock, 0.1);
        ASSERT_TRUE(pftest::runUntil([&] { return engine->isIdle(); }));
        pftest::drainRunLoop();
    }
};

size_t packetsIn(const std::string& path) {
    size_t packets = 0;
    // The packet callback adds n, the packet count of each parsed batch, giving the number of MP3
    // packets the engine should queue.
    auto parser = pf::AudioFileStream::open(
        nullptr,
        [&](pf::AudioFileStream&, const uint8_t*, uint32_t, uint32_t n, const pf::AudioStreamPacketDescription*) {
            packets += n;
        },
        pf::AudioFileType::MP3);
    pf::Data d = pftest::MediaFiles::read(path);
    parser->parseBytes(d.bytes(), d.length());
    // finish lets the parser hand over any packets it still holds once all bytes have been given.
    parser->finish();
    return packets;
}

class EngineTest : public ::testing::Test {
protected:
    // The capture flag is set through a static call in the AMR test, so it is cleared after every
    // test to keep it from reaching the next.
    void TearDown() override { pf::AudioOutputQueue::setCapturesPlayedAudio(false); }
    std::string serve(const std::string& path, const std::string& file) {
        // The body is the file's bytes sent as a string with an audio/mpeg type; the returned URL
        // points at this server.
        server.respond(path,
                       {.status = 200, .body = pftest::MediaFiles::read(file).toString(), .contentType = "audio/mpeg"});
        return server.url(path);
    }
    pftest::ManualClockFixture clock;
    pftest::TestHttpServer server;
    // Declared after server, so the server and its CA file exist when the trusted CA is built from
    // them.
    const pftest::TrustedCa trusted_{server.caFile()};
};

}  // namespace

TEST_F(EngineTest, PlaysAnMp3WithExactStatesBuffersAndProgress) {
    const std::string mp3 = pftest::MediaFiles::mp3(2.0);
    const size_t packets = packetsIn(mp3);
    // Three frames of 417 or 418 bytes fill a buffer bounded by the largest MP3 frame.
    const uint64_t buffers = (packets + 2) / 3;
    // The same sound is played once from the application's own clip and once over HTTP, and both
    // runs must give identical results.
    for (const std::string& url : {pftest::MediaFiles::asOwnClip(mp3), serve("/tone.mp3", mp3)}) {
        SCOPED_TRACE(url);
        EngineRun run(url);
        run.engine->start();
        run.waitFor(StreamingAudioEngine::Playing);
        // The queue starts at 15 full buffers; one more is filled before the engine waits.
        EXPECT_EQ(run.engine->buffersEnqueued(), 16u);
        EXPECT_EQ(run.engine->progress(), 0);
        // Progress is exact while playing; once the whole stream is queued the engine is
        // stopping (it plays out what it holds).
        int tenths = 0;
        for (run.step(clock, 0.1); run.engine->state() == StreamingAudioEngine::Playing; run.step(clock, 0.1))
            EXPECT_NEAR(run.engine->progress(), ++tenths / 10.0, 1e-9);
        // At least eight tenths must be reported while playing before the whole stream has been
        // queued.
        EXPECT_GE(tenths, 8);
        EXPECT_EQ(run.engine->state(), StreamingAudioEngine::Stopping);
        EXPECT_NEAR(run.engine->duration(), 2.0, 0.1);
        auto queue = run.engine->audioQueue();
        run.playToTheEnd(clock);
        EXPECT_EQ(run.engine->buffersEnqueued(), buffers);
        // Each MP3 packet carries 1152 sample frames, so the queue's frame total must equal the
        // packet count times 1152.
        EXPECT_EQ(queue->statistics().framesEnqueued, int64_t(packets) * 1152);
        // The whole sequence of announced states must match exactly, in order, with no state
        // repeated or skipped.
        EXPECT_EQ(run.states, (std::vector<int32_t>{1, 2, 4, 5, 7, 8, 0}));
        EXPECT_TRUE(run.delegate->seen().empty());
        EXPECT_EQ(run.engine->errorCode(), 0);
    }
    // A stream is played, never copied: nothing was written to the temporary folder.
    for (const auto& entry : std::filesystem::directory_iterator(ZVSandbox::tmpPath()))
        EXPECT_NE(entry.path().filename().string().rfind("file.", 0), 0u) << entry.path();
    // The first request made to the server must ask that the response not be stored.
    EXPECT_EQ(server.requests()[0].header("Cache-Control"), "no-store");
}

TEST_F(EngineTest, ASoundShorterThanTheStartThresholdStartsAtItsEnd) {
    EngineRun run(pftest::MediaFiles::asOwnClip(pftest::MediaFiles::mp3(0.5)));
    run.engine->start();
    // The sound is shorter than the 15 buffers needed to start, so the whole stream is queued
    // before play begins.
    run.waitFor(StreamingAudioEngine::Stopping);
    EXPECT_LT(run.engine->buffersEnqueued(), 15u);
    run.playToTheEnd(clock);
    // State 3 shows up here but not for the longer sound above, which reached the start threshold.
    EXPECT_EQ(run.states, (std::vector<int32_t>{1, 2, 3, 4, 5, 7, 8, 0}));
}

TEST_F(EngineTest, NoAudioIsCode7AndTheDelegateHearsMinusOne) {
    const std::string empty = ZVSandbox::appSupportPath() + "/empty.mp3";
    // Opening with "wb" creates an empty file, or empties an existing one, so the local case has
    // no bytes at all.
    std::FILE* f = std::fopen(empty.c_str(), "wb");
    std::fclose(f);
    server.respond("/empty.mp3", {.status = 200, .body = ""});
    server.respond("/gone.mp3", {.status = 404, .body = "<html>not here</html>", .contentType = "text/html"});
    pftest::TestHttpServer stranger(pftest::TestHttpServer::Mode::Https,
                                    pftest::TestCertificates::generate("stranger CA"));
    stranger.respond("/tone.mp3", {.status = 200, .body = "never"});
    // An empty file, an empty body, a 404 page and a server whose CA is unknown must each end with
    // the same error code.
    for (const std::string& url :
         {empty, server.url("/empty.mp3"), server.url("/gone.mp3"), stranger.url("/tone.mp3")}) {
        SCOPED_TRACE(url);
        EngineRun run(url);
        run.engine->start();
        ASSERT_TRUE(pftest::runUntil([&] { return run.engine->errorCode() != 0 && run.engine->isIdle(); }));
        pftest::drainRunLoop();
        EXPECT_EQ(run.engine->errorCode(), StreamingAudioEngine::AudioDataNotFound);
        // The delegate hears -1 rather than the engine's own error code.
        EXPECT_EQ(run.delegate->seen(), std::vector<int32_t>{-1});
        EXPECT_EQ(run.states, (std::vector<int32_t>{1, 2, 0}));
    }
    // The unknown CA was refused before any request reached the server.
    EXPECT_EQ(stranger.requestCount(), 0u);
}

TEST_F(EngineTest, OnlyTheFirstFailureCounts) {
    // A CAF header that goes wrong: the parser refuses it (4), and the end of the stream that
    // follows is no second failure.
    std::string bad = "caff" + std::string(4, '\0') + "desc" + std::string(8, '\0');
    server.respond("/bad.caf", {.status = 200, .body = bad + std::string(3000, 'x')});
    EngineRun run(server.url("/bad.caf"));
    run.engine->start();
    // Waits until an error is set and the engine is idle, so the stream's end has already been
    // handled before the code is compared.
    ASSERT_TRUE(pftest::runUntil([&] { return run.engine->errorCode() != 0 && run.engine->isIdle(); }));
    EXPECT_EQ(run.engine->errorCode(), StreamingAudioEngine::FileStreamParseBytesFailed);
    // A single -1 proves the end of the stream after the parse failure was not reported as a
    // second failure.
    EXPECT_EQ(run.delegate->seen(), std::vector<int32_t>{-1});
}

TEST_F(EngineTest, StopRightAfterStartEndsIdle) {
    // Usually before the engine's thread has run (state 1 goes straight to 0), sometimes just
    // after: either way stop returns with the engine idle and nothing reported as a failure.
    for (int i = 0; i < 20; ++i) {
        EngineRun run(pftest::MediaFiles::asOwnClip(pftest::MediaFiles::mp3(2.0)));
        run.engine->start();
        run.engine->stop();
        EXPECT_TRUE(run.engine->isIdle());
        pftest::drainRunLoop();
        ASSERT_GE(run.states.size(), 3u);
        EXPECT_EQ(run.states.front(), 1);
        // Whatever came before, the last two states are always 8 followed by 0.
        EXPECT_EQ(run.states[run.states.size() - 2], 8);
        EXPECT_EQ(run.states.back(), 0);
        EXPECT_EQ(run.engine->errorCode(), 0);
        EXPECT_TRUE(run.delegate->seen().empty());
    }
}

TEST_F(EngineTest, PauseHoldsTimeAndStartResumes) {
    EngineRun run(pftest::MediaFiles::asOwnClip(pftest::MediaFiles::mp3(3.0)));
    run.engine->start();
    run.waitFor(StreamingAudioEngine::Playing);
    run.step(clock, 0.5);
    run.engine->pause();
    EXPECT_TRUE(run.engine->isPaused());
    // The clock moves a whole second while paused, yet progress stays at the 0.5 reached before
    // the pause.
    run.step(clock, 1.0);
    EXPECT_NEAR(run.engine->progress(), 0.5, 1e-9);
    run.engine->pause();  // pausing a paused engine resumes it, as start does
    EXPECT_TRUE(run.engine->isPlaying());
    run.engine->pause();
    run.engine->start();
    EXPECT_TRUE(run.engine->isPlaying());
    run.step(clock, 0.3);
    // Progress goes on from 0.5: the paused time is not counted, so 0.3 more gives 0.8.
    EXPECT_NEAR(run.engine->progress(), 0.8, 1e-9);
    run.engine->stop();
    EXPECT_TRUE(run.engine->isIdle());
    run.engine->pause();  // nothing to pause
    EXPECT_TRUE(run.engine->isIdle());
    pftest::drainRunLoop();
    // The sequence shows 9 after each pause and 5 each time play resumes, then 8 and 0 for the
    // stop.
    EXPECT_EQ(run.states, (std::vector<int32_t>{1, 2, 4, 5, 9, 5, 9, 5, 8, 0}));
}

TEST_F(EngineTest, InterruptionAndUnpluggedHeadphonesPause) {
    auto& session = pf::AudioSession::shared();
    EngineRun run(pftest::MediaFiles::asOwnClip(pftest::MediaFiles::mp3(3.0)));
    run.engine->start();
    run.waitFor(StreamingAudioEngine::Playing);
    // Playing is expected to have put the shared session into the media playback category.
    EXPECT_EQ(session.category(), uint32_t(pf::AudioSession::MediaPlayback));
    session.raiseInterruption(pf::AudioSession::BeginInterruption);
    EXPECT_TRUE(run.engine->isPaused());
    session.raiseInterruption(pf::AudioSession::EndInterruption);
    EXPECT_TRUE(run.engine->isPlaying());
    // An interruption ending does not resume what the user paused.
    run.engine->pause();
    session.raiseInterruption(pf::AudioSession::BeginInterruption);
    session.raiseInterruption(pf::AudioSession::EndInterruption);
    // The user's pause outlives the interruption: the ending interruption only resumes playback
    // that the interruption paused.
    EXPECT_TRUE(run.engine->isPaused());
    run.engine->start();
    // A new device becoming available leaves play as it was, while losing the old one pauses it.
    session.raiseRouteChange(pf::AudioSession::NewDeviceAvailable);
    EXPECT_TRUE(run.engine->isPlaying());
    session.raiseRouteChange(pf::AudioSession::OldDeviceUnavailable);
    EXPECT_TRUE(run.engine->isPaused());
    run.engine->stop();
    // After stop no listener is left on the shared session.
    EXPECT_EQ(session.listenerCount(), 0u);
}

TEST_F(EngineTest, AmrClipsAreDecodedAsOpencoreDecodesThem) {
    pf::AudioOutputQueue::setCapturesPlayedAudio(true);
    // Two seconds of samples at 8000 Hz: a 300 Hz sine with amplitude 6000, encoded to AMR below.
    std::vector<int16_t> pcm(8000 * 2);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(6000 * std::sin(2 * M_PI * 300 * double(i) / 8000));
    const pf::Data clip = AmrClip::encode(pcm);
    server.respond("/voice", {.status = 200, .body = clip.toString(), .contentType = "audio/amr"});
    EngineRun run(server.url("/voice"));
    run.engine->start();
    run.waitFor(StreamingAudioEngine::Playing);
    auto queue = run.engine->audioQueue();
    // AMR is played as 16-bit mono linear PCM at 8000 Hz rather than handed to the queue as AMR.
    EXPECT_EQ(queue->format(), pf::AudioStreamDescription::linearPCM(8000, 1, 16));
    run.playToTheEnd(clock);
    const auto expected = AmrClip::decode(clip);
    ASSERT_TRUE(expected);
    const pf::Data played = queue->playedAudio();
    // Each int16_t sample is two bytes, so the played length must be exactly twice the decoded
    // sample count.
    ASSERT_EQ(played.length(), expected->size() * 2);
    EXPECT_EQ(std::memcmp(played.bytes(), expected->data(), played.length()), 0);
    EXPECT_EQ(run.engine->errorCode(), 0);
}

TEST_F(EngineTest, TheAmrMagicCountsOnlyOnTheFirstChunk) {
    // An MP3 whose later bytes happen to read "#!AMR\n" stays an MP3.
    std::string bytes = pftest::MediaFiles::read(pftest::MediaFiles::mp3(2.0)).toString();
    // Overwrites six bytes at offset 8192 with the AMR magic, well after the start of the file.
    bytes.replace(2048 * 4, 6, AmrClip::kMagic);
    server.respond("/odd.mp3", {.status = 200, .body = bytes});
    EngineRun run(server.url("/odd.mp3"));
    run.engine->start();
    run.waitFor(StreamingAudioEngine::Playing);
    // The queue format stays MPEG Layer 3, so the later magic was not taken for an AMR stream.
    EXPECT_EQ(run.engine->audioQueue()->format().formatId, pf::AudioFormat::MPEGLayer3);
    run.engine->stop();
}

TEST_F(EngineTest, MalformedAmrFramesAreSkippedSafely) {
    // Frame headers announcing long frames at the very end, no-data frames, and noise.
    std::string clip = AmrClip::kMagic;
    // Three hundred bytes of noise follow the magic.
    for (int i = 0; i < 300; ++i) clip.push_back(char((i * 37) & 0xFF));
    clip += std::string(1, char(0x3C));  // MR122 header with its 31 bytes missing
    server.respond("/broken.amr", {.status = 200, .body = clip});
    EngineRun run(server.url("/broken.amr"));
    run.engine->start();
    ASSERT_TRUE(pftest::runUntil(
        [&] { return run.engine->settled() && run.engine->state() != 1 && run.engine->state() != 2; }));
    run.playToTheEnd(clock);
    EXPECT_TRUE(run.engine->isIdle());
}

TEST_F(EngineTest, SeekingAsksForTheRestOfTheFileFromItsNewPlace) {
    const std::string mp3 = pftest::MediaFiles::mp3(6.0);
    const int64_t length = int64_t(pftest::MediaFiles::read(mp3).length());
    EngineRun run(serve("/long.mp3", mp3));
    run.engine->start();
    run.waitFor(StreamingAudioEngine::Playing);
    // Ten steps of 0.1 s play one second, which gives the engine enough packets to estimate the
    // duration.
    for (int i = 0; i < 10; ++i) run.step(clock, 0.1);  // enough packets to know the bit rate
    ASSERT_GT(run.engine->duration(), 5.0);
    run.engine->seekToTime(3.0);
    // The engine's thread takes the request once it is back in its loop, which needs a buffer.
    for (int i = 0; i < 50 && server.requestCount() < 2; ++i) run.step(clock, 0.1);
    ASSERT_TRUE(server.waitForRequests(2));
    const auto second = server.requests()[1];
    const std::string range = second.header("Range");
    ASSERT_EQ(range.rfind("bytes=", 0), 0u) << range;
    const int64_t from = std::stoll(range.substr(6));
    // Three of six seconds is the middle, so the range must begin near half the length, within a
    // twentieth: for 96000 bytes, between 43200 and 52800.
    EXPECT_NEAR(double(from), double(length) / 2, double(length) / 20);
    // The range always runs to the last byte, length - 1.
    EXPECT_EQ(range.substr(range.find('-') + 1), std::to_string(length - 1));
    run.waitFor(StreamingAudioEngine::Playing);
    EXPECT_NEAR(run.engine->progress(), 3.0, 0.1);
    run.engine->stop();
}

TEST_F(EngineTest, ASeekWithoutADurationDoesNothing) {
    // Chunked: no length is known, so there is nowhere to seek to.
    server.respond(
        "/live.mp3",
        {.status = 200, .body = pftest::MediaFiles::read(pftest::MediaFiles::mp3(3.0)).toString(), .chunked = true});
    EngineRun run(server.url("/live.mp3"));
    run.engine->start();
    run.waitFor(StreamingAudioEngine::Playing);
    run.step(clock, 0.5);
    // A chunked response carries no length, so the engine reports a duration of 0.
    EXPECT_EQ(run.engine->duration(), 0);
    run.engine->seekToTime(2.0);
    run.step(clock, 0.1);
    EXPECT_EQ(server.requestCount(), 1u);
    // No new request went out and play went on unbroken: 0.5 s before the seek plus one 0.1 s step
    // gives 0.6.
    EXPECT_NEAR(run.engine->progress(), 0.6, 1e-9);
    run.engine->stop();
}

TEST_F(EngineTest, FollowsARedirect) {
    serve("/real.mp3", pftest::MediaFiles::mp3(1.0));
    server.redirect("/moved.mp3", "/real.mp3");
    EngineRun run(server.url("/moved.mp3"));
    run.engine->start();
    run.playToTheEnd(clock);
    EXPECT_EQ(run.engine->errorCode(), 0);
    // The redirect is followed, and the real path is asked for exactly once.
    EXPECT_EQ(server.requestsTo("/real.mp3").size(), 1u);
}

TEST_F(EngineTest, StopReturnsInTimeWhenTheDeviceKeepsItsBuffers) {
    EngineRun run(pftest::MediaFiles::asOwnClip(pftest::MediaFiles::mp3(5.0)));
    run.engine->start();
    run.waitFor(StreamingAudioEngine::Playing);
    // From here the queue keeps the buffers it plays, so stop cannot wait for them to come back.
    run.engine->audioQueue()->setWithholdsBuffers(true);
    run.step(clock, 2.0);  // everything queued has "played", nothing came back
    const auto before = std::chrono::steady_clock::now();
    run.engine->stop();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    // The time is measured by the wall clock, not the manual clock, since it is stop's own
    // blocking that is bounded.
    EXPECT_LT(took, StreamingAudioEngine::kStopWaitBound);
    EXPECT_TRUE(pftest::runUntil([&] { return run.engine->isIdle(); }));
}

TEST(StreamingAudioEngine, HintsAndTexts) {
    EXPECT_EQ(StreamingAudioEngine::hintForFileExtension("mp3"), pf::AudioFileType::MP3);
    EXPECT_EQ(StreamingAudioEngine::hintForFileExtension("amr"), pf::AudioFileType::AMR);
    // An "ogg" extension is mapped to the AAC ADTS hint.
    EXPECT_EQ(StreamingAudioEngine::hintForFileExtension("ogg"), pf::AudioFileType::AAC_ADTS);
    EXPECT_EQ(StreamingAudioEngine::stringForErrorCode(7), "No audio data found.");
    EXPECT_EQ(StreamingAudioEngine::stringForErrorCode(19), "Audio playback failed");
    // Codes 19 and 99 both fall back to the same general text.
    EXPECT_EQ(StreamingAudioEngine::stringForErrorCode(99), "Audio playback failed");
    // An address with a space in its path still parses, and keeps its https scheme.
    EXPECT_EQ(StreamingAudioEngine::initWithURLString("https://a.b/c d.mp3")->url().scheme(), "https");
}

TEST_F(EngineTest, OnlyNetworkAddressesAndTheApplicationsOwnClipsPlay) {
    const std::string own = pftest::MediaFiles::asOwnClip(pftest::MediaFiles::mp3(0.5));
    const std::string folder = ZVSandbox::appSupportPath();
    const std::string fifo = folder + "/clip-fifo.mp3";
    const std::string link = folder + "/clip-link.mp3";
    // Any FIFO or link left by an earlier run is removed first, so that mkfifo and create_symlink
    // do not fail.
    std::filesystem::remove(fifo);
    std::filesystem::remove(link);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/etc/passwd", link);
    const std::string outside = pftest::MediaFiles::mp3(0.5);  // a real sound, but not the application's
    const struct {
        const char* what;
        std::string address;
        bool network;
        bool file;
    } cases[] = {
        {"https", "https://a.b/c.mp3", true, false},
        {"http", "http://a.b/c.mp3", true, false},
        {"own clip by path", own, false, true},
        {"own clip as a file URL", pf::Url::fileUrl(own).absoluteString(), false, false},
        {"a file URL", "file:///etc/passwd", false, false},
        {"a path outside the application", "/etc/passwd", false, false},
        {"a sound outside the application", outside, false, false},
        {"a device", "/dev/zero", false, false},
        {"a FIFO in the application's folder", fifo, false, false},
        {"a link out of the application's folder", link, false, false},
        {"a path naming http", "/tmp/http/clip.mp3", false, false},
        {"data", "data:audio/mpeg;base64,SUQz", false, false},
        {"javascript", "javascript:alert(1)", false, false},
        {"ftp", "ftp://a.b/c.mp3", false, false},
        {"no host", "https:///c.mp3", false, false},
    };
    // Only http and https URLs with a host count as network addresses, and only the application's
    // own clip given by path becomes a file URL.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto engine = StreamingAudioEngine::initWithURLString(c.address);
        const pf::Url url = engine->url();
        // A network address is a valid URL that is not a file URL; every refused address must fail
        // this test as well as the next.
        EXPECT_EQ(url.isValid() && !url.isFileUrl(), c.network) << url.absoluteString();
        EXPECT_EQ(url.isFileUrl(), c.file) << url.absoluteString();
    }
    // What is refused fails at once, without opening anything (a FIFO would block the reader).
    for (const std::string& address : {std::string("/dev/zero"), fifo, link, std::string("file:///etc/passwd")}) {
        SCOPED_TRACE(address);
        EngineRun run(address);
        run.engine->start();
        ASSERT_TRUE(pftest::runUntil([&] { return run.engine->isIdle() && run.engine->settled(); }));
        // A refused address must queue no buffers at all before the engine is idle and settled.
        EXPECT_EQ(run.engine->buffersEnqueued(), 0u);
    }
    std::filesystem::remove(fifo);
    std::filesystem::remove(link);
}
