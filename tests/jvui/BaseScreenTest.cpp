// The base of the content screens on the headless driver, with a recording router, a scripted
// audio player and a test play bar: login prompts, push routing, the reload clock, the
// placeholder, the play bar and its navigation icon, and the refresh result bar.
#include <gtest/gtest.h>

#include "ScreenDoubles.h"
#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Screen.h"
#include "support/screens/ScreenTest.h"
#include "support/ui/UiDriver.h"
#include "ui/JovaBaseViewController.h"
#include "api/ApiNotifications.h"
#include "ui/ThemeManager.h"
#include "ui/UiNotifications.h"
#include "ui/UINavigationItemJV.h"

namespace {

using jvuitest::RecordingRouter;

// A minimal content screen. retries counts each retryLoading call, which the placeholder test
// reads after tapping the retry text. viewDidLoad calls the base first, then sets the background
// and title.
class TestScreen : public JovaBaseViewController {
public:
    int retries = 0;
    void retryLoading() override { ++retries; }
    void viewDidLoad() override {
        JovaBaseViewController::viewDidLoad();
        view()->setBackgroundColor(pf::Color::white());
        JV::setCustomTitle(*navigationItem(), "测试");
    }
};
// Empty subclasses: the push test registers MeScreen under "JVMeViewController" and SubMeScreen
// under its own name as MeScreen's subclass. This sets a listed class and its subclass apart from
// a plain TestScreen.
class MeScreen : public TestScreen {};
class SubMeScreen : public MeScreen {};

// Runs screens on the headless driver with no screen server. The router and player accessors
// return references into doubles, which lives as long as the fixture.
class BaseScreen : public pftest::ScreenTest {
protected:
    BaseScreen() : ScreenTest(pftest::ScreenServer::None) {}
    // Shows a screen of the class (or the given one) on the stack.
    pf::Ref<TestScreen> showScreen(pf::Ref<TestScreen> screen = pf::make<TestScreen>()) { return show(screen); }
    RecordingRouter& router() { return *doubles.router; }
    jvuitest::ScriptedPlayer& player() { return *doubles.player; }

    jvuitest::Doubles doubles;
};

// Stores a fresh user as the current run info's user: a guest gets id "g1", any other login type
// "u1". The tests then expect the screen's login check to follow that user.
void signIn(int32_t loginType) {
    auto user = pf::make<JVUser>();
    user->setUserId(loginType == JVUser::kLoginTypeGuest ? "g1" : "u1");
    user->setLoginType(loginType);
    ApiServices::currentRunInfo().setUser(user);
}

}  // namespace

TEST_F(BaseScreen, CheckLoginStatePromptsOnlyTheGuest) {
    auto screen = showScreen();
    // The user is set after the screen is shown, so the check reads the user at the time of the
    // call, not at the screen's start.
    signIn(JVUser::kLoginTypeGuest);
    EXPECT_FALSE(screen->checkLoginState());
    ASSERT_EQ(router().opened.size(), 1u);
    auto& login = router().opened[0];
    EXPECT_EQ(login.className, "JVLoginViewController");
    EXPECT_EQ(login.presentation, JVRouter::Presentation::Modal);
    // from is weak; lock() gives the presenting controller only while it still lives.
    EXPECT_EQ(login.from.lock(), navigation().self())
        << "presented from the navigation controller when there is no tab bar";
    EXPECT_EQ(pf::Value(login.parameters)["toFirstPageWhenLogined"], pf::Value(false));
    EXPECT_EQ(pf::Value(login.parameters)["forceLogin"], pf::Value(false));

    // Type 0 is taken here as a non-guest login.
    signIn(0);
    EXPECT_TRUE(screen->checkLoginState());
    EXPECT_EQ(router().opened.size(), 1u) << "a signed-in user sees no login screen";

    // forceLogin opens the login screen even for the signed-in user, with both flags set to true.
    screen->forceLogin();
    ASSERT_EQ(router().opened.size(), 2u);
    EXPECT_EQ(pf::Value(router().opened[1].parameters)["toFirstPageWhenLogined"], pf::Value(true));
    EXPECT_EQ(pf::Value(router().opened[1].parameters)["forceLogin"], pf::Value(true));
    // Clears the shared user so later tests don't start signed in.
    ApiServices::currentRunInfo().setUser(nullptr);
}

