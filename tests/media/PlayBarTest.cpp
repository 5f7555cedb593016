// The play bar: its taps reach the delegate, it takes the theme, and in a content screen it shows
// what the real player plays (an MP3 file, a radio stream from the test server), driven by the
// player's notifications; pictures of paused, playing audio and playing radio.
#include <gtest/gtest.h>

#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "media/JVPlayBar.h"
#include "media/SoundPlayerManager.h"
#include "pf/media/MoviePlayerController.h"
#include "pf/runtime/Reachability.h"
#include "support/base/NetworkStatus.h"
#include "support/media/MediaFiles.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"
#include "support/ui/UiDriver.h"
#include "ui/JovaBaseViewController.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"
#include "ui/ZVNavigationBarDecorator.h"

namespace {

// Builds the artifact path for a picture, e.g. ("JVPlayBar", "paused") gives artifactsDir() +
// "/screens/JVPlayBar-paused.png".
std::string screenPNG(const std::string& className, const std::string& state) {
    return pftest::UiDriver::artifactsDir() + "/screens/" + className + "-" + state + ".png";
}

// Records each delegate callback by name in call order, so a test can compare the whole sequence
// in one expectation.
struct Taps : JVPlayBarDelegate {
    std::vector<std::string> calls;
    void playButtonPressedAtPlayBar(JVPlayBarView&) override { calls.push_back("play"); }
    void pauseButtonPressedAtPlayBar(JVPlayBarView&) override { calls.push_back("pause"); }
    void stopButtonPressedAtPlayBar(JVPlayBarView&) override { calls.push_back("stop"); }
};

// A minimal screen on the shared base controller; the play icon and play bar the third test reads
// are inherited, and this subclass only sets a white background and a custom title.
class ContentScreen : public JovaBaseViewController {
public:
    void viewDidLoad() override {
        JovaBaseViewController::viewDidLoad();
        view()->setBackgroundColor(pf::Color::white());
        JV::setCustomTitle(*navigationItem(), "资讯");
    }
};

}  // namespace

TEST(JVPlayBar, ButtonsTellTheDelegateWithTheBar) {
    // make() returns the base view type; the cast checks that the factory builds a JVPlayBar.
    auto bar = std::dynamic_pointer_cast<JVPlayBar>(JVPlayBarView::make());
    ASSERT_TRUE(bar) << "registered as JVPlayBar";
    // No delegate: a tap does nothing.
    bar->playButton()->sendActionsForControlEvents(pf::Control::TouchUpInside);
    auto taps = std::make_shared<Taps>();
    // Once a delegate is set, the taps below must arrive in the order sent: pause, then play, then
    // stop.
    bar->setDelegate(taps);
    bar->pauseButton()->sendActionsForControlEvents(pf::Control::TouchUpInside);
    bar->playButton()->sendActionsForControlEvents(pf::Control::TouchUpInside);
    bar->stopButton()->sendActionsForControlEvents(pf::Control::TouchUpInside);
    EXPECT_EQ(taps->calls, (std::vector<std::string>{"pause", "play", "stop"}));
    // Drops the test's reference to the delegate before one more tap; the test requires only that
    // this tap completes.
    taps.reset();
    bar->stopButton()->sendActionsForControlEvents(pf::Control::TouchUpInside);
}

TEST(JVPlayBar, TakesTheThemeOnEveryConfig) {
    auto bar = pf::make<JVPlayBar>();
    auto& theme = ScreenServices::currentThemeManager();
    // Each expectation below compares against the current theme manager's value for the same key,
    // so renaming a key in the bar breaks only the matching line.
    bar->configView();
    EXPECT_EQ(bar->contentBar()->backgroundColor(), theme.getColorDicWithKey("kPublicAudiobarBgColor"));
    EXPECT_EQ(bar->titleLabel()->textColor(), theme.getColorDicWithKey("kPublicAudiobarTextColor"));
    EXPECT_EQ(bar->titleLabel()->font().pointSize, theme.fontsizeWithIdentifier("kPublicAudiobarTextSize"));
    EXPECT_TRUE(bar->stopButton()->currentImage());
    EXPECT_TRUE(bar->pausedImageView()->image());
    EXPECT_TRUE(bar->playingImageView()->image());
    // After configuration the bar's frame is 320 by 40, whatever size it was made with.
    EXPECT_EQ(bar->frame().size, (pf::Size{320, 40}));
}

