// The screen router: which screen (class and parameters) a type, id and name open, push payloads
// by "atype", launch actions and deep-link URLs, the mobile-network prompt before a video, the
// refusal of non-web video addresses, and screens by class name with the "not available" page
// for a class nobody registered.
#include <gtest/gtest.h>

#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "app/screens/JVNotAvailableViewController.h"
#include "app/screens/JVViewControllerSwitch.h"
#include "pf/foundation/Json.h"
#include "pf/runtime/Reachability.h"
#include "support/app/RecordedScreens.h"
#include "support/app/Screenshots.h"
#include "support/base/NetworkStatus.h"
#include "support/ui/UiDriver.h"
#include "support/ui/UiDriverAlerts.h"
#include "support/zvkits/ConsoleSink.h"
#include "tools/bridge/JVCommand.h"
#include "tools/bridge/JVToolCommandDelegate.h"
#include "ui/ScreenServices.h"
#include "ui/ZVNavigationBarDecorator.h"

namespace {

// Each test gets a fresh portrait navigation controller with a plain root screen as the window's
// root. The router is the shared instance, so anything it keeps, such as the current video type,
// carries over from one test to the next.
class RouterTest : public ::testing::Test {
protected:
    void SetUp() override {
        nav = ZVPortraitNavigationController::withRootViewController(pf::make<ZVViewController>());
        // The bar is decorated before the controller becomes the window's root, and the window is
        // laid out before any test pushes onto it.
        ZVNavigationBarDecorator::decorateNavigationController(nav);
        ui.window().setRootViewController(nav);
        ui.layout();
    }
    // Several tests switch cellular playback off, so it is switched back on here and the next test
    // starts with playback allowed.
    void TearDown() override { ApiServices::currentRunInfo().setCellularNetworkPlayAllowed(true); }
    // Advances the driver's clock by one second so transitions and alerts finish, then lays out
    // every window so presented screens and alerts are in place before the checks.
    void settle() {
        ui.advance(1.0);
        pftest::layoutAllWindows();
    }

    // Members are built in declaration order, so the network status exists before the UI driver
    // and the navigation controller, and it outlives them.
    const pftest::NetworkStatus network_;  // the tests go on the cellular network
    pftest::UiDriver ui;
    pf::Ref<ZVPortraitNavigationController> nav;
    pf::Ref<JVViewControllerSwitch> router = JVViewControllerSwitch::sharedInstance();
};

}  // namespace

TEST_F(RouterTest, TypeIdAndNamePickTheScreen) {
    // "opened" is the recorder's summary of a screen: its class name followed by its parameters.
    struct Case {
        int32_t type;
        std::optional<std::string> id, name;
        std::string opened;  // "" when nothing opens
    };
    // Type 1 needs an id. For types 2 and 4 the id wins and the name is the fallback. For type 3
    // an id opens the source screen, and a name alone falls back to the user screen by nickname.
    // Type 5 needs a topic id or a topic name. Types 0, 6 and 9 open nothing.
    const Case cases[] = {
        {1, "5", std::nullopt, "JVInfoViewController infoId=5"},
        {1, "", "某资讯", ""},
        {1, std::nullopt, std::nullopt, ""},
        {2, "10001", "云中漫步", "JVUserViewController userId=10001"},
        {2, "", "云中漫步", "JVUserViewController userNickName=云中漫步"},
        {3, "300", "abc", "JVSourceViewController sourceId=300"},
        {3, "", "abc", "JVUserViewController userNickName=abc"},
        {4, "41", std::nullopt, "JVSubjectViewController subjectId=41"},
        {4, std::nullopt, "炉石传说", "JVSubjectViewController subjectName=炉石传说"},
        {5, "7", "", "JVSquareHotTopic_InfoListViewController topicId=7"},
        {5, "", "新版本", "JVSquareHotTopic_InfoListViewController topicName=新版本"},
        {5, "", "", ""},
        {0, "5", "x", ""},
        {6, "5", "x", ""},
        {9, "5", "x", ""},
    };
    for (const auto& c : cases) {
        // A new recorder for each case, so each case sees only the screens it opened itself.
        pftest::RecordedScreens screens;
        // Returns the pushed controller, or null when the type, id and name open nothing.
        auto pushed = router->switchToVCWithType(c.type, c.id, c.name, nav);
        settle();
        std::vector<std::string> expected;
        if (!c.opened.empty()) expected.push_back(c.opened);
        EXPECT_EQ(screens.opened(), expected) << c.type;
        if (!c.opened.empty()) {
            ASSERT_TRUE(pushed);
            EXPECT_EQ(nav->topViewController(), pushed);
            EXPECT_TRUE(pushed->hidesBottomBarWhenPushed());
            // Popped without animation so the next case starts again from the root.
            nav->popToRootViewControllerAnimated(false);
        } else {
            EXPECT_FALSE(pushed);
        }
    }
}