TEST_F(BaseScreen, PushPayloadsReachTheRouterOnlyForTheTenClassesOnScreen) {
    // Maps the listed name to MeScreen, with JovaBaseViewController as its base. The second call
    // adds SubMeScreen as MeScreen's subclass, which tests that matching follows subclasses.
    pf::ClassRegistry::registerClass("JVMeViewController", std::type_index(typeid(JovaBaseViewController)),
                                     std::type_index(typeid(MeScreen)), {});
    pf::ClassRegistry::registerClass("TestSubMeScreen", std::type_index(typeid(MeScreen)),
                                     std::type_index(typeid(SubMeScreen)), {});
    const struct {
        const char* name;
        pf::Ref<TestScreen> screen;
        bool inWindow;
        size_t payloads;
    } cases[] = {
        {"any other screen", pf::make<TestScreen>(), true, 0},
        {"one of them, not in a window", pf::make<MeScreen>(), false, 0},
        {"one of the ten, on screen", pf::make<MeScreen>(), true, 1},
        {"a subclass of one of them", pf::make<SubMeScreen>(), true, 1},
    };
    pf::Dictionary payload{{"atype", 2}, {"apid", "88"}, {"apname", "云中漫步"}};
    // Case by case: a plain TestScreen gets no payload, and a MeScreen that is only loaded gets
    // none either. A MeScreen on top gets one, and so does a SubMeScreen on top.
    for (const auto& c : cases) {
        // Each screen shown covers the one before: only the top one is in the window.
        if (c.inWindow) showScreen(c.screen);
        else c.screen->loadViewIfNeeded();
        // Cleared before each post, so the count belongs to this case's screen alone.
        router().payloads.clear();
        // The payload goes as the notification's user info, with no sender.
        pf::NotificationCenter::defaultCenter().post(kNotificationPushToOtherController, pf::Value(), payload);
        ASSERT_EQ(router().payloads.size(), c.payloads) << c.name;
        if (c.payloads) {
            EXPECT_EQ(pf::Value(router().payloads[0])["apid"], pf::Value("88"));
        }
    }
}

// The clock resets on each true. The first call is true; after 300 s it is false; after 300.01 s
// it is true. An immediate second call is false again, because the clock started over.
TEST_F(BaseScreen, StickBackendLongEnoughEveryMoreThan300Seconds) {
    auto screen = showScreen();
    EXPECT_TRUE(screen->stickBackendLongEnough()) << "the first call reloads";
    ui().advance(300.0);
    EXPECT_FALSE(screen->stickBackendLongEnough()) << "exactly 300 s is not enough";
    ui().advance(0.01);
    EXPECT_TRUE(screen->stickBackendLongEnough());
    EXPECT_FALSE(screen->stickBackendLongEnough());
}

TEST_F(BaseScreen, ShowLoadingTwiceKeepsOnePlaceholderAndRetryReachesTheScreen) {
    auto screen = showScreen();
    screen->showLoading();
    auto placeholder = screen->loadingBgView();
    ASSERT_TRUE(placeholder);
    // Under the navigation stack, the view is 64 points shorter than the screen.
    EXPECT_FLOAT_EQ(screen->view()->frame().size.height, pf::Screen::main().bounds().size.height - 64);
    ui().layout();
    ui().layout();
    writeScreenshot("JovaBaseViewController-loading");

    // A transport failure (2013) turns the placeholder into its retry state. Tapping the retry
    // text reaches the screen's retryLoading exactly once.
    placeholder->failLoading(pf::Error("kZVHTTPConnectionErrorDomain", 2013), "获取资讯列表");
    ui().layout();
    ASSERT_TRUE(ui().tapText("点这里再让我试试"));
    EXPECT_EQ(screen->retries, 1);

    // A second showLoading reuses the same placeholder: still one JVLoadingView, back to loading
    // with its loading text.
    screen->showLoading();
    EXPECT_EQ(screen->loadingBgView(), placeholder);
    EXPECT_EQ(ui().findAll<JVLoadingView>().size(), 1u);
    EXPECT_TRUE(placeholder->isLoading());
    EXPECT_EQ(placeholder->tipsLabel()->text(), "努力加载中...");
    // The load it shows is the screen's to end; here nothing answers, so the test ends it.
    placeholder->stopLoading();
}

