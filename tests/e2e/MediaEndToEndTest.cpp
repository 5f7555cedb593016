// Sound and video of the portal's sample infos, end to end: the seed infos are read by the
// client's models, their media fetched from the in-process portal over verified HTTPS, played by
// the application's player on the device-less output and the manual clock, and driven from a
// content screen's play bar; the video plays to its end in the player screen, which records its
// statistics. Nothing on either side is scripted.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "api/RunInfo.h"
#include "media/JVPlayBar.h"
#include "media/JVPlayerViewController.h"
#include "media/SoundPlayerManager.h"
#include "model/AudioInfoSummary.h"
#include "model/AudioItem.h"
#include "model/InfoSummary.h"
#include "model/VideoInfoSummary.h"
#include "model/VideoItem.h"
#include "pf/foundation/Json.h"
#include "pf/media/MoviePlayerController.h"
#include "pf/net/HttpConnection.h"
#include "pf/runtime/Reachability.h"
#include "support/media/MoviePacing.h"
#include "support/screens/ScreenTest.h"
#include "support/zvkits/ConsoleSink.h"
#include "ui/JovaBaseViewController.h"
#include "ui/ScreenServices.h"
#include "ui/UINavigationItemJV.h"

namespace {

// A bare screen for the play bar to live in: the play icon and the bar that the tests reach come
// from JovaBaseViewController. This class adds only a white background and a custom title.
class ContentScreen : public JovaBaseViewController {
public:
    void viewDidLoad() override {
        JovaBaseViewController::viewDidLoad();
        view()->setBackgroundColor(pf::Color::white());
        JV::setCustomTitle(*navigationItem(), "资讯");
    }
};

// The sample infos of the portal's seed, as the client's models read them.
std::vector<pf::Ref<InfoSummary>> seedInfos() {
    // A missing or unreadable seed file gives an empty text. The parse then fails or finds no
    // "infos" array, and the empty result makes the tests' ASSERT on firstOf fail instead of
    // crashing.
    std::ifstream in(std::string(PORTAL_SEED_DIR) + "/infos.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<pf::Ref<InfoSummary>> out;
    auto json = pf::Json::parse(text);
    // A failed parse, or an "infos" value that is not an array, leaves infos null, and nothing is
    // pushed.
    const pf::Array* infos = json ? (*json)["infos"].asArray() : nullptr;
    if (infos)
        for (const pf::Value& v : *infos) out.push_back(InfoSummary::infoSummaryWithDictionary(v));
    return out;
}

// Answers the first summary whose dynamic type is T, found with dynamic_pointer_cast in seed
// order. It answers null when none matches.
template <class T>
pf::Ref<T> firstOf(const std::vector<pf::Ref<InfoSummary>>& infos) {
    for (const auto& i : infos)
        if (auto t = std::dynamic_pointer_cast<T>(i)) return t;
    return nullptr;
}

class MediaEndToEnd : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The reachability status is set to Wi-Fi before the screen is shown, so every network
        // check the player or screen makes sees Wi-Fi.
        pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWiFi);
        screen = show(pf::make<ContentScreen>());
    }
    void TearDown() override {
        // The player is the process-wide shared instance, so it is stopped here before the base
        // teardown. Otherwise a test's playback would carry into the next one.
        player->stopPlay();
        ScreenTest::TearDown();
    }
    // Runs the loop until the player reports the given state, within runUntil's limit of 20, and
    // prints the state it last saw on failure. Draining the run loop and advancing the UI by 0.2
    // then lets the screen's reactions to the change, such as the bar moving, finish before the
    // test looks.
    void waitFor(int32_t state) {
        ASSERT_TRUE(pftest::runUntil([&] { return player->getPlayerState() == state; }, 20))
            << player->getPlayerState();
        pftest::drainRunLoop();
        ui().advance(0.2);
    }
    // Slides the bar in from the navigation-bar icon, as a person would.
    pf::Ref<JVPlayBarView> showBar() {
        auto icon = screen->playButton();
        EXPECT_TRUE(icon);
        // A content bar with a negative origin.y sits above the top and is hidden, so only then is
        // the icon tapped. A bar already in view is left as it is. A missing icon fails the EXPECT
        // but still returns the bar.
        if (icon && screen->playBar()->contentBar()->frame().origin.y < 0) ui().tap(icon);
        ui().advance(0.2);
        return screen->playBar();
    }

    // The shared player is the one the tests drive directly, and it is also installed as the
    // screens' sound player for the fixture's lifetime.
    pf::Ref<SoundPlayerManager> player = SoundPlayerManager::sharedInstance();
    ScreenServices::Replacement playing{{.soundPlayer = player}};
    pf::Ref<ContentScreen> screen;
};

}  // namespace