TEST(JVPlayBar, InAContentScreenItShowsWhatThePlayerPlays) {
    pftest::UiDriver ui;
    pftest::TestHttpServer server;
    const pftest::TrustedCa trusted(server.caFile());
    // Pins reachability to Wi-Fi for this scope, so the radio stream from the test server starts
    // without a mobile-network prompt.
    const pftest::NetworkStatus network(pf::Reachability::ReachableViaWiFi);
    server.respond("/radio.mp3",
                   {.status = 200, .body = pftest::MediaFiles::read(pftest::MediaFiles::mp3(3.0)).toString()});
    auto player = SoundPlayerManager::sharedInstance();
    // For this scope, screens that ask ScreenServices for the sound player get this shared
    // instance, which is what ties the screen's bar to the player driven below.
    ScreenServices::Replacement playing({.soundPlayer = player});
    auto screen = pf::make<ContentScreen>();
    auto nav = ZVPortraitNavigationController::withRootViewController(screen);
    ZVNavigationBarDecorator::decorateNavigationController(nav);
    ui.window().setRootViewController(nav);
    ui.layout();

    // Polls until the player reports the state, drains queued main-loop work so the state
    // notification has reached the screen, then moves the UI clock 0.2 s for the bar to update.
    auto waitFor = [&](int32_t state) {
        ASSERT_TRUE(pftest::runUntil([&] { return player->getPlayerState() == state; }));
        pftest::drainRunLoop();
        ui.advance(0.2);
    };
    // The bar's content sits above the top edge (negative y) while hidden; a tap on the screen's
    // play icon slides it in. The tap is made only when hidden, and after 0.2 s the content must
    // rest at y 0.
    auto showBar = [&] {
        auto icon = screen->playButton();
        ASSERT_TRUE(icon);
        if (screen->playBar()->contentBar()->frame().origin.y < 0) {
            ASSERT_TRUE(ui.tap(icon));
        }
        ui.advance(0.2);
        ASSERT_EQ(screen->playBar()->contentBar()->frame().origin.y, 0);
    };
    auto shown = [&](const pf::Ref<pf::View>& v) { return ui.isVisible(v); };

    player->setPlayerSource("云中漫步");
    auto clip =
        SoundIdentifier::identifierWithInfoId("info-7", pftest::MediaFiles::asOwnClip(pftest::MediaFiles::mp3(3.0)));
    // A local-file identifier is the form that plays a clip from disk; the same path without it
    // does not play.
    clip->setIsLoacalFile(true);
    player->startPlaySoundWithIdentifier(clip, SoundPlayerManager::Audio);
    waitFor(SoundPlayerManager::Playing);
    showBar();
    auto bar = screen->playBar();
    ASSERT_TRUE(std::dynamic_pointer_cast<JVPlayBar>(bar));
    // The title joins the source set above with the audio wording; the paused title differs only
    // in its first word.
    EXPECT_EQ(bar->titleLabel()->text(), "正在播放来自 云中漫步 的语音");
    EXPECT_TRUE(shown(bar->pauseButton()));
    EXPECT_TRUE(shown(bar->playingImageView()));
    EXPECT_FALSE(shown(bar->playButton()));
    ui.writePNG(screenPNG("JVPlayBar", "playing-audio"));

    // The bar's pause button pauses the player; its play button resumes it.
    ASSERT_TRUE(ui.tap(bar->pauseButton()));
    // The state the bar's pause tap causes; the bar then shows play and the paused image instead
    // of pause.
    waitFor(SoundPlayerManager::Paused);
    showBar();
    EXPECT_EQ(bar->titleLabel()->text(), "暂停播放来自 云中漫步 的语音");
    EXPECT_TRUE(shown(bar->playButton()));
    EXPECT_TRUE(shown(bar->pausedImageView()));
    EXPECT_FALSE(shown(bar->pauseButton()));
    ui.writePNG(screenPNG("JVPlayBar", "paused"));
    ASSERT_TRUE(ui.tap(bar->playButton()));
    waitFor(SoundPlayerManager::Playing);

    // Radio: no pause, no playing image.
    player->setPlayerSource("游戏电台");
    // The same shared player switched to a radio stream; the bar object stays the same, only its
    // contents change.
    player->startPlaySoundWithIdentifier(SoundIdentifier::identifierWithInfoId("r1", server.url("/radio.mp3")),
                                         SoundPlayerManager::Radio);
    waitFor(SoundPlayerManager::Playing);
    showBar();
    EXPECT_EQ(bar->titleLabel()->text(), "正在播放来自 游戏电台 的电台");
    // In radio mode the bar shows only the stop button, with no pause button and no playing image.
    EXPECT_FALSE(shown(bar->pauseButton()));
    EXPECT_FALSE(shown(bar->playingImageView()));
    EXPECT_TRUE(shown(bar->stopButton()));
    ui.writePNG(screenPNG("JVPlayBar", "playing-radio"));

    // Stop: the bar slides out and the icon goes.
    ASSERT_TRUE(ui.tap(bar->stopButton()));
    // After stop the bar is hidden and the screen no longer offers a play icon.
    waitFor(SoundPlayerManager::Stopped);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(screen->playButton());
}