TEST_F(BaseScreen, InfoDetailsArePushedOnceAndOnlyFromTheScreenOnScreen) {
    auto screen = showScreen();
    // A pending info id is pushed on the next appearance and then cleared. A second appearance
    // pushes nothing.
    screen->setInfoIdAutoShow("501");
    screen->viewDidAppear(false);
    ASSERT_EQ(router().opened.size(), 1u);
    EXPECT_EQ(router().opened[0].className, "JVInfoViewController");
    EXPECT_EQ(router().opened[0].presentation, JVRouter::Presentation::Push);
    EXPECT_EQ(pf::Value(router().opened[0].parameters)["infoId"], pf::Value("501"));
    EXPECT_EQ(screen->infoIdAutoShow(), "") << "cleared after its push";
    screen->viewDidAppear(false);
    EXPECT_EQ(router().opened.size(), 1u);

    // The notification's "InfoId" reaches the router as the "infoId" parameter.
    pf::NotificationCenter::defaultCenter().post(kNotificationOfShowInfo, pf::Value(),
                                                 pf::Dictionary{{"InfoId", "502"}});
    ASSERT_EQ(router().opened.size(), 2u);
    EXPECT_EQ(pf::Value(router().opened[1].parameters)["infoId"], pf::Value("502"));

    // This screen is loaded but never put in a window. With two screens listening, the count rises
    // by one, not two.
    auto offscreen = pf::make<TestScreen>();
    offscreen->loadViewIfNeeded();
    pf::NotificationCenter::defaultCenter().post(kNotificationOfShowInfo, pf::Value(),
                                                 pf::Dictionary{{"InfoId", "503"}});
    EXPECT_EQ(router().opened.size(), 3u) << "only the screen in the window pushes";
}

TEST_F(BaseScreen, AccountAndThemeChangesRaiseTheFlags) {
    auto screen = showScreen();
    EXPECT_FALSE(screen->userChanged());
    // Both notifications only raise flags; nothing is reloaded here.
    pf::NotificationCenter::defaultCenter().post(kNotificationOfAccountDidChange);
    pf::NotificationCenter::defaultCenter().post(ThemeManager::ThemeDidChangeNotification);
    EXPECT_TRUE(screen->userChanged());
    EXPECT_TRUE(screen->needChangeTheme());
}

TEST_F(BaseScreen, PlayBarAndIconFollowThePlayer) {
    auto screen = showScreen();
    auto& scripted = player();
    // Per player state and type: whether the navigation icon exists and animates, and which bar
    // buttons and images show. A playing radio shows no pause button and no playing image. A
    // stopped audio removes the icon, but the bar is still configured.
    const struct {
        int32_t state, type;
        bool icon, animating, play, pause, stop, playing, paused;
    } cases[] = {
        {JVSoundPlayer::Paused, JVSoundPlayer::Audio, true, false, true, false, true, false, true},
        {JVSoundPlayer::Playing, JVSoundPlayer::Audio, true, true, false, true, true, true, false},
        {JVSoundPlayer::Playing, JVSoundPlayer::Radio, true, true, false, false, true, false, false},
        {JVSoundPlayer::Stopped, JVSoundPlayer::Audio, false, false, false, true, true, true, false},
    };
    for (const auto& c : cases) {
        scripted.set(c.state, c.type, "正在播放来自 云中漫步 的语音");
        // Gives the screen time to follow the scripted player before its bar and icon are read.
        ui().advance(0.2);
        auto bar = screen->playBar();
        ASSERT_TRUE(bar);
        auto icon = screen->playButton();
        EXPECT_EQ(icon != nullptr, c.icon) << c.state;
        if (icon) {
            EXPECT_EQ(icon->imageView()->isAnimating(), c.animating) << c.state;
        }
        EXPECT_EQ(!bar->playButton()->isHidden(), c.play) << c.state;
        EXPECT_EQ(!bar->pauseButton()->isHidden(), c.pause) << c.state;
        EXPECT_EQ(!bar->stopButton()->isHidden(), c.stop) << c.state;
        EXPECT_EQ(!bar->playingImageView()->isHidden(), c.playing) << c.state;
        EXPECT_EQ(!bar->pausedImageView()->isHidden(), c.paused) << c.state;
        EXPECT_EQ(bar->titleLabel()->text(), "正在播放来自 云中漫步 的语音");
        // TestPlayBar counts its configure calls; above zero shows the bar was updated from the
        // player.
        EXPECT_GT(static_cast<jvuitest::TestPlayBar&>(*bar).configured, 0);
    }
}

