// The video and live player screen on the headless driver, presented over a content screen, with
// short generated clips from the test HTTPS server: loading and playing, the statistics it
// records, the failure alert, both mobile-network alerts and the live reminder; pictures of
// loading, playing, the network alert and the failure.
#include <gtest/gtest.h>

#include <mutex>
#include <optional>

#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "media/JVPlayerViewController.h"
#include "media/SoundPlayerManager.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/media/MoviePlayerController.h"
#include "pf/media/MoviePlayerView.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Reachability.h"
#include "pf/ui/Application.h"
#include "support/media/MediaFiles.h"
#include "support/media/MoviePacing.h"
#include "support/screens/ScreenTest.h"
#include "support/ui/UiDriverAlerts.h"
#include "support/zvkits/ConsoleSink.h"
#include "ui/UiNotifications.h"

namespace {

// Names a picture for the fixture's writeScreenshot, e.g. "loading" gives
// "JVPlayerViewController-loading".
std::string screenPNG(const std::string& state) { return "JVPlayerViewController-" + state; }

// The player is presented over the screen the user was on (the fixture's first screen), against
// the scripted server.
class PlayerScreenTest : public pftest::ScreenTest {
protected:
    // The scripted server answers only the paths each test registers through server().respond.
    PlayerScreenTest() : ScreenTest(pftest::ScreenServer::Scripted) {}
    // Network, cellular permission and the console sink are all set before beginShowing, so
    // statistic lines from the first screen onward are caught.
    void SetUp() override {
        ScreenTest::SetUp();
        pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWiFi);
        ApiServices::currentRunInfo().setCellularNetworkPlayAllowed(true);
        // The sink may be called from other threads, hence the lock. It keeps what follows "[Stat]
        // " (7 characters), up to the first line break: "[Stat] VideoLoaded: x\n" gives
        // "VideoLoaded: x".
        console_.emplace(pftest::everyLogLine, [this](std::string_view text) {
            std::lock_guard lock(mutex);
            if (auto p = text.find("[Stat] Video"); p != std::string_view::npos) {
                std::string line(text.substr(p + 7));
                stats.push_back(line.substr(0, line.find_first_of("\r\n")));
            }
        });
        // A one-second generated clip, served as 3GPP; several tests reuse these bytes under other
        // paths.
        clip = pftest::MediaFiles::read(pftest::MediaFiles::video(1.0)).toString();
        server().respond("/clip.3gp", {.status = 200, .body = clip, .contentType = "video/3gpp"});
        // The author's id and nickname become the first part of every statistic line (see
        // kValues).
        author->setUserId("u42");
        author->setNickname("小梅");
        beginShowing();
    }
    // The sink is reset after the base teardown, so lines logged while screens close are still
    // collected.
    void TearDown() override {
        ScreenTest::TearDown();
        console_.reset();
    }
    pf::NavigationController& nav() { return navigation(); }

    // Builds the screen by class name as the router would, hands it videoUrl, user and resId,
    // presents it animated, then moves the clock 0.5 s so the presentation completes.
    pf::Ref<JVPlayerViewController> open(const std::string& path) {
        auto screen =
            std::dynamic_pointer_cast<JVPlayerViewController>(pf::ClassRegistry::create("JVPlayerViewController"));
        EXPECT_TRUE(screen);
        screen->applyRouteParameters(pf::Dictionary{
            {"videoUrl", pf::Value(server().url(path))}, {"user", pf::Value(author)}, {"resId", pf::Value("res-9")}});
        nav().presentViewController(screen, true);
        ui().advance(0.5);
        return screen;
    }
    bool playing(const pf::Ref<JVPlayerViewController>& s) {
        return s->moviePlayer()->playbackState() == pf::MoviePlayerController::PlaybackStatePlaying;
    }
    // First requires playback with a decoded frame; then waits, without asserting, until the
    // decoder is ready for a 0.1 s step so the first timed step starts from a full buffer.
    void waitUntilPlaying(const pf::Ref<JVPlayerViewController>& s) {
        ASSERT_TRUE(pftest::runUntil([&] { return playing(s) && s->moviePlayer()->currentFrame(); }));
        pftest::runUntil([&] { return pftest::readyForStep(*s->moviePlayer(), 0.1); });
    }
    // Plays on the clock, the decoder keeping ahead of each step (a live stream, with no length
    // to tell its end by, waits `patience` seconds at most a step).
    void play(const pf::Ref<JVPlayerViewController>& s, double seconds, double patience = 10.0) {
        // Rounds seconds to 0.1 s steps: 0.5 gives 5 steps, 2.1 gives 21. Each step waits, at most
        // patience seconds, for the decoder or for playback to have stopped, then advances the
        // clock 0.1 s.
        for (int step = 0; step < int(seconds * 10 + 0.5); ++step) {
            pftest::runUntil([&] { return !playing(s) || pftest::readyForStep(*s->moviePlayer(), 0.1); }, patience);
            ui().advance(0.1);
        }
    }
    // True once nothing is presented over the navigation controller; the screen argument is not
    // consulted.
    bool dismissed(const pf::Ref<JVPlayerViewController>& s) { return !nav().presentedViewController(); }
    std::vector<std::string> statLines() {
        std::lock_guard lock(mutex);
        return stats;
    }