// Both seed audio items go through the same cycle. Their URLs are paths on the portal, so each is
// prefixed with the portal's origin.
TEST_F(MediaEndToEnd, TheAudioInfoPlaysPausesResumesAndStopsFromThePlayBar) {
    auto audio = firstOf<AudioInfoSummary>(seedInfos());
    ASSERT_TRUE(audio);
    ASSERT_EQ(audio->audioItems()->size(), 2u);
    const auto& items = *audio->audioItems();
    for (const auto& item : items) {
        SCOPED_TRACE(item->url());
        const std::string url = portal()->origin() + item->url();
        // The source name set here is what the bar's title quotes, as the check on titleLabel
        // below shows.
        player->setPlayerSource("星港资讯");
        player->startPlaySoundWithIdentifier(SoundIdentifier::identifierWithInfoId(audio->infoId(), url),
                                             SoundPlayerManager::Audio);
        waitFor(SoundPlayerManager::Playing);
        EXPECT_EQ(player->getPlayingUrl(), url);
        auto bar = showBar();
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->titleLabel()->text(), "正在播放来自 星港资讯 的语音");
        // Half a second of playback runs before the pause, so the pause interrupts sound that has
        // really started.
        ui().advance(0.5);
        ASSERT_TRUE(ui().tap(bar->pauseButton()));
        waitFor(SoundPlayerManager::Paused);
        // The bar is fetched again through showBar after each state change. If it has slid off the
        // top, this brings it back in.
        bar = showBar();
        ASSERT_TRUE(ui().tap(bar->playButton()));
        waitFor(SoundPlayerManager::Playing);
        bar = showBar();
        ASSERT_TRUE(ui().tap(bar->stopButton()));
        waitFor(SoundPlayerManager::Stopped);
        // After a stop, the navigation bar no longer offers the play icon, and the player holds no
        // URL.
        EXPECT_FALSE(screen->playButton());
        EXPECT_EQ(player->getPlayingUrl(), "");
    }
}

TEST_F(MediaEndToEnd, TheVoiceClipIsDecodedAndPlaysToItsEnd) {
    auto audio = firstOf<AudioInfoSummary>(seedInfos());
    ASSERT_TRUE(audio);
    // The second audio item is the voice clip. The .amr check below fails the test if the seed's
    // item order changes.
    const std::string url = portal()->origin() + (*audio->audioItems())[1]->url();
    ASSERT_NE(url.find(".amr"), std::string::npos);
    player->startPlaySoundWithIdentifier(SoundIdentifier::identifierWithInfoId(audio->infoId(), url),
                                         SoundPlayerManager::Audio);
    waitFor(SoundPlayerManager::Playing);
    auto engine = player->audioPlayer();
    ASSERT_TRUE(engine);
    // The clip is decoded to 8000 Hz, one channel, 16-bit linear PCM before it reaches the audio
    // queue.
    EXPECT_EQ(engine->audioQueue()->format(), pf::AudioStreamDescription::linearPCM(8000, 1, 16));
    // At most 100 steps of 0.1 s on the manual clock, 10 s in all. Each step syncs the queue,
    // waits for the engine to settle and drains the loop. The loop ends early once the player
    // leaves Playing; a Stopped state with error code 0 then means the clip ran out on its own.
    for (int i = 0; i < 100 && player->getPlayerState() == SoundPlayerManager::Playing; ++i) {
        ui().advance(0.1);
        if (auto q = engine->audioQueue()) q->sync();
        pftest::runUntil([&] { return engine->settled(); });
        pftest::drainRunLoop();
    }
    EXPECT_EQ(player->getPlayerState(), SoundPlayerManager::Stopped);
    EXPECT_EQ(engine->errorCode(), 0);
}

