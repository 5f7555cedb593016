// The base of the content screens on the headless driver, with a recording router, a scripted
// audio player and a test play bar: login prompts, push routing, the reload clock, the
// placeholder, the play bar and its navigation icon, and the refresh result bar.
#include <gtest/gtest.h>

#include "ScreenDoubles.h"
#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "api/RunInfo.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Screen.h"
#include "support/ui/UiDriver.h"
#include "ui/JovaBaseViewController.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"
#include "ui/ZVNavigationBarDecorator.h"

namespace {

using jvuitest::RecordingRouter;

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
class MeScreen : public TestScreen {};
class SubMeScreen : public MeScreen {};

struct Fixture {
    jvuitest::Doubles doubles;
    pftest::UiDriver ui;
    pf::Ref<TestScreen> screen;
    pf::Ref<ZVPortraitNavigationController> nav;

    explicit Fixture(bool playBar = true, pf::Ref<TestScreen> s = pf::make<TestScreen>())
        : doubles(playBar), screen(std::move(s)) {
        nav = ZVPortraitNavigationController::withRootViewController(screen);
        ZVNavigationBarDecorator::decorateNavigationController(nav);
        ui.window().setRootViewController(nav);
        ui.layout();
    }
    RecordingRouter& router() { return *doubles.router; }
    jvuitest::ScriptedPlayer& player() { return *doubles.player; }
};

void signIn(int32_t loginType) {
    auto user = pf::make<JVUser>();
    user->setUserId(loginType == JVUser::kLoginTypeGuest ? "g1" : "u1");
    user->setLoginType(loginType);
    RunInfo::sharedInstance().setUser(user);
}

}  // namespace

TEST(BaseScreen, CheckLoginStatePromptsOnlyTheGuest) {
    Fixture f;
    signIn(JVUser::kLoginTypeGuest);
    EXPECT_FALSE(f.screen->checkLoginState());
    ASSERT_EQ(f.router().opened.size(), 1u);
    auto& login = f.router().opened[0];
    EXPECT_EQ(login.className, "JVLoginViewController");
    EXPECT_EQ(login.presentation, JVRouter::Presentation::Modal);
    EXPECT_EQ(login.from, f.nav) << "presented from the navigation controller when there is no tab bar";
    EXPECT_EQ(pf::Value(login.parameters)["toFirstPageWhenLogined"], pf::Value(false));
    EXPECT_EQ(pf::Value(login.parameters)["forceLogin"], pf::Value(false));

    signIn(0);
    EXPECT_TRUE(f.screen->checkLoginState());
    EXPECT_EQ(f.router().opened.size(), 1u) << "a signed-in user sees no login screen";

    f.screen->forceLogin();
    ASSERT_EQ(f.router().opened.size(), 2u);
    EXPECT_EQ(pf::Value(f.router().opened[1].parameters)["toFirstPageWhenLogined"], pf::Value(true));
    EXPECT_EQ(pf::Value(f.router().opened[1].parameters)["forceLogin"], pf::Value(true));
    RunInfo::sharedInstance().setUser(nullptr);
}

TEST(BaseScreen, PushPayloadsReachTheRouterOnlyForTheTenClassesOnScreen) {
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
        {"one of the ten, on screen", pf::make<MeScreen>(), true, 1},
        {"a subclass of one of them", pf::make<SubMeScreen>(), true, 1},
        {"one of them, not in a window", pf::make<MeScreen>(), false, 0},
        {"any other screen", pf::make<TestScreen>(), true, 0},
    };
    pf::Dictionary payload{{"atype", 2}, {"apid", "88"}, {"apname", "云中漫步"}};
    for (const auto& c : cases) {
        Fixture f(true, c.inWindow ? c.screen : pf::make<TestScreen>());
        if (!c.inWindow) c.screen->loadViewIfNeeded();
        pf::NotificationCenter::defaultCenter().post(JovaBaseViewController::Notification_PushToOtherController,
                                                     pf::Value(), payload);
        ASSERT_EQ(f.router().payloads.size(), c.payloads) << c.name;
        if (c.payloads) EXPECT_EQ(pf::Value(f.router().payloads[0])["apid"], pf::Value("88"));
    }
}