    pf::Ref<JVUser> author = pf::make<JVUser>();
    std::string clip;
    std::mutex mutex;
    std::vector<std::string> stats;
    std::optional<pftest::ConsoleSink> console_;
};

// User id and nickname from SetUp, then the resId passed by open(); each statistic line follows
// this with the video URL.
const std::string kValues = "u42 - 小梅; res-9 - ";

}  // namespace

TEST_F(PlayerScreenTest, LoadsPlaysToTheEndAndRecordsItsStatistics) {
    auto screen = open("/clip.3gp");
    // The status bar is hidden while the player is shown and must be back after it closes.
    EXPECT_TRUE(pf::Application::sharedApplication().isStatusBarHidden());
    ASSERT_TRUE(screen->loadingView());
    EXPECT_TRUE(ui().isVisible(screen->loadingView()->indicatorView()));
    // While loading, the movie view stays hidden behind the loading view; once playing, the
    // loading view is removed from its superview.
    EXPECT_TRUE(screen->moviePlayer()->view()->isHidden());
    writeScreenshot(screenPNG("loading"));

    waitUntilPlaying(screen);
    EXPECT_FALSE(screen->moviePlayer()->view()->isHidden());
    EXPECT_FALSE(screen->loadingView()->superview());
    play(screen, 0.5);
    writeScreenshot(screenPNG("playing"));
    // 1.5 s in all on a 1.0 s clip, so the end is reached; the screen then closes itself, polled
    // in 0.05 s ticks.
    play(screen, 1.0);
    ASSERT_TRUE(pftest::runUntil([&] {
        ui().advance(0.05);
        return dismissed(screen);
    }));
    EXPECT_FALSE(pf::Application::sharedApplication().isStatusBarHidden());
    const std::string url = server().url("/clip.3gp");
    ASSERT_EQ(statLines().size(), 2u);
    EXPECT_EQ(statLines()[0], "VideoLoaded: " + kValues + url);
    // rfind(prefix, 0) == 0 is a starts-with check: the watched time after the URL must begin with
    // 1, about the clip's one second.
    EXPECT_EQ(statLines()[1].rfind("VideoPlayCostTime: " + kValues + url + "; 1", 0), 0u) << statLines()[1];
}

// Each address, presented without animation, must leave the movie player with an empty content URL
// and not playing; the screen is dismissed before the next one.
TEST_F(PlayerScreenTest, OnlyNetworkAddressesReachTheMoviePlayer) {
    const std::string own = pftest::MediaFiles::asOwnClip(pftest::MediaFiles::video(0.5));
    for (const std::string& address : {std::string("file:///etc/passwd"), pf::Url::fileUrl(own).absoluteString(),
                                       std::string("data:video/3gpp;base64,AAAA"), std::string("javascript:alert(1)"),
                                       std::string("rtsp://live.example/stream")}) {
        SCOPED_TRACE(address);
        auto screen =
            std::dynamic_pointer_cast<JVPlayerViewController>(pf::ClassRegistry::create("JVPlayerViewController"));
        ASSERT_TRUE(screen);
        screen->applyRouteParameters(pf::Dictionary{{"videoUrl", pf::Value(address)}, {"resId", pf::Value("res-9")}});
        nav().presentViewController(screen, false);
        ui().advance(0.5);
        EXPECT_TRUE(screen->moviePlayer()->contentURL().absoluteString().empty());
        EXPECT_NE(screen->moviePlayer()->playbackState(), pf::MoviePlayerController::PlaybackStatePlaying);
        nav().dismissViewController(false);
        ui().advance(0.5);
    }
}

