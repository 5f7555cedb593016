// The screen-test fixture itself: a screen that keeps what it starts in its lifetime leaves
// nothing behind when popped, or when its window lets go of it as a root; one that does not is
// caught, presented or pushed; a request outstanding at the pop never reaches the screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "ZVKits/ZVViewController/ZVViewController.h"
#include "api/ApiConfiguration.h"
#include "api/DataEngine.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Timer.h"
#include "pf/ui/Application.h"
#include "pf/ui/Label.h"
#include "pf/ui/Screen.h"
#include "support/screens/ScreenTest.h"
#include "ui/ScreenServices.h"

namespace {

// Asks the hub for a device key when it appears, ticks a clock label every second and listens
// for a notification: the three kinds of things a screen starts.
class ProbeScreen : public ZVViewController, protected ScreenServices {
public:
    explicit ProbeScreen(bool useLifetime = true) : useLifetime_(useLifetime) {}

    void loadView() override {
        auto v = pf::make<pf::View>(pf::Screen::main().bounds());
        v->setBackgroundColor(pf::Color(0.96f, 0.96f, 0.96f));
        status_ = pf::make<pf::Label>(pf::Rect(20, 40, 280, 30));
        status_->setText("等待回复");
        v->addSubview(status_);
        setView(v);
    }

    void viewDidLoad() override {
        ZVViewController::viewDidLoad();
        facade_ = dataEngine().startRequestTaskWithUrl(APIBaseURL() + "/login/id_key_get.json", DataEngine::GET,
                                                       {{"deviceId", pf::Value("probe")}}, 0, "JovaResponseParser",
                                                       pf::Action(self(), &ProbeScreen::onKey), pf::Value());
        auto tick = pf::Timer::scheduled(1.0, true, [this](pf::Timer&) { ++ticks; });
        if (useLifetime_) {
            lifetime().add(facade_);
            lifetime().add(tick);
            lifetime().observe("ProbeScreenPoke", {}, [this](const pf::Notification&) { ++pokes; });
        } else {
            leakedTimer = tick;
        }
    }

    void onKey(pf::Ref<ZVTaskResult> result, pf::Value) {
        ++results;
        status_->setText(result && result->isSuccess() ? "已取得设备密钥" : "请求失败");
    }

    int results = 0, ticks = 0, pokes = 0;
    pf::Ref<pf::Timer> leakedTimer;

private:
    bool useLifetime_;
    pf::Ref<pf::Label> status_;
    pf::Ref<ZVTaskFacade> facade_;
};

class ScreenFixtureTest : public pftest::ScreenTest {};

TEST_F(ScreenFixtureTest, ShowsTheScreenWithItsReplyAndLeavesNothingBehind) {
    auto screen = show(pf::make<ProbeScreen>());
    EXPECT_EQ(top<ProbeScreen>(), screen);
    EXPECT_EQ(screen->results, 1);
    EXPECT_TRUE(ui().findByText("已取得设备密钥"));
    fastForwardBy(3.0);
    EXPECT_EQ(screen->ticks, 3);
    std::string path = writeScreenshot("ProbeScreen-loaded");
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_NE(path.find("/screens/ProbeScreen-loaded.png"), std::string::npos);

    leaveScreens();
    EXPECT_TRUE(leftovers().empty());
    pf::NotificationCenter::defaultCenter().post("ProbeScreenPoke");
    fastForwardBy(3.0);
    EXPECT_EQ(screen->ticks, 3);
    EXPECT_EQ(screen->pokes, 0);
}

TEST_F(ScreenFixtureTest, CatchesATimerLeftRunningByAPoppedScreen) {
    auto screen = show(pf::make<ProbeScreen>(/*useLifetime*/ false));
    leaveScreens();
    auto problems = leftovers();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("timer"), std::string::npos);
    screen->leakedTimer->invalidate();  // so the fixture's own check passes
}

// The loading screen, the guides and the cover fill a window of their own: as the window's root
// a screen is shown and settled as a pushed one is, and leaves with everything it started when
// the window lets go of it.
TEST_F(ScreenFixtureTest, AScreenAsTheWindowsRootLeavesWithWhatItStarted) {
    pf::Weak<ProbeScreen> left;
    {
        auto screen = showAsRoot(pf::make<ProbeScreen>(), pftest::RootLayout::FullScreen);
        left = screen;
        EXPECT_EQ(top<ProbeScreen>(), screen);
        EXPECT_EQ(ui().window().rootViewController(), screen);
        EXPECT_TRUE(pf::Application::sharedApplication().isStatusBarHidden()) << "full screen, above the bar";
        EXPECT_EQ(screen->results, 1);
        fastForwardBy(2.0);
        EXPECT_EQ(screen->ticks, 2);
    }
    leaveScreens();
    EXPECT_FALSE(left.lock()) << "the window let go of it";
    EXPECT_EQ(ui().window().rootViewController().get(), static_cast<pf::ViewController*>(&navigation()))
        << "the stack is back";
    EXPECT_TRUE(leftovers().empty());
}

// A screen the code under test presents is closed at the end as its close button would, and
// what it left behind is caught as for a pushed one.
TEST_F(ScreenFixtureTest, APresentedScreenIsClosedAndChecked) {
    auto screen = present(pf::make<ProbeScreen>(/*useLifetime*/ false));
    EXPECT_EQ(navigation().presentedViewController(), screen);
    EXPECT_EQ(screen->results, 1);
    leaveScreens();
    EXPECT_FALSE(navigation().presentedViewController());
    auto problems = leftovers();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("timer"), std::string::npos);
    screen->leakedTimer->invalidate();  // so the fixture's own check passes
}

class ScreenFixtureScriptedTest : public pftest::ScreenTest {
protected:
    ScreenFixtureScriptedTest() : ScreenTest(pftest::ScreenServer::Scripted) {}
};

TEST_F(ScreenFixtureScriptedTest, ARequestOutstandingAtThePopNeverReachesTheScreen) {
    server().respond("/login/id_key_get.json", {.body = R"({"resCode":0,"data":{"initId":"1","encryptedKey":"00"}})",
                                                .contentType = "application/json",
                                                .delay = 2.0});
    auto screen = push(pf::make<ProbeScreen>());
    leaveScreens(/*animated*/ false);  // the reply is still two real seconds away
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(screen->results, 0);
}

}  // namespace
