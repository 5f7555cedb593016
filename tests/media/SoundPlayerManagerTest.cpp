/*
 * Exercises the shared SoundPlayerManager singleton: how its engine's states become player states,
 * idle-timer changes and notices, its titles, resuming by URL, mobile-network prompts, sound
 * identity, audio and radio replacing each other, which addresses may play, and clips played from
 * memory. The PlayerTest fixture pins the network to Wi-Fi with cellular play allowed and collects
 * every play-state notice. Because the instance outlives each test, TearDown stops it, clears its
 * title and waits for its engine to go. Tests start sounds through startPlaySoundWithIdentifier or
 * startPlayAudioWithData, then poll getPlayerState on the run loop, since the engine reports on
 * the main thread.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "media/AmrClip.h"
#include "media/SoundPlayerManager.h"
#include "media/StreamingAudioEngine.h"
#include "pf/media/MoviePlayerController.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Reachability.h"
#include "pf/ui/Application.h"
#include "support/api/SessionAsFound.h"
#include "support/base/NetworkStatus.h"
#include "support/media/MediaFiles.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"
#include "support/ui/UiDriver.h"
#include "support/ui/UiDriverAlerts.h"
#include "ui/ZVSimpleHUD.h"

namespace {

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWiFi);
        ApiServices::currentRunInfo().setCellularNetworkPlayAllowed(true);
        // The empty object filter accepts play-state notices from any sender; each notice's object
        // is kept as a string.
        token = pf::NotificationCenter::defaultCenter().addObserverForName(
            kKeyOfPlayStateChangeNotification, {},
            [this](const pf::Notification& n) { notices.push_back(n.object().stringValue()); });
    }
    void TearDown() override {
        // Stopping and clearing the title matter because the same instance serves the next test;
        // the engine is given up to 1 s to be released.
        player->stopPlay();
        player->setPlayerTitle("");
        pftest::runUntil([&] { return !player->audioPlayer(); }, 1);
        // A failure's HUD goes with the test, and its fade-in ends on the test's clock: left
        // halfway, it would still ask for frames in the next test.
        ZVSimpleHUD::hideAnimated(false);
        ui.advance(1.0);
    }
    // Runs until the player reaches a state (the engine reports through the main thread).
    void waitFor(int32_t state) {
        // On a timeout the message shows the state the player did reach.
        ASSERT_TRUE(pftest::runUntil([&] { return player->getPlayerState() == state; })) << player->getPlayerState();
        pftest::drainRunLoop();
    }
    // Marking the identifier as a local file is what lets a path on disk play; the same path
    // without the mark starts nothing.
    static pf::Ref<SoundIdentifier> local(const std::string& path) {
        auto id = SoundIdentifier::identifierWithInfoId("info-1", path);
        id->setIsLoacalFile(true);
        return id;
    }
    bool idleTimerOff() { return pf::Application::sharedApplication().isIdleTimerDisabled(); }

    // The network and the permission to play on the cellular one, which the tests change.
    const pftest::NetworkStatus network_;
    const pftest::SessionAsFound session_;
    pftest::UiDriver ui;
    pftest::TestHttpServer server;
    // Declared after server, so server exists when its CA file is read here.
    const pftest::TrustedCa trusted_{server.caFile()};
    // The shared instance, identical across tests, which is why TearDown resets it.
    pf::Ref<SoundPlayerManager> player = SoundPlayerManager::sharedInstance();
    std::vector<std::string> notices;
    pf::Ref<pf::Object> token;
};

}  // namespace

// Each step clears notices, acts, waits for the state, and checks that the idle timer is off only
// while playing and that at least one notice came.
TEST_F(PlayerTest, EngineStatesBecomePlayerStatesIdleTimerAndNotices) {
    const std::string mp3 = pftest::MediaFiles::asOwnClip(pftest::MediaFiles::mp3(3.0));
    player->setPlayerSource("小梅");
    player->startPlaySoundWithIdentifier(local(mp3), SoundPlayerManager::Audio);
    EXPECT_EQ(player->getPlayingUrl(), mp3);
    EXPECT_EQ(player->playerTitle(), "正在播放来自 小梅 的语音");
    const struct {
        const char* step;
        std::function<void()> act;
        int32_t state;
        bool idleTimerOff;
    } steps[] = {
        {"started", [] {}, SoundPlayerManager::Playing, true},
        {"paused", [&] { player->pausePlay(); }, SoundPlayerManager::Paused, false},
        {"resumed", [&] { player->resumePlay(); }, SoundPlayerManager::Playing, true},
        {"stopped", [&] { player->stopPlay(); }, SoundPlayerManager::Stopped, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        notices.clear();
        s.act();
        waitFor(s.state);
        EXPECT_EQ(idleTimerOff(), s.idleTimerOff);
        ASSERT_FALSE(notices.empty());
    }
    // After stop the source is the empty string, the playing URL is empty and no identifier
    // remains.
    EXPECT_EQ(player->playerSource(), "");  // the empty text, not nothing
    EXPECT_EQ(player->getPlayingUrl(), "");
    EXPECT_FALSE(player->identifier());
}

// Another's engine (a voice clip played elsewhere) is not the player's: its reports leave the
// player stopped, also after a sound of the player's own has ended.
TEST_F(PlayerTest, AnotherEnginesReportsAreNotThePlayers) {
    const std::string mp3 = pftest::MediaFiles::asOwnClip(pftest::MediaFiles::mp3(3.0));
    player->startPlaySoundWithIdentifier(local(mp3), SoundPlayerManager::Audio);
    waitFor(SoundPlayerManager::Playing);
    player->stopPlay();
    waitFor(SoundPlayerManager::Stopped);
    // An engine made directly, outside the player, for the same file.
    auto other = StreamingAudioEngine::initWithURLString(mp3);
    other->start();
    // Waits until that engine plays and has settled, then drains the run loop so any report it
    // sends has had its chance to reach the player.
    ASSERT_TRUE(pftest::runUntil([&] { return other->state() == StreamingAudioEngine::Playing && other->settled(); }));
    pftest::drainRunLoop();
    EXPECT_EQ(player->getPlayerState(), SoundPlayerManager::Stopped);
    other->stop();
}

TEST_F(PlayerTest, TitlesFollowTheSourceAndTheState) {
    const std::string mp3 = pftest::MediaFiles::asOwnClip(pftest::MediaFiles::mp3(3.0));
    player->startPlaySoundWithIdentifier(local(mp3), SoundPlayerManager::Audio);
    // The title is set at the call, before the engine reports; with no source it uses the shorter
    // wording.
    EXPECT_EQ(player->playerTitle(), "正在播放语音");
    waitFor(SoundPlayerManager::Playing);
    player->pausePlay();
    EXPECT_EQ(player->playerTitle(), "暂停播放语音");
    waitFor(SoundPlayerManager::Paused);
    player->setPlayerSource("老王");
    player->resumePlay();
    EXPECT_EQ(player->playerTitle(), "正在播放来自 老王 的语音");
    waitFor(SoundPlayerManager::Playing);
    player->pausePlay();
    EXPECT_EQ(player->playerTitle(), "暂停播放来自 老王 的语音");
    waitFor(SoundPlayerManager::Paused);
    // Resume only from paused; pause only while playing.
    player->pausePlay();
    EXPECT_EQ(player->getPlayerState(), SoundPlayerManager::Paused);
    player->stopPlay();
    player->resumePlay();
    EXPECT_EQ(player->getPlayerState(), SoundPlayerManager::Stopped);
    EXPECT_FALSE(player->audioPlayer());
}

TEST_F(PlayerTest, PlayingThePausedUrlAgainResumesIt) {
    const std::string mp3 = pftest::MediaFiles::asOwnClip(pftest::MediaFiles::mp3(3.0));
    player->startPlaySoundWithIdentifier(local(mp3), SoundPlayerManager::Audio);
    waitFor(SoundPlayerManager::Playing);
    auto engine = player->audioPlayer();
    player->pausePlay();
    waitFor(SoundPlayerManager::Paused);
    // The URL that is paused: the same engine resumes. Another URL replaces the engine and leaves
    // the old one idle.
    player->playAudioWithUrl(mp3);
    waitFor(SoundPlayerManager::Playing);
    EXPECT_EQ(player->audioPlayer(), engine);
    player->playAudioWithUrl(pftest::MediaFiles::asOwnClip(pftest::MediaFiles::mp3(2.0)));
    EXPECT_NE(player->audioPlayer(), engine);
    EXPECT_TRUE(engine->isIdle());
}

TEST_F(PlayerTest, MobileNetworkPrompts) {
    const std::string mp3 = pftest::MediaFiles::asOwnClip(pftest::MediaFiles::mp3(1.0));
    server.respond("/tone.mp3", {.status = 200, .body = pftest::MediaFiles::read(mp3).toString()});
    // On WWAN a network identifier prompts before anything plays: two buttons when cellular play
    // is allowed, one when not.
    pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWWAN);
    const struct {
        const char* name;
        bool allowed;
        const char* message;
        const char* press;
        bool plays;
    } cases[] = {
        {"allowed, cancelled", true, "使用2G/3G网络会产生流量费，确定播放？", "取消", false},
        {"allowed, played", true, "使用2G/3G网络会产生流量费，确定播放？", "播放", true},
        {"not allowed", false, "2G/3G网络会导致播放不流畅，请使用WiFi网络", "确定", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ApiServices::currentRunInfo().setCellularNetworkPlayAllowed(c.allowed);
        player->startPlaySoundWithIdentifier(SoundIdentifier::identifierWithInfoId("i", server.url("/tone.mp3")),
                                             SoundPlayerManager::Audio);
        auto alert = pftest::visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), c.message);
        EXPECT_EQ(alert->numberOfButtons(), c.allowed ? 2 : 1);
        ASSERT_TRUE(pftest::pressAlertButton(ui, c.press));
        // Only the play button creates an engine; the state is still Stopped right after the
        // press, before the engine reports.
        EXPECT_EQ(bool(player->audioPlayer()), c.plays);
        EXPECT_EQ(player->getPlayerState(), SoundPlayerManager::Stopped);
        player->stopPlay();
    }
    // Local files and chat clips never ask.
    auto chat = SoundIdentifier::identifierWithInfoId(std::nullopt, server.url("/tone.mp3"));
    chat->setIsChat(true);
    for (const auto& id : {local(mp3), chat}) {
        player->startPlaySoundWithIdentifier(id, SoundPlayerManager::Audio);
        EXPECT_FALSE(pftest::visibleAlert());
        EXPECT_TRUE(player->audioPlayer());
        player->stopPlay();
    }
}

// Two identifiers match when both URL and info id match, or when their sound bytes match whatever
// else differs; a null never matches.
TEST_F(PlayerTest, SameSoundByUrlAndInfoOrElseByClipBytes) {
    auto current = SoundIdentifier::identifierWithInfoId("info-1", "https://x/a.amr");
    current->setSoundData(pf::Data::fromString("clip"));
    player->setIdentifier(current);
    auto make = [](std::optional<std::string> info, std::optional<std::string> url, std::optional<std::string> data) {
        auto id = SoundIdentifier::identifierWithInfoId(std::move(info), std::move(url));
        if (data) id->setSoundData(pf::Data::fromString(*data));
        return id;
    };
    const struct {
        const char* name;
        pf::Ref<SoundIdentifier> other;
        bool equal;
    } cases[] = {
        {"nil", nullptr, false},
        {"same url and info", make("info-1", "https://x/a.amr", std::nullopt), true},
        {"same url, other info", make("info-2", "https://x/a.amr", std::nullopt), false},
        {"same url, other info, same bytes", make("info-2", "https://x/a.amr", "clip"), true},
        {"nothing in common but the bytes", make(std::nullopt, std::nullopt, "clip"), true},
        {"other bytes", make(std::nullopt, "https://x/b.amr", "other"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(player->isEqualWithSoundIdentifer(c.other), c.equal) << c.name;
    // Missing fields are never equal, not even to other missing fields.
    player->setIdentifier(SoundIdentifier::identifierWithInfoId(std::nullopt, std::nullopt));
    EXPECT_FALSE(player->isEqualWithSoundIdentifer(SoundIdentifier::identifierWithInfoId(std::nullopt, std::nullopt)));
    player->setIdentifier(nullptr);
}

// Starting radio discards the audio engine, leaving it idle; the radio player is audio-only.
// Pausing radio stops it, and starting audio discards radio.
TEST_F(PlayerTest, AudioAndRadioReplaceEachOther) {
    server.respond("/radio.mp3",
                   {.status = 200, .body = pftest::MediaFiles::read(pftest::MediaFiles::mp3(3.0)).toString()});
    player->startPlaySoundWithIdentifier(local(pftest::MediaFiles::asOwnClip(pftest::MediaFiles::mp3(3.0))),
                                         SoundPlayerManager::Audio);
    waitFor(SoundPlayerManager::Playing);
    auto engine = player->audioPlayer();

    player->setPlayerSource("电台一");
    player->startPlaySoundWithIdentifier(SoundIdentifier::identifierWithInfoId("r", server.url("/radio.mp3")),
                                         SoundPlayerManager::Radio);
    EXPECT_FALSE(player->audioPlayer());
    EXPECT_TRUE(engine->isIdle());
    ASSERT_TRUE(player->radioPlayer());
    EXPECT_TRUE(player->radioPlayer()->isAudioOnly());
    EXPECT_EQ(player->getPlayType(), SoundPlayerManager::Radio);
    EXPECT_EQ(player->playerTitle(), "正在播放来自 电台一 的电台");
    waitFor(SoundPlayerManager::Playing);
    EXPECT_TRUE(idleTimerOff());

    // Radio has no pause: pausing stops it.
    player->pausePlay();
    EXPECT_FALSE(player->radioPlayer());
    EXPECT_EQ(player->getPlayerState(), SoundPlayerManager::Stopped);
    EXPECT_FALSE(idleTimerOff());

    // An empty source leaves the radio title as it was.
    player->setPlayerSource("");
    player->setPlayerTitle("旧标题");
    player->startPlaySoundWithIdentifier(SoundIdentifier::identifierWithInfoId("r", server.url("/radio.mp3")),
                                         SoundPlayerManager::Radio);
    EXPECT_EQ(player->playerTitle(), "旧标题");
    waitFor(SoundPlayerManager::Playing);
    player->startPlaySoundWithIdentifier(local(pftest::MediaFiles::asOwnClip(pftest::MediaFiles::mp3(2.0))),
                                         SoundPlayerManager::Audio);
    EXPECT_FALSE(player->radioPlayer());
    EXPECT_EQ(player->getPlayType(), SoundPlayerManager::Audio);
    waitFor(SoundPlayerManager::Playing);
}

TEST_F(PlayerTest, PostMediaPlaysOnlyFromTheNetwork) {
    const std::string own = pftest::MediaFiles::asOwnClip(pftest::MediaFiles::mp3(1.0));
    // A named pipe in the app's support folder, removed first in case an earlier run left one, and
    // again after the loop.
    const std::string fifo = ZVSandbox::appSupportPath() + "/post-fifo.mp3";
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Addresses that come with a post or a message: as audio and as radio, none of them plays,
    // not even the application's own clip named by a post.
    for (const std::string& address :
         {std::string("file:///etc/passwd"), std::string("/etc/passwd"), std::string("/dev/zero"), fifo, own,
          std::string("data:audio/mpeg;base64,SUQz"), std::string("javascript:alert(1)")}) {
        SCOPED_TRACE(address);
        // Each address is tried as audio and as radio, then as a chat clip; none may create an
        // engine or leave the player in any state but Stopped.
        for (int32_t type : {int32_t(SoundPlayerManager::Audio), int32_t(SoundPlayerManager::Radio)}) {
            player->startPlaySoundWithIdentifier(SoundIdentifier::identifierWithInfoId("post", address), type);
            EXPECT_FALSE(player->audioPlayer());
            EXPECT_FALSE(player->radioPlayer());
            EXPECT_EQ(player->getPlayerState(), SoundPlayerManager::Stopped);
        }
        auto chat = SoundIdentifier::identifierWithInfoId(std::nullopt, address);
        chat->setIsChat(true);
        player->startPlaySoundWithIdentifier(chat, SoundPlayerManager::Audio);
        EXPECT_FALSE(player->audioPlayer());
    }
    std::filesystem::remove(fifo);
    // The write screen's own recording, by path, still plays.
    player->startPlaySoundWithIdentifier(local(own), SoundPlayerManager::Audio);
    waitFor(SoundPlayerManager::Playing);
}

TEST_F(PlayerTest, AClipFromMemoryIsWrittenToItsOwnFileAndPlayed) {
    // 8000 samples of the constant value 1000, encoded as AMR.
    std::vector<int16_t> pcm(8000, 1000);
    const pf::Data clip = AmrClip::encode(pcm);
    player->startPlayAudioWithData(clip);
    ASSERT_TRUE(player->identifier());
    // The bytes are written to a new file in the temp audio folder, whose path becomes the
    // identifier's URL; identity then rests on the bytes.
    const std::string first = *player->identifier()->url();
    EXPECT_EQ(std::filesystem::path(first).parent_path().string(), SoundPlayerManager::getTempAudioDir());
    EXPECT_EQ(pftest::MediaFiles::read(first), clip);
    EXPECT_TRUE(player->isEqualWithSoundIdentifer([&] {
        auto other = SoundIdentifier::identifierWithInfoId(std::nullopt, std::nullopt);
        other->setSoundData(clip);
        return other;
    }()));
    waitFor(SoundPlayerManager::Playing);
    // The same moment twice still gives two files.
    player->startPlayAudioWithData(clip);
    EXPECT_NE(*player->identifier()->url(), first);
    player->stopPlay();
    // Clearing removes the temp audio folder itself, not only its files.
    SoundPlayerManager::clearTempAudioFile();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(first).parent_path()));
}

TEST_F(PlayerTest, AClipThatCannotBeWrittenShowsAFailureAndStartsNothing) {
    // Cleared first so the path is free before a plain file is put where the folder belongs.
    SoundPlayerManager::clearTempAudioFile();
    // A plain file where the clip folder belongs.
    const std::string folder = ZVSandbox::appSupportPath() + "/" + SoundPlayerManager::kTempAudioFolder;
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path());
    std::ofstream(folder) << "in the way";
    // Writing the clip fails, so no engine and no identifier remain, and the HUD shows the failure
    // text.
    player->startPlayAudioWithData(AmrClip::encode(std::vector<int16_t>(1600, 100)));
    EXPECT_FALSE(player->audioPlayer());
    EXPECT_FALSE(player->identifier());
    auto texts = ui.visibleTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "播放失败"), texts.end());
    std::filesystem::remove(folder);
}

TEST_F(PlayerTest, AnEngineFailureShowsTheHud) {
    // An empty body gives the engine nothing to play; the failure HUD appears, and TearDown hides
    // it.
    server.respond("/broken.mp3", {.status = 200, .body = ""});
    auto id = SoundIdentifier::identifierWithInfoId("i", server.url("/broken.mp3"));
    player->startPlaySoundWithIdentifier(id, SoundPlayerManager::Audio);
    ASSERT_TRUE(pftest::runUntil([&] {
        auto texts = ui.visibleTexts();
        return std::find(texts.begin(), texts.end(), "播放失败") != texts.end();
    }));
}