// Opening the player screen must move the shared audio player from Playing to Paused.
TEST_F(PlayerScreenTest, OpeningPausesTheAudioPlayer) {
    auto player = SoundPlayerManager::sharedInstance();
    ScreenServices::Replacement playing({.soundPlayer = player});
    auto id = SoundIdentifier::identifierWithInfoId("i", pftest::MediaFiles::asOwnClip(pftest::MediaFiles::mp3(3.0)));
    id->setIsLoacalFile(true);
    player->startPlaySoundWithIdentifier(id, SoundPlayerManager::Audio);
    ASSERT_TRUE(pftest::runUntil([&] { return player->getPlayerState() == SoundPlayerManager::Playing; }));
    auto screen = open("/clip.3gp");
    ASSERT_TRUE(pftest::runUntil([&] { return player->getPlayerState() == SoundPlayerManager::Paused; }));
    player->stopPlay();
    screen->dismiss();
    ui().advance(0.5);
}

TEST_F(PlayerScreenTest, PlayableAgainAfterAStallRestartsTheViewingTimeButLogsLoadedOnce) {
    // The stream stops after its first part for a while (real time), then goes on.
    const std::string longer = pftest::MediaFiles::read(pftest::MediaFiles::video(5.0)).toString();
    // The server sends a quarter of a five-second clip, holds back the rest for one second of real
    // time, then sends it.
    server().respond("/stall.3gp", {.status = 200,
                                    .body = longer,
                                    .contentType = "video/3gpp",
                                    .stallAfter = int64_t(longer.size() / 4),
                                    .stallSeconds = 1.0});
    auto screen = open("/stall.3gp");
    waitUntilPlaying(screen);
    auto player = screen->moviePlayer();
    std::vector<uint32_t> loadStates;
    // Records the load state at each load-state notification from this player only.
    auto token = pf::NotificationCenter::defaultCenter().addObserverForName(
        pf::MoviePlayerLoadStateDidChangeNotification, pf::Value(player),
        [&](const pf::Notification&) { loadStates.push_back(player->loadState()); });
    // Far past what arrived: the player stalls, then plays on when the rest comes.
    ui().advance(5.0);
    ASSERT_TRUE(pftest::runUntil([&] { return loadStates.size() >= 2; })) << loadStates.size();
    // The first notification reports the stall; the second has the playable bit set, possibly with
    // other bits.
    EXPECT_EQ(loadStates[0], uint32_t(pf::MoviePlayerController::LoadStateStalled));
    EXPECT_TRUE(loadStates[1] & pf::MoviePlayerController::LoadStatePlayable);
    // Leaving now counts from the second start, not the first.
    play(screen, 2.1);
    ASSERT_FALSE(dismissed(screen));
    screen->dismiss();
    ui().advance(0.5);
    const auto lines = statLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("VideoLoaded:", 0), 0u);
    // The part from the last "; " is the watched time, expected to read "; 2".
    EXPECT_EQ(lines[1].substr(lines[1].rfind("; ")), "; 2");
}

TEST_F(PlayerScreenTest, LeavingBeforeAnythingPlayedRecordsZero) {
    // The 3 s delay keeps the screen in its loading view when the back button is tapped.
    server().respond("/slow.3gp", {.status = 200, .body = clip, .delay = 3.0});
    auto screen = open("/slow.3gp");
    auto back = screen->loadingView()->backButton();
    ASSERT_TRUE(back);
    ASSERT_TRUE(ui().tap(back));
    ui().advance(0.5);
    EXPECT_TRUE(dismissed(screen));
    // Leaving before playback yields only the play-time line, with 0, and no VideoLoaded line.
    ASSERT_EQ(statLines().size(), 1u);
    EXPECT_EQ(statLines()[0], "VideoPlayCostTime: " + kValues + server().url("/slow.3gp") + "; 0");
}