// The range 1000-1999 includes both ends, so a partial answer (206) carries exactly 1000 bytes.
TEST_F(MediaEndToEnd, StaticMediaAnswersRangedRequests) {
    const std::string url = portal()->origin() + "/static/media/song.mp3";
    pf::HttpRequest request(url);
    request.setHeader("Range", "bytes=1000-1999");
    pf::HttpResult result;
    // The synchronous request runs on its own thread, and the test thread waits on the join.
    std::thread([&] { result = pf::HttpConnection::sendSynchronousRequest(request); }).join();
    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(result.statusCode(), 206);
    EXPECT_EQ(result.body.length(), 1000u);
}

// The screen is given an absolute video URL, the author user and the resource id. Playback then
// runs to the end on the manual clock while the log is watched for statistics lines.
TEST_F(MediaEndToEnd, TheVideoPlaysToItsEndAndItsStatisticsAreRecorded) {
    auto video = firstOf<VideoInfoSummary>(seedInfos());
    ASSERT_TRUE(video);
    const auto& item = (*video->videoItems())[0];
    std::mutex mutex;
    std::vector<std::string> stats;
    // The sink's callback and the checks at the end share stats under the mutex. Skipping 7
    // characters drops "[Stat] " so each entry starts at "Video". Each entry is cut at the first
    // CR or LF.
    const pftest::ConsoleSink console(pftest::everyLogLine, [&](std::string_view text) {
        std::lock_guard lock(mutex);
        if (auto p = text.find("[Stat] Video"); p != std::string_view::npos) {
            std::string line(text.substr(p + 7));
            stats.push_back(line.substr(0, line.find_first_of("\r\n")));
        }
    });
    // The author's id and nickname are what the statistics lines report first, as the expected
    // values below show.
    auto author = pf::make<JVUser>();
    author->setUserId("10001");
    author->setNickname("云中漫步");
    auto playerScreen = pf::make<JVPlayerViewController>();
    playerScreen->applyRouteParameters(pf::Dictionary{{"videoUrl", pf::Value(portal()->origin() + item->mediaUrl())},
                                                      {"user", pf::Value(author)},
                                                      {"resId", pf::Value(item->resId())}});
    navigation().presentViewController(playerScreen, true);
    ui().advance(0.5);
    auto movie = playerScreen->moviePlayer();
    // Stepping starts only once the movie reports it is playing, so the steps below advance real
    // playback.
    ASSERT_TRUE(pftest::runUntil(
        [&] { return movie->playbackState() == pf::MoviePlayerController::PlaybackStatePlaying; }, 20));
    // Each 0.1 s step waits until the screen has closed or the movie is ready for the next step,
    // within 100 steps. The loop ends as soon as nothing is presented.
    for (int i = 0; i < 100 && navigation().presentedViewController(); ++i) {
        pftest::runUntil([&] { return !navigation().presentedViewController() || pftest::readyForStep(*movie, 0.1); });
        ui().advance(0.1);
    }
    ASSERT_FALSE(navigation().presentedViewController()) << "the screen closes at the end";
    std::lock_guard lock(mutex);
    // Exactly two statistics lines are expected: one when the video loads and one with the play
    // time. Both carry "userId - nickname; resId - url", and the second ends in "; 5".
    ASSERT_EQ(stats.size(), 2u);
    const std::string values = "10001 - 云中漫步; v9003 - " + portal()->origin() + item->mediaUrl();
    EXPECT_EQ(stats[0], "VideoLoaded: " + values);
    EXPECT_EQ(stats[1], "VideoPlayCostTime: " + values + "; 5");
}