TEST(BaseScreen, StickBackendLongEnoughEveryMoreThan300Seconds) {
    Fixture f;
    EXPECT_TRUE(f.screen->stickBackendLongEnough()) << "the first call reloads";
    f.ui.advance(300.0);
    EXPECT_FALSE(f.screen->stickBackendLongEnough()) << "exactly 300 s is not enough";
    f.ui.advance(0.01);
    EXPECT_TRUE(f.screen->stickBackendLongEnough());
    EXPECT_FALSE(f.screen->stickBackendLongEnough());
}

TEST(BaseScreen, ShowLoadingTwiceKeepsOnePlaceholderAndRetryReachesTheScreen) {
    Fixture f;
    f.screen->showLoading();
    auto placeholder = f.screen->loadingBgView();
    ASSERT_TRUE(placeholder);
    EXPECT_FLOAT_EQ(f.screen->view()->frame().size.height, pf::Screen::main().bounds().size.height - 64);
    f.ui.layout();
    f.ui.writePNG(jvuitest::screenPNG("JovaBaseViewController", "loading"));

    placeholder->failLoading(pf::Error("kZVHTTPConnectionErrorDomain", 2013), "获取资讯列表");
    f.ui.layout();
    ASSERT_TRUE(f.ui.tapText("点这里再让我试试"));
    EXPECT_EQ(f.screen->retries, 1);

    f.screen->showLoading();
    EXPECT_EQ(f.screen->loadingBgView(), placeholder);
    EXPECT_EQ(f.ui.findAll<JVLoadingView>().size(), 1u);
    EXPECT_TRUE(placeholder->isLoading());
    EXPECT_EQ(placeholder->tipsLabel()->text(), "努力加载中...");
}

TEST(BaseScreen, InfoDetailsArePushedOnceAndOnlyFromTheScreenOnScreen) {
    Fixture f;
    f.screen->setInfoIdAutoShow("501");
    f.screen->viewDidAppear(false);
    ASSERT_EQ(f.router().opened.size(), 1u);
    EXPECT_EQ(f.router().opened[0].className, "JVInfoViewController");
    EXPECT_EQ(f.router().opened[0].presentation, JVRouter::Presentation::Push);
    EXPECT_EQ(pf::Value(f.router().opened[0].parameters)["infoId"], pf::Value("501"));
    EXPECT_EQ(f.screen->infoIdAutoShow(), "") << "cleared after its push";
    f.screen->viewDidAppear(false);
    EXPECT_EQ(f.router().opened.size(), 1u);

    pf::NotificationCenter::defaultCenter().post(JovaBaseViewController::NotificationOfShowInfo, pf::Value(),
                                                 pf::Dictionary{{"InfoId", "502"}});
    ASSERT_EQ(f.router().opened.size(), 2u);
    EXPECT_EQ(pf::Value(f.router().opened[1].parameters)["infoId"], pf::Value("502"));

    auto offscreen = pf::make<TestScreen>();
    offscreen->loadViewIfNeeded();
    pf::NotificationCenter::defaultCenter().post(JovaBaseViewController::NotificationOfShowInfo, pf::Value(),
                                                 pf::Dictionary{{"InfoId", "503"}});
    EXPECT_EQ(f.router().opened.size(), 3u) << "only the screen in the window pushes";
}

TEST(BaseScreen, AccountAndThemeChangesRaiseTheFlags) {
    Fixture f;
    EXPECT_FALSE(f.screen->userChanged());
    pf::NotificationCenter::defaultCenter().post(JovaBaseViewController::NotificationOfAccountDidChange);
    pf::NotificationCenter::defaultCenter().post(ThemeManager::ThemeDidChangeNotification);
    EXPECT_TRUE(f.screen->userChanged());
    EXPECT_TRUE(f.screen->needChangeTheme());
}