TEST_F(RouterTest, InfoWithoutIdLogsTheError) {
    std::vector<std::string> lines;
    pftest::RecordedScreens screens;
    {
        // The sink lives only inside this block, so it has stopped writing into "lines" before the
        // lines are searched.
        const pftest::ConsoleSink console(pftest::everyLogLine,
                                          [&](std::string_view text) { lines.emplace_back(text); });
        router->switchToVCWithType(1, "", "名字", nav);
    }
    bool logged = false;
    // Any one captured line holding the error text is enough; the log may hold other lines as
    // well.
    for (const auto& l : lines) logged = logged || l.find("switchToVCWithType 参数错误") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_TRUE(screens.opened().empty());
}

TEST_F(RouterTest, PushPayloadsByAtype) {
    struct Case {
        pf::Dictionary payload;
        std::string opened;
    };
    // "atype" and "apid" may be strings or numbers. An "apid" that is an array, a missing "atype",
    // and types 0, 6 and 7 all open nothing. For type 2 the id is taken even when it is not
    // numeric, and the name is ignored.
    const Case cases[] = {
        {{{"atype", "1"}, {"apid", "5"}}, "JVInfoViewController infoId=5"},
        {{{"atype", 1}, {"apid", 1203}}, "JVInfoViewController infoId=1203"},
        {{{"atype", "2"}, {"apid", "abc"}, {"apname", "n"}}, "JVUserViewController userId=abc"},
        {{{"atype", "3"}, {"apname", "abc"}}, "JVUserViewController userNickName=abc"},
        {{{"atype", "4"}, {"apid", 41}}, "JVSubjectViewController subjectId=41"},
        {{{"atype", "5"}, {"apname", "新版本"}}, "JVSquareHotTopic_InfoListViewController topicName=新版本"},
        {{{"atype", "6"}, {"apid", "5"}}, ""},
        {{{"atype", "0"}, {"apid", "5"}}, ""},
        {{{"atype", "7"}, {"apid", "5"}}, ""},
        {{{"apid", "5"}}, ""},
        {{{"atype", "1"}, {"apid", pf::Array{}}}, ""},
    };
    for (const auto& c : cases) {
        pftest::RecordedScreens screens;
        router->switchToVCWithUserInfo(c.payload, nav);
        settle();
        std::vector<std::string> expected;
        if (!c.opened.empty()) expected.push_back(c.opened);
        // The payload is written as JSON so a failing case can be told apart from the others.
        EXPECT_EQ(screens.opened(), expected) << pf::Json::write(pf::Value(c.payload));
        // Popped after every case, including the ones that opened nothing, so each payload starts
        // at the root.
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(RouterTest, LaunchActionsAndDeepLinkUrlsTakeTheSameEntry) {
    pftest::RecordedScreens screens;
    // A launch action of type 4 with only an entry name opens the subject by name. The null action
    // that follows adds nothing to the list.
    auto action = pf::make<ExternAction>();
    action->setActionType(4);
    action->setEntryName("炉石传说");
    router->switchToVCWithExternAction(action, nav);
    router->switchToVCWithExternAction(nullptr, nav);
    settle();
    // The query's type, id and name map to the same entry as switchToVCWithType: type 2 with id
    // 10002 opens the user by id, and the name "x" is not used.
    router->switchToVCWithExternUrl(pf::Url("https://www.example.org/s?type=2&id=10002&name=x"), nav);
    settle();
    // A "uid" parameter before "id" does not hide the entry's id.
    router->switchToVCWithExternUrl(pf::Url("https://www.example.org/s?type=1&uid=10001&id=8001"), nav);
    settle();
    // Three screens in call order; the null action contributed none.
    EXPECT_EQ(screens.opened(),
              (std::vector<std::string>{"JVSubjectViewController subjectName=炉石传说",
                                        "JVUserViewController userId=10002", "JVInfoViewController infoId=8001"}));
}

TEST_F(RouterTest, UnknownClassOpensTheNotAvailablePage) {
    std::string logged;
    {
        const pftest::ConsoleSink console(pftest::everyLogLine, [&](std::string_view text) { logged += text; });
        // Opens by class name. Nothing is registered under this name, so the router falls back to
        // the "not available" page.
        router->openScreen("JVNoSuchScreenViewController", {{"infoId", "1"}}, nav, JVRouter::Presentation::Push);
        settle();
    }
    // The log tells the developer where the missing registration goes.
    EXPECT_NE(logged.find("JVNoSuchScreenViewController is not available yet"), std::string::npos) << logged;
    EXPECT_NE(logged.find("register it in its subsystem's src/<subsystem>/<Subsystem>Registration.cpp, "
                          "register<Subsystem>Classes()"),
              std::string::npos)
        << logged;
    // The page stands in for the missing screen and keeps the requested class name.
    auto page = std::dynamic_pointer_cast<JVNotAvailableViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->className(), "JVNoSuchScreenViewController");
    EXPECT_TRUE(ui.findByText(JVNotAvailableViewController::kMessage));
    EXPECT_TRUE(ui.findByText("返回"));
    pftest::writeAppScreenshot("JVNotAvailableViewController-pushed");
    // The "返回" button pops the page, leaving only the root screen on the stack.
    ASSERT_TRUE(ui.tapText("返回"));
    settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // Presented, it closes itself.
    router->openScreen("JVNoSuchLoginViewController", {}, nav, JVRouter::Presentation::Modal);
    settle();
    ASSERT_TRUE(nav->presentedViewController());
    ASSERT_TRUE(pftest::tapOnScreen(ui, ui.findByText("关闭")));
    settle();
    EXPECT_FALSE(nav->presentedViewController());
}

// On a mobile network with playback allowed, a prompt comes first and the player opens only after
// "继续播放". The one "[Stat]" line is written at the call itself; continuing adds no second one.
TEST_F(RouterTest, CellularPromptPlaysOnlyAfterContinue) {
    std::vector<std::string> stat;
    // The sink lasts for the whole test and keeps only "[Stat]" lines.
    const pftest::ConsoleSink console(pftest::everyLogLine, [&](std::string_view text) {
        if (text.find("[Stat]") != std::string_view::npos) stat.emplace_back(text);
    });
    pftest::RecordedScreens screens;
    pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWWAN);
    ApiServices::currentRunInfo().setCellularNetworkPlayAllowed(true);
    auto source = pf::make<JVUser>();
    source->setUserId("10007");
    source->setNickname("星港资讯");
    router->switchToPlayerWithURL(pf::Url("https://live.example.org/a.m3u8"), "r1", 1, source, nav);
    settle();
    // The play was already recorded before any button was pressed.
    EXPECT_EQ(stat.size(), 1u);
    auto alert = pftest::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), JVViewControllerSwitch::kCellularPromptMessage);
    EXPECT_TRUE(screens.opened().empty());
    ASSERT_TRUE(pftest::pressAlertButton(ui, "继续播放"));
    settle();
    ASSERT_EQ(screens.opened().size(), 1u);
    EXPECT_EQ(screens.screens()[0]->className(), "JVPlayerViewController");
    // The player's parameters carry the requested address as "videoUrl".
    EXPECT_EQ(pf::Value(screens.screens()[0]->parameters())["videoUrl"].stringValue(),
              "https://live.example.org/a.m3u8");
    // The player is presented modally on the navigation controller, not pushed.
    EXPECT_EQ(nav->presentedViewController(), screens.screens()[0]);
    EXPECT_EQ(stat.size(), 1u);

    // "取消播放" plays nothing.
    nav->dismissViewController(false);
    screens.clear();
    router->switchToPlayerWithURL(pf::Url("https://live.example.org/b.m3u8"), "r2", 0, source, nav);
    // The button is pressed without an earlier settle, once the call to switchToPlayerWithURL has
    // returned.
    ASSERT_TRUE(pftest::pressAlertButton(ui, "取消播放"));
    settle();
    EXPECT_TRUE(screens.opened().empty());
}