TEST_F(BaseScreen, PlayBarSlidesInFromTheIconAndHidesAfterFiveSeconds) {
    auto screen = showScreen();
    doubles.player->set(JVSoundPlayer::Paused, JVSoundPlayer::Audio, "暂停播放来自 云中漫步 的语音");
    auto icon = screen->playButton();
    ASSERT_TRUE(icon);
    auto bar = screen->playBar();
    // The icon is 34 points wide. The bar's content waits above the top until the icon is tapped.
    EXPECT_EQ(icon->frame().size.width, 34);
    EXPECT_LT(bar->contentBar()->frame().origin.y, 0) << "waits above the top";

    ASSERT_TRUE(ui().tap(icon));
    // 0.15 s covers the slide-in; afterwards the content sits at y = 0 across the full 320 points.
    ui().advance(0.15);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->contentBar()->frame().origin.y, 0);
    EXPECT_EQ(bar->frame().size.width, 320);
    ui().layout();
    writeScreenshot("JovaBaseViewController-playbar");

    // The bar's buttons reach the player.
    ASSERT_TRUE(ui().tapText("播放"));
    ASSERT_TRUE(ui().tapText("停止"));
    // The bar's play button resumes the paused player, and stop stops it, in that order.
    EXPECT_EQ(player().calls, (std::vector<std::string>{"resume", "stop"}));

    ui().advance(4.5);
    EXPECT_FALSE(bar->isHidden()) << "still down before 5 s";
    // Since the tap, 4.5 s plus 0.66 s have passed: past the 5 s hold and the slide-out, so the
    // bar is hidden and back above the top.
    ui().advance(0.5 + 0.16);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_LT(bar->contentBar()->frame().origin.y, 0);

    // Stopping while shown slides the bar out and removes the icon.
    ui().tap(icon);
    ui().advance(0.2);
    // Stopping while the bar is down hides it again and removes the navigation icon.
    doubles.player->set(JVSoundPlayer::Stopped, JVSoundPlayer::Audio, "");
    ui().advance(0.2);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(screen->playButton());
}

TEST_F(BaseScreen, NoPlayBarWhenHiddenOrNoneIsRegistered) {
    auto hiding = pf::make<TestScreen>();
    // With setHideAudioBar(true), a playing player creates neither bar nor icon.
    hiding->setHideAudioBar(true);
    showScreen(hiding);
    player().set(JVSoundPlayer::Playing, JVSoundPlayer::Audio, "正在播放语音");
    EXPECT_FALSE(hiding->playBar());
    EXPECT_FALSE(hiding->playButton());

    // With no play bar class registered, even a screen that allows the bar gets none.
    jvuitest::registerPlayBar(false);
    auto plain = showScreen();
    player().set(JVSoundPlayer::Paused, JVSoundPlayer::Audio, "暂停播放语音");
    EXPECT_FALSE(plain->playBar());
    EXPECT_FALSE(plain->playButton());
}

// First result at t=0, second at t=1. The hold restarts from the second: slide-in to 1.3, still
// shown at 4.25 (the first's hold would have ended near 3.3), gone by 4.65 after the slide-out.
TEST_F(BaseScreen, TwoResultsOneSecondApartHoldUntilThreeSecondsAfterTheSecond) {
    auto screen = showScreen();
    screen->showRefreshResult("更新了5条资讯");
    ui().advance(1.0);
    screen->showRefreshResult("更新了8条资讯");
    auto bar = screen->resultBar();
    ASSERT_TRUE(bar);
    // The second result restarts the slide from above the top, though the first was still showing.
    EXPECT_LT(bar->contentBar()->presentationFrame().origin.y, 0) << "the second slide-in starts from the top";
    ui().advance(0.3);
    EXPECT_EQ(bar->contentBar()->frame().origin.y, 0);
    EXPECT_EQ(bar->resultLabel()->text(), "更新了8条资讯");
    ui().layout();
    writeScreenshot("JovaBaseViewController-resultbar");
    ui().advance(2.95);
    // The same bar object stays on screen; only its text and timer were renewed.
    EXPECT_EQ(screen->resultBar(), bar) << "the first hold no longer counts";
    EXPECT_EQ(bar->contentBar()->frame().origin.y, 0);
    ui().advance(0.1 + 0.3);
    EXPECT_FALSE(screen->resultBar());
    EXPECT_FALSE(bar->superview());
}