TEST(BaseScreen, PlayBarAndIconFollowThePlayer) {
    Fixture f;
    auto& player = f.player();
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
        player.set(c.state, c.type, "正在播放来自 云中漫步 的语音");
        f.ui.advance(0.2);
        auto bar = f.screen->playBar();
        ASSERT_TRUE(bar);
        auto icon = f.screen->playButton();
        EXPECT_EQ(icon != nullptr, c.icon) << c.state;
        if (icon) EXPECT_EQ(icon->imageView()->isAnimating(), c.animating) << c.state;
        EXPECT_EQ(!bar->playButton()->isHidden(), c.play) << c.state;
        EXPECT_EQ(!bar->pauseButton()->isHidden(), c.pause) << c.state;
        EXPECT_EQ(!bar->stopButton()->isHidden(), c.stop) << c.state;
        EXPECT_EQ(!bar->playingImageView()->isHidden(), c.playing) << c.state;
        EXPECT_EQ(!bar->pausedImageView()->isHidden(), c.paused) << c.state;
        EXPECT_EQ(bar->titleLabel()->text(), "正在播放来自 云中漫步 的语音");
        EXPECT_GT(static_cast<jvuitest::TestPlayBar&>(*bar).configured, 0);
    }
}

TEST(BaseScreen, PlayBarSlidesInFromTheIconAndHidesAfterFiveSeconds) {
    Fixture f;
    f.doubles.player->set(JVSoundPlayer::Paused, JVSoundPlayer::Audio, "暂停播放来自 云中漫步 的语音");
    auto icon = f.screen->playButton();
    ASSERT_TRUE(icon);
    auto bar = f.screen->playBar();
    EXPECT_EQ(icon->frame().size.width, 34);
    EXPECT_LT(bar->contentBar()->frame().origin.y, 0) << "waits above the top";

    ASSERT_TRUE(f.ui.tap(icon));
    f.ui.advance(0.15);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->contentBar()->frame().origin.y, 0);
    EXPECT_EQ(bar->frame().size.width, 320);
    f.ui.writePNG(jvuitest::screenPNG("JovaBaseViewController", "playbar"));

    // The bar's buttons reach the player.
    ASSERT_TRUE(f.ui.tapText("播放"));
    ASSERT_TRUE(f.ui.tapText("停止"));
    EXPECT_EQ(f.player().calls, (std::vector<std::string>{"resume", "stop"}));

    f.ui.advance(4.5);
    EXPECT_FALSE(bar->isHidden()) << "still down before 5 s";
    f.ui.advance(0.5 + 0.16);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_LT(bar->contentBar()->frame().origin.y, 0);

    // Stopping while shown slides the bar out and removes the icon.
    f.ui.tap(icon);
    f.ui.advance(0.2);
    f.doubles.player->set(JVSoundPlayer::Stopped, JVSoundPlayer::Audio, "");
    f.ui.advance(0.2);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(f.screen->playButton());
}

TEST(BaseScreen, NoPlayBarWhenHiddenOrNoneIsRegistered) {
    {
        auto screen = pf::make<TestScreen>();
        screen->setHideAudioBar(true);
        Fixture f(true, screen);
        f.player().set(JVSoundPlayer::Playing, JVSoundPlayer::Audio, "正在播放语音");
        EXPECT_FALSE(screen->playBar());
        EXPECT_FALSE(screen->playButton());
    }
    {
        Fixture f(false);
        f.player().set(JVSoundPlayer::Playing, JVSoundPlayer::Audio, "正在播放语音");
        EXPECT_FALSE(f.screen->playBar());
        EXPECT_FALSE(f.screen->playButton());
    }
}

TEST(BaseScreen, TwoResultsOneSecondApartHoldUntilThreeSecondsAfterTheSecond) {
    Fixture f;
    f.screen->showRefreshResult("更新了5条资讯");
    f.ui.advance(1.0);
    f.screen->showRefreshResult("更新了8条资讯");
    auto bar = f.screen->resultBar();
    ASSERT_TRUE(bar);
    EXPECT_LT(bar->contentBar()->presentationFrame().origin.y, 0) << "the second slide-in starts from the top";
    f.ui.advance(0.3);
    EXPECT_EQ(bar->contentBar()->frame().origin.y, 0);
    EXPECT_EQ(bar->resultLabel()->text(), "更新了8条资讯");
    f.ui.writePNG(jvuitest::screenPNG("JovaBaseViewController", "resultbar"));
    f.ui.advance(2.95);
    EXPECT_EQ(f.screen->resultBar(), bar) << "the first hold no longer counts";
    EXPECT_EQ(bar->contentBar()->frame().origin.y, 0);
    f.ui.advance(0.1 + 0.3);
    EXPECT_FALSE(f.screen->resultBar());
    EXPECT_FALSE(bar->superview());
}