TEST_F(PlayerScreenTest, AFailureShowsAnAlertThatClosesTheScreen) {
    server().respond("/gone.3gp", {.status = 404, .body = "no"});
    // The alert's message depends on reachability when the failure arrives: empty on Wi-Fi, a
    // network hint when unreachable.
    const struct {
        const char* name;
        pf::Reachability::Status network;
        const char* message;
    } cases[] = {
        {"reachable", pf::Reachability::ReachableViaWiFi, ""},
        {"unreachable", pf::Reachability::NotReachable, "请检查网络连接"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before open so the failure is reported under this case's network status.
        pf::Reachability::shared().setStatus(c.network);
        auto screen = open("/gone.3gp");
        ASSERT_TRUE(pftest::runUntil([&] { return pftest::visibleAlert() != nullptr; }));
        auto alert = pftest::visibleAlert();
        EXPECT_EQ(alert->title(), "视频播放失败");
        EXPECT_EQ(alert->message(), c.message);
        ui().advance(0.3);
        if (c.network == pf::Reachability::NotReachable) writeScreenshot(screenPNG("error"));
        ASSERT_TRUE(pftest::pressAlertButton(ui(), "确定"));
        ui().advance(0.5);
        EXPECT_TRUE(dismissed(screen));
    }
}

// Switching to the mobile network pauses playback and asks; the cases cover both buttons when
// cellular play is allowed and the single button when it is not.
TEST_F(PlayerScreenTest, TheMobileNetworkPausesAndAsks) {
    const struct {
        const char* name;
        bool allowed;
        const char* message;
        const char* press;
        bool closes;
        bool plays;
    } cases[] = {
        {"allowed, go on", true, "已切换为2G/3G网络环境，继续播放视频？", "继续播放", false, true},
        {"allowed, stop", true, "已切换为2G/3G网络环境，继续播放视频？", "取消播放", true, false},
        {"not allowed", false, "2G/3G网络会导致播放不流畅，请使用WiFi网络", "确定", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on Wi-Fi, so the later switch to WWAN is a change the screen reacts to.
        pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWiFi);
        ApiServices::currentRunInfo().setCellularNetworkPlayAllowed(c.allowed);
        auto screen = open("/clip.3gp");
        waitUntilPlaying(screen);
        // No network, or Wi-Fi again: nothing to ask.
        pf::Reachability::shared().setStatus(pf::Reachability::NotReachable);
        EXPECT_FALSE(pftest::visibleAlert());
        EXPECT_TRUE(playing(screen));
        // The alert is checked right after the status change, with no run-loop turn, so it and the
        // pause are expected to happen synchronously.
        pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWWAN);
        auto alert = pftest::visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), c.message);
        EXPECT_EQ(screen->moviePlayer()->playbackState(), pf::MoviePlayerController::PlaybackStatePaused);
        ui().advance(0.3);
        if (c.allowed && c.plays) writeScreenshot(screenPNG("network-alert"));
        ASSERT_TRUE(pftest::pressAlertButton(ui(), c.press));
        ui().advance(0.5);
        // Whether the screen closes and whether it plays follow the pressed button as listed in
        // the case.
        EXPECT_EQ(dismissed(screen), c.closes);
        EXPECT_EQ(playing(screen), c.plays);
        // The one case that keeps the screen open dismisses it here, so the next case presents a
        // new one.
        if (!c.closes) {
            screen->dismiss();
            ui().advance(0.5);
        }
    }
}