// With playback refused on a mobile network, only a "确定" alert appears and nothing opens. Video
// type 3 with a null source writes no "[Stat]" line.
TEST_F(RouterTest, CellularWithoutPermissionWarnsAndTypeThreeRecordsNothing) {
    std::vector<std::string> stat;
    pftest::RecordedScreens screens;
    pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWWAN);
    ApiServices::currentRunInfo().setCellularNetworkPlayAllowed(false);
    {
        const pftest::ConsoleSink console(pftest::everyLogLine, [&](std::string_view text) {
            if (text.find("[Stat]") != std::string_view::npos) stat.emplace_back(text);
        });
        router->switchToPlayerWithURL(pf::Url("http://v.example.org/a.mp4"), "r1", 3, nullptr, nav);
        settle();
    }
    auto alert = pftest::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), JVViewControllerSwitch::kCellularRefusedMessage);
    ASSERT_TRUE(pftest::pressAlertButton(ui, "确定"));
    EXPECT_TRUE(screens.opened().empty());
    EXPECT_TRUE(stat.empty());
}

// A tool page's "videoPlay" reaches the player through this router: on a mobile network it meets
// the prompt, or the refusal, as every other video does, and it records no play.
TEST_F(RouterTest, ToolPageVideoMeetsTheMobileNetworkPrompt) {
    std::vector<std::string> stat;
    const pftest::ConsoleSink console(pftest::everyLogLine, [&](std::string_view text) {
        if (text.find("[Stat]") != std::string_view::npos) stat.emplace_back(text);
    });
    // Installs the shared router in ScreenServices for this test, which is the route the tool
    // command delegate takes to the player.
    ScreenServices::Replacement routing({.router = JVViewControllerSwitch::sharedInstance()});
    pftest::RecordedScreens screens;
    auto commands = pf::make<JVToolCommandDelegate>();
    commands->setNavC(nav);
    // Performs a "toView" command with "videoPlay" and the address, exactly as a tool page would
    // send it, then settles.
    auto play = [&] {
        commands->perform(JVCommand::commandFromJson(
            *pf::Json::parse(R"(["v1","toView",{"to":"videoPlay","url":"https://portal.example/tool/v.mp4"}])")));
        settle();
    };
    pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWWAN);

    ApiServices::currentRunInfo().setCellularNetworkPlayAllowed(true);
    play();
    auto alert = pftest::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), JVViewControllerSwitch::kCellularPromptMessage);
    EXPECT_TRUE(screens.opened().empty());
    ASSERT_TRUE(pftest::pressAlertButton(ui, "继续播放"));
    settle();
    EXPECT_EQ(screens.opened(),
              std::vector<std::string>{"JVPlayerViewController videoUrl=https://portal.example/tool/v.mp4 resId="});
    // After a tool page's video the router's current video type reads -1.
    EXPECT_EQ(router->currentVideoType(), -1);
    nav->dismissViewController(false);
    screens.clear();

    // Second half of the test: the same command with playback refused on mobile networks.
    ApiServices::currentRunInfo().setCellularNetworkPlayAllowed(false);
    play();
    alert = pftest::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), JVViewControllerSwitch::kCellularRefusedMessage);
    ASSERT_TRUE(pftest::pressAlertButton(ui, "确定"));
    settle();
    EXPECT_TRUE(screens.opened().empty());
    // The check covers both halves: neither the prompt path nor the refusal wrote a play record.
    EXPECT_EQ(stat.size(), 0u) << "a tool page's video records no play";
}

