/*
 * Tests of the movie player controller, run on a manual clock. A Recorder turns the player's load,
 * playback-state and finish notifications into short words, so each test can compare the whole
 * sequence it expects. playFor moves the clock in tenths of a second, and only after the player is
 * ready for each step, so playback times come out exact. Frame checksums show that the pictures
 * change. The cases cover local files, https with a trusted test CA, failing sources, the
 * fullscreen Done button and seeking, audio only, a changed URL, and live streams whose playlists
 * are served whole, growing, cut, endless or silent.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pf/graphics/Image.h"
#include "pf/media/MoviePlayerController.h"
#include "pf/media/MoviePlayerView.h"
#include "pf/media/internal/HttpMediaSource.h"
#include "pf/net/HttpRequest.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Button.h"
#include "pf/ui/Slider.h"
#include "support/media/MediaFiles.h"
#include "support/media/MoviePacing.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"
#include "support/runtime/ManualClockFixture.h"

using pf::MoviePlayerController;

namespace {

// Records the player's notifications as short words: "load:3", "state:1", "finish:0".
struct Recorder {
    // Each entry is a word such as "load:3": the notification kind and the number it carried.
    std::vector<std::string> events;
    // The observer tokens are kept for as long as the Recorder lives.
    std::vector<pf::Ref<pf::Object>> tokens;
    // Overwritten by each finish notification with its error entry; the failure test expects it
    // non-empty.
    std::string error;

    // The observers capture `this`, so a Recorder must stay where it was built; the player is
    // captured too, so its state is read when each notification arrives.
    explicit Recorder(const pf::Ref<MoviePlayerController>& player) {
        auto& center = pf::NotificationCenter::defaultCenter();
        // Passing the player as the object means only this player's notifications are recorded,
        // even when several players exist in one test.
        pf::Value object(player);
        tokens.push_back(center.addObserverForName(pf::MoviePlayerLoadStateDidChangeNotification, object,
                                                   [this, player](const pf::Notification&) {
                                                       events.push_back("load:" + std::to_string(player->loadState()));
                                                   }));
        tokens.push_back(center.addObserverForName(
            pf::MoviePlayerPlaybackStateDidChangeNotification, object, [this, player](const pf::Notification&) {
                events.push_back("state:" + std::to_string(player->playbackState()));
            }));
        tokens.push_back(center.addObserverForName(
            pf::MoviePlayerPlaybackDidFinishNotification, object, [this](const pf::Notification& n) {
                events.push_back(
                    "finish:" +
                    std::to_string(n.userInfo()[pf::MoviePlayerPlaybackDidFinishReasonUserInfoKey].intValue()));
                error = n.userInfo()[pf::MoviePlayerPlaybackDidFinishErrorUserInfoKey].stringValue();
            }));
    }
    // rfind with position 0 only matches at the start, so this is a prefix test for any finish
    // event.
    bool finished() const {
        for (const auto& e : events)
            if (e.rfind("finish:", 0) == 0) return true;
        return false;
    }
};

bool playable(const pf::Ref<MoviePlayerController>& p) {
    // LoadStatePlayable is a bit in the load-state mask, tested with & rather than equality.
    return p->loadState() & MoviePlayerController::LoadStatePlayable;
}

// Plays on the manual clock in steps, letting the decoder keep ahead of each step. A live stream
// has no length to tell its end or its pauses by, so it waits `patience` seconds at most a step.
void playFor(pftest::ManualClockFixture& clock, const pf::Ref<MoviePlayerController>& player, Recorder& r,
             double seconds, double patience = 10.0) {
    // Steps are seconds times ten, rounded: 0.5 gives 5 steps and 1.0 gives 10, and the loop stops
    // early once a finish is recorded.
    for (int step = 0; step < int(seconds * 10 + 0.5) && !r.finished(); ++step) {
        // The result of runUntil is ignored, so after `patience` seconds the step goes ahead
        // whether or not the player is ready.
        pftest::runUntil([&] { return r.finished() || pftest::readyForStep(*player, 0.1); }, patience);
        clock.advance(0.1);
    }
}

uint64_t checksum(const pf::Ref<const pf::Image>& image) {
    uint64_t sum = 0;
    if (!image) return 0;
    // A base-31 rolling sum over the RGBA bytes; the tests only compare it between frames, and a
    // null image gives 0.
    for (uint8_t b : image->rgbaPixels()) sum = sum * 31 + b;
    return sum;
}

}  // namespace

TEST(MoviePlayer, PlaysAFileWithItsPicturesOnTheClockToTheEnd) {
    pftest::ManualClockFixture clock;
    auto player = MoviePlayerController::create(pf::Url::fileUrl(pftest::MediaFiles::video(1.0)));
    Recorder r(player);
    // Without autoplay the player loads and stays stopped, which the stopped-state check after
    // loading relies on.
    player->setShouldAutoplay(false);
    player->view()->setFrame({0, 0, 320, 240});
    player->prepareToPlay();
    // Waiting for a finish as well lets a failed load end the wait, and the next line then reports
    // the events and the error.
    ASSERT_TRUE(pftest::runUntil([&] { return playable(player) || r.finished(); }));
    ASSERT_TRUE(player->currentFrame()) << ::testing::PrintToString(r.events) << r.error;
    EXPECT_EQ(player->currentFrame()->pixelWidth(), 176);
    EXPECT_NEAR(player->duration(), 1.0, 0.05);
    const uint64_t first = checksum(player->currentFrame());
    EXPECT_EQ(player->playbackState(), MoviePlayerController::PlaybackStateStopped);

    player->play();
    EXPECT_EQ(player->playbackState(), MoviePlayerController::PlaybackStatePlaying);
    playFor(clock, player, r, 0.5);
    // On the manual clock five steps of 0.1 come to exactly 0.5, so a tight tolerance holds.
    EXPECT_NEAR(player->currentPlaybackTime(), 0.5, 1e-6);
    EXPECT_NE(checksum(player->currentFrame()), first);
    // The controls follow the position.
    auto view = std::dynamic_pointer_cast<pf::MoviePlayerView>(player->view());
    // The slider holds the fraction played: 0.5 / 1.0 = 0.5.
    EXPECT_NEAR(view->slider()->value(), player->currentPlaybackTime() / player->duration(), 0.01);
    // Ten more steps take the clock past the 1-second end, so playback reaches its finish.
    playFor(clock, player, r, 1.0);
    ASSERT_TRUE(pftest::runUntil([&] { return r.finished(); }));
    EXPECT_EQ(r.events, (std::vector<std::string>{"load:3", "state:1", "state:0", "finish:0"}));
}

TEST(MoviePlayer, StreamsOverHttpsWithTheConfiguredCa) {
    pftest::ManualClockFixture clock;
    pftest::TestHttpServer server;
    // The server's CA is trusted while `trusted` is in scope, so it must outlive the player's
    // requests.
    const pftest::TrustedCa trusted(server.caFile());
    server.respond("/clip.mp4", {.status = 200,
                                 .body = pftest::MediaFiles::read(pftest::MediaFiles::video(0.5)).toString(),
                                 .contentType = "video/mp4"});
    auto player = MoviePlayerController::create(pf::Url(server.url("/clip.mp4")));
    Recorder r(player);
    player->prepareToPlay();  // plays once loaded
    ASSERT_TRUE(pftest::runUntil([&] { return playable(player) || r.finished(); }));
    EXPECT_EQ(player->playbackState(), MoviePlayerController::PlaybackStatePlaying);
    playFor(clock, player, r, 1.0);
    ASSERT_TRUE(pftest::runUntil([&] { return r.finished(); }));
    EXPECT_EQ(r.events.back(), "finish:0") << r.error;
    ASSERT_GE(server.requestCount(), 1u);
    // The first request must ask that nothing be cached.
    EXPECT_EQ(server.requests()[0].header("Cache-Control"), "no-store");
}

TEST(MoviePlayer, FailuresFinishWithAnError) {
    pftest::ManualClockFixture clock;
    // The stranger's certificate comes from a CA that is never made trusted, so its connection
    // must be refused.
    pftest::TestHttpServer stranger(pftest::TestHttpServer::Mode::Https,
                                    pftest::TestCertificates::generate("stranger CA"));
    pftest::TestHttpServer server;
    const pftest::TrustedCa trusted(server.caFile());
    stranger.respond("/clip.mp4", {.status = 200, .body = "not reached"});
    // One source of each kind: an untrusted https server, a path the trusted server does not
    // serve, and a file that does not exist.
    const std::string urls[] = {stranger.url("/clip.mp4"), server.url("/missing.mp4"),
                                pf::Url::fileUrl("/nonexistent/clip.mp4").absoluteString()};
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        auto player = MoviePlayerController::create(pf::Url(url));
        Recorder r(player);
        // play() is called without prepareToPlay, and it must still end in a finish with an error.
        player->play();
        ASSERT_TRUE(pftest::runUntil([&] { return r.finished(); }));
        EXPECT_EQ(r.events.back(), "finish:1");
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(player->playbackState(), MoviePlayerController::PlaybackStateStopped);
    }
    // No request reached the untrusted server, so the refusal came before anything was sent.
    EXPECT_EQ(stranger.requestCount(), 0u);
}

TEST(MoviePlayer, DoneButtonFinishesAsUserExitedAndSeekingReportsItsDirection) {
    pftest::ManualClockFixture clock;
    auto player = MoviePlayerController::create(pf::Url::fileUrl(pftest::MediaFiles::video(1.0)));
    player->setControlStyle(MoviePlayerController::ControlStyleFullscreen);
    auto view = std::dynamic_pointer_cast<pf::MoviePlayerView>(player->view());
    ASSERT_TRUE(view);
    Recorder r(player);
    player->prepareToPlay();
    ASSERT_TRUE(pftest::runUntil([&] { return playable(player); }));
    // Seeking forward to 0.5 yields the state:4 in the expected events, and seeking back to 0.2
    // later yields the state:5, each followed by state:1 once playing resumes.
    player->setCurrentPlaybackTime(0.5);
    ASSERT_TRUE(
        pftest::runUntil([&] { return player->playbackState() == MoviePlayerController::PlaybackStatePlaying; }));
    EXPECT_NEAR(player->currentPlaybackTime(), 0.5, 1e-6);
    player->setCurrentPlaybackTime(0.2);
    ASSERT_TRUE(
        pftest::runUntil([&] { return player->playbackState() == MoviePlayerController::PlaybackStatePlaying; }));
    // Done pauses the player and finishes with reason 2, the last two events.
    view->doneButton()->sendActionsForControlEvents(pf::Control::TouchUpInside);
    EXPECT_EQ(player->playbackState(), MoviePlayerController::PlaybackStatePaused);
    EXPECT_EQ(r.events, (std::vector<std::string>{"load:3", "state:1", "state:4", "state:1", "state:5", "state:1",
                                                  "state:2", "finish:2"}));
}

TEST(MoviePlayer, AudioOnlyPlaysSoundWithoutPictures) {
    pftest::ManualClockFixture clock;
    auto player = MoviePlayerController::create(pf::Url::fileUrl(pftest::MediaFiles::mp3(0.5)));
    player->setAudioOnly(true);
    Recorder r(player);
    player->prepareToPlay();
    ASSERT_TRUE(pftest::runUntil([&] { return playable(player); }));
    playFor(clock, player, r, 1.0);
    ASSERT_TRUE(pftest::runUntil([&] { return r.finished(); }));
    // Audio only gives no picture even after playing to the end.
    EXPECT_FALSE(player->currentFrame());
    EXPECT_EQ(r.events.back(), "finish:0");
}

TEST(MoviePlayer, ChangingTheUrlStopsAndForgetsTheOldOne) {
    pftest::ManualClockFixture clock;
    auto player = MoviePlayerController::create(pf::Url::fileUrl(pftest::MediaFiles::video(1.0)));
    Recorder r(player);
    player->prepareToPlay();
    ASSERT_TRUE(pftest::runUntil([&] { return playable(player); }));
    // A new URL clears the load state to 0, stops the player and drops its frame before anything
    // is prepared again.
    player->setContentURL(pf::Url::fileUrl(pftest::MediaFiles::video(0.5)));
    EXPECT_EQ(player->loadState(), 0u);
    EXPECT_EQ(player->playbackState(), MoviePlayerController::PlaybackStateStopped);
    EXPECT_FALSE(player->currentFrame());
    // The initial time is set after the change of URL and takes effect on the next prepare, so the
    // new file opens at 0.3.
    player->setInitialPlaybackTime(0.3);
    player->prepareToPlay();
    ASSERT_TRUE(pftest::runUntil([&] { return playable(player); }));
    EXPECT_NEAR(player->currentPlaybackTime(), 0.3, 1e-6);
    EXPECT_NEAR(player->duration(), 0.5, 0.05);
}

namespace {

// Serves a live stream made by MediaFiles: the playlist (as given, or as made) and every segment
// file beside it.
std::vector<std::string> serveLiveStream(pftest::TestHttpServer& server, const std::string& playlistPath,
                                         std::optional<std::string> playlist = std::nullopt) {
    const std::string folder = playlistPath.substr(0, playlistPath.rfind('/'));
    // Segments are always taken from the file's full text, so every segment is served even when a
    // shorter playlist is given.
    const std::string text = pftest::MediaFiles::read(playlistPath).toString();
    server.respond("/live/live.m3u8",
                   {.status = 200, .body = playlist.value_or(text), .contentType = "application/vnd.apple.mpegurl"});
    std::vector<std::string> segments;
    // Each "segment" name runs to the end of its line; `at = end` moves the search past it.
    for (size_t at = 0; (at = text.find("segment", at)) != std::string::npos;) {
        const size_t end = text.find('\n', at);
        const std::string name = text.substr(at, end - at);
        server.respond("/live/" + name, {.status = 200,
                                         .body = pftest::MediaFiles::read(folder + "/" + name).toString(),
                                         .contentType = "video/mp2t"});
        segments.push_back(name);
        at = end;
    }
    return segments;
}

}  // namespace

// An HTTP live stream: the playlist is read, its segments are fetched in order over https with the
// configured CA and played as one stream to the playlist's end.
TEST(MoviePlayer, PlaysAnHttpLiveStreamSegmentBySegment) {
    pftest::ManualClockFixture clock;
    pftest::TestHttpServer server;
    const pftest::TrustedCa trusted(server.caFile());
    const std::string playlist = pftest::MediaFiles::liveStream(3.0, 1.0);
    ASSERT_FALSE(playlist.empty());
    const auto segments = serveLiveStream(server, playlist);
    // At least two segments make the player cross a segment boundary.
    ASSERT_GE(segments.size(), 2u);
    auto player = MoviePlayerController::create(pf::Url(server.url("/live/live.m3u8")));
    Recorder r(player);
    player->prepareToPlay();
    ASSERT_TRUE(pftest::runUntil([&] { return playable(player) || r.finished(); }));
    ASSERT_TRUE(player->currentFrame()) << ::testing::PrintToString(r.events) << r.error;
    EXPECT_EQ(player->currentFrame()->pixelWidth(), 176);
    const uint64_t first = checksum(player->currentFrame());
    // A patience of 2 seconds a step here, and 0.5 later, because a live stream gives no length to
    // tell its pauses by.
    playFor(clock, player, r, 1.5, 2.0);
    EXPECT_NE(checksum(player->currentFrame()), first) << "the ball moves";
    playFor(clock, player, r, 3.0, 0.5);
    ASSERT_TRUE(pftest::runUntil([&] { return r.finished(); }));
    EXPECT_EQ(r.events.back(), "finish:0") << r.error;
    // Each segment is fetched exactly once, so no segment is fetched again.
    for (const auto& name : segments) EXPECT_EQ(server.requestsTo("/live/" + name).size(), 1u) << name;
}

// A playlist that has not ended is read again after its target duration and the new segments
// follow.
TEST(MoviePlayer, ALivePlaylistIsReadAgainForItsNewSegments) {
    pftest::ManualClockFixture clock;
    pftest::TestHttpServer server;
    const pftest::TrustedCa trusted(server.caFile());
    const std::string path = pftest::MediaFiles::liveStream(3.0, 1.0);
    ASSERT_FALSE(path.empty());
    const std::string whole = pftest::MediaFiles::read(path).toString();
    // The first reading knows only the first segment and has no end.
    const size_t second = whole.find("#EXTINF", whole.find("segment00000.ts"));
    ASSERT_NE(second, std::string::npos);
    const auto segments = serveLiveStream(server, path, whole.substr(0, second));
    auto player = MoviePlayerController::create(pf::Url(server.url("/live/live.m3u8")));
    Recorder r(player);
    player->prepareToPlay();
    ASSERT_TRUE(pftest::runUntil([&] { return playable(player) || r.finished(); }));
    // Waiting for the first segment's fetch fixes the moment when exactly one playlist read has
    // happened.
    ASSERT_TRUE(pftest::runUntil([&] { return server.requestsTo("/live/segment00000.ts").size() == 1; }));
    EXPECT_EQ(server.requestsTo("/live/live.m3u8").size(), 1u);
    // Later the whole list is there.
    server.respond("/live/live.m3u8", {.status = 200, .body = whole, .contentType = "application/vnd.apple.mpegurl"});
    playFor(clock, player, r, 5.0, 0.5);
    ASSERT_TRUE(pftest::runUntil([&] { return r.finished(); }));
    EXPECT_EQ(r.events.back(), "finish:0") << r.error;
    EXPECT_GE(server.requestsTo("/live/live.m3u8").size(), 2u);
    for (const auto& name : segments) EXPECT_EQ(server.requestsTo("/live/" + name).size(), 1u) << name;
}

// A playlist that is cut, that never ends or whose server says nothing ends the stream with an
// error: the endless one is read no further than the playlist's limit, and the silent one is
// given up on after the time-out.
TEST(MoviePlayer, APlaylistCutEndlessOrSilentFailsTheStream) {
    pftest::ManualClockFixture clock;
    pftest::TestHttpServer server;
    const pftest::TrustedCa trusted(server.caFile());
    const std::string start = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n";
    // The 100000-byte body is cut after 5000 bytes, so the playlist arrives incomplete.
    server.respond("/cut.m3u8", {.status = 200, .body = start + std::string(100000, '#'), .cutAfter = 5000});
    server.respond("/endless.m3u8", {.status = 200, .body = start, .endless = true});
    server.respond("/silent.m3u8", {.status = 200, .body = start, .delay = 60});
    const struct {
        const char* path;
        double silence;  // clock seconds the player waits for an answer
    } cases[] = {{"/cut.m3u8", 0}, {"/endless.m3u8", 0}, {"/silent.m3u8", pf::HttpRequest::kDefaultTimeout + 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto player = MoviePlayerController::create(pf::Url(server.url(c.path)));
        Recorder r(player);
        player->prepareToPlay();
        if (c.silence > 0) {
            ASSERT_TRUE(pftest::runUntil([&] { return server.requestsTo(c.path).size() == 1; }));
            clock.advance(c.silence);
        }
        ASSERT_TRUE(pftest::runUntil([&] { return r.finished(); }));
        EXPECT_EQ(r.events.back(), "finish:1");
        EXPECT_FALSE(r.error.empty());
    }
    // The endless body must be cut off once the player stops reading it.
    EXPECT_TRUE(server.waitForEndlessBodiesCut(1));
    // The player reads past its playlist limit before giving up, but no further than the limit
    // plus the bytes the test server may already have in flight.
    EXPECT_GT(server.endlessBytesSent(), pf::media::HttpMediaSource::kMaxPlaylistBytes);
    EXPECT_LT(server.endlessBytesSent(),
              pf::media::HttpMediaSource::kMaxPlaylistBytes + pftest::TestHttpServer::kBytesInFlight);
}