TEST_F(PlayerScreenTest, ALiveReminderPausesWhatPlays) {
    auto screen = open("/clip.3gp");
    waitUntilPlaying(screen);
    // The live reminder notification pauses the video; a second one while paused changes nothing
    // and does not close the screen.
    pf::NotificationCenter::defaultCenter().post(kNotificationLiveRemind);
    EXPECT_EQ(screen->moviePlayer()->playbackState(), pf::MoviePlayerController::PlaybackStatePaused);
    // Paused already: nothing changes.
    pf::NotificationCenter::defaultCenter().post(kNotificationLiveRemind);
    EXPECT_EQ(screen->moviePlayer()->playbackState(), pf::MoviePlayerController::PlaybackStatePaused);
    EXPECT_FALSE(dismissed(screen));
    // Dragging the position is recorded.
    screen->moviePlayer()->setCurrentPlaybackTime(0.6);
    EXPECT_EQ(statLines().back().rfind("VideoProgressDrag:", 0), 0u);
    screen->dismiss();
    ui().advance(0.5);
}

TEST_F(PlayerScreenTest, TurnsWithTheDeviceAndThePicturesFillTheScreen) {
    auto& app = pf::Application::sharedApplication();
    // Restores portrait on screen and device when it goes out of scope, including when an
    // assertion returns early.
    struct Upright {
        ~Upright() {
            pf::Screen::main().setInterfaceOrientation(pf::InterfaceOrientation::Portrait);
            pf::Application::sharedApplication().setDeviceOrientation(pf::InterfaceOrientation::Portrait);
        }
    } upright;
    auto screen = open("/clip.3gp");
    waitUntilPlaying(screen);
    ASSERT_TRUE(app.setDeviceOrientation(pf::InterfaceOrientation::LandscapeLeft));
    // Waits the rotation duration plus 0.05 s; the movie view must then fill the turned 568 by 320
    // screen.
    ui().advance(pf::Application::kRotationDuration + 0.05);
    EXPECT_EQ(screen->moviePlayer()->view()->frame().size, pf::Size(568, 320));
    ASSERT_TRUE(app.setDeviceOrientation(pf::InterfaceOrientation::Portrait));
    ui().advance(pf::Application::kRotationDuration + 0.05);
    EXPECT_EQ(screen->moviePlayer()->view()->frame().size, pf::Size(320, 568));
    screen->dismiss();
    ui().advance(0.5);
}

// A live broadcast's stream is an HTTP live stream: the player reads its playlist, plays its
// segments one after another and closes at the end of an ended list.
TEST_F(PlayerScreenTest, PlaysALiveBroadcastsStream) {
    // Generates an HLS playlist file; its segments sit in the same folder, hence the folder taken
    // from the path.
    const std::string playlist = pftest::MediaFiles::liveStream(2.0, 1.0);
    ASSERT_FALSE(playlist.empty());
    const std::string folder = playlist.substr(0, playlist.rfind('/'));
    const std::string text = pftest::MediaFiles::read(playlist).toString();
    server().respond("/live/live.m3u8", {.status = 200, .body = text, .contentType = "application/vnd.apple.mpegurl"});
    // Serves each playlist line starting with "segment" under /live/, reading the name up to the
    // newline; on a final line without one, substr clamps to the end of the text.
    for (size_t at = 0; (at = text.find("segment", at)) != std::string::npos;) {
        const std::string name = text.substr(at, text.find('\n', at) - at);
        server().respond("/live/" + name, {.status = 200,
                                           .body = pftest::MediaFiles::read(folder + "/" + name).toString(),
                                           .contentType = "video/mp2t"});
        at += name.size();
    }
    auto screen = open("/live/live.m3u8");
    waitUntilPlaying(screen);
    // The first frame of the generated stream is 176 pixels wide.
    EXPECT_EQ(screen->moviePlayer()->currentFrame()->pixelWidth(), 176);
    // A live stream has no length to tell its end by, so patience is bounded: 2 s per step while
    // it buffers, then 0.5 s so the loop ends soon after the list runs out.
    play(screen, 0.5, 2.0);
    writeScreenshot(screenPNG("live"));
    play(screen, 2.0, 0.5);
    // The ended playlist makes the screen close itself.
    ASSERT_TRUE(pftest::runUntil([&] {
        ui().advance(0.05);
        return dismissed(screen);
    }));
    ASSERT_FALSE(statLines().empty());
    // The loaded line carries the playlist's URL, not a segment's.
    EXPECT_EQ(statLines()[0], "VideoLoaded: " + kValues + server().url("/live/live.m3u8"));
}