TEST_F(RouterTest, OnlyWebVideoAddressesPlay) {
    pftest::RecordedScreens screens;
    // Non-web schemes and the empty address open nothing and raise no alert at all.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "rtsp://v.example.org/x", ""}) {
        router->switchToPlayerWithURL(pf::Url(url), "r", 0, nullptr, nav);
        settle();
        EXPECT_FALSE(pftest::visibleAlert()) << url;
    }
    EXPECT_TRUE(screens.opened().empty());
    // An https address opens the player after a single settle, with no button pressed.
    router->switchToPlayerWithURL(pf::Url("https://v.example.org/x.mp4"), "r", 0, nullptr, nav);
    settle();
    EXPECT_EQ(screens.opened().size(), 1u);
}

TEST_F(RouterTest, WriteScreenOpensModallyWithTheText) {
    pftest::RecordedScreens screens;
    // The text is passed through unchanged, topic marks included.
    router->switchToWriteWithText("#话题# 你好", nav);
    settle();
    EXPECT_EQ(screens.opened(),
              (std::vector<std::string>{"JVWriteViewController controllerType=0 preString=#话题# 你好"}));
    // The write screen is wrapped in its own navigation controller, and that controller is the one
    // presented.
    auto presented = std::dynamic_pointer_cast<pf::NavigationController>(nav->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->topViewController(), screens.screens()[0]);
}

// A screen opened modally by class name arrives with its own transition: the login screen flips
// in however it is asked for (the me button, a guest's action, the forced login, settings), as
// presentInContext has it; other screens slide up.
TEST_F(RouterTest, ModalScreensArriveWithTheirOwnTransition) {
    const struct {
        const char* className;
        pf::ViewController::ModalTransitionStyle style;
    } cases[] = {
        {"JVLoginViewController", pf::ViewController::ModalTransitionStyle::FlipHorizontal},
        {"JVNoSuchScreenViewController", pf::ViewController::ModalTransitionStyle::CoverVertical},
    };
    for (const auto& c : cases) {
        // The style is read right after openScreen and before any settle, so it must already be
        // set at the moment of presenting.
        router->openScreen(c.className, {}, nav, JVRouter::Presentation::Modal);
        auto presented = nav->presentedViewController();
        ASSERT_TRUE(presented) << c.className;
        EXPECT_EQ(presented->modalTransitionStyle(), c.style) << c.className;
        settle();
        // Dismissed and settled so the next case can present again.
        nav->dismissViewController(false);
        settle();
    }
}
