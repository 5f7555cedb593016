// The assembled application, each start in a process of its own, against the in-process portal:
// the composition root leaves no seam at its stand-in; a new device starts as the guest, passes
// the guides and shows the portal's banners, tools and news; a restart with a stored passport
// user signs in silently and registers the device with the push service; a banner tap opens its
// info through the router; launch pushes and deep links become the launch action the home plays;
// the guest's me button presents the login screen, and a topic's live item plays in the player.
#include <tuple>

#include <gtest/gtest.h>

#include "account/JVLoginViewController.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/ApiServices.h"
#include "api/LoginEngine.h"
#include "api/RunInfo.h"
#include "app/delegate/AppServices.h"
#include "app/screens/JVNotAvailableViewController.h"
#include "media/JVPlayerViewController.h"
#include "model/InfoSummary.h"
#include "people/JVDB_PrivateMessage.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Sandbox.h"
#include "pf/foundation/Text.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/media/MoviePlayerController.h"
#include "pf/ui/Application.h"
#include "pf/ui/PushNotificationService.h"
#include "support/app/AppProcess.h"
#include "support/app/Screenshots.h"
#include "support/app/TestToolGrid.h"
#include "support/base/TempDir.h"
#include "support/portal/RunningPortal.h"
#include "support/ui/UiDriverAlerts.h"
#include "timeline/JVSquareHotTopic_InfoListViewController.h"
#include "timeline/cells/InfoSummaryLiveCell.h"

namespace {

class LoginWaiter : public pf::Object, public LoginEngineDelegate {
public:
    void loginDidSuccess() override { outcome = "success"; }
    void loginDidFail(const pf::Error& e) override { outcome = "fail " + std::to_string(e.code()); }
    void loginNeedsRegister() override { outcome = "register"; }
    void loginNeedsChangeNickname() override { outcome = "nickname"; }
    std::string outcome;
};

class ApplicationEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test is a new device: its starts share an application home of their own, as a
        // device's do, and find nothing an earlier test's starts stored in this process.
        previousHome_ = pf::Sandbox::homePath();
        pf::Sandbox::setHomePath(device_.path());
        pf::UserDefaults::resetStandard();
        // The seed offers a newer version, whose prompt would cover the screens these starts tap.
        portal->query("UPDATE app_info SET version=?", {pf::Value(pf::Bundle::main().bundleVersion())});
    }
    void TearDown() override {
        pf::Sandbox::setHomePath(previousHome_);
        pf::UserDefaults::resetStandard();
    }

    // The screen's class name, or the name the "not available" page stands for.
    static std::string screenName(const pf::Ref<pf::ViewController>& screen) {
        if (auto page = std::dynamic_pointer_cast<JVNotAvailableViewController>(screen)) return page->className();
        return screen ? pf::ClassRegistry::nameOf(typeid(*screen)).value_or("?") : "";
    }
    // Guides passed: the last page shown and tapped, the fades run.
    static void passGuides(pftest::StartedApplication& app) {
        auto home = app.home();
        ASSERT_TRUE(home && home->guideswindow());
        auto guides = std::dynamic_pointer_cast<JVGuidesViewController>(home->guideswindow()->rootViewController());
        ASSERT_TRUE(guides);
        guides->guidesScrollView()->setContentOffset({3 * 320, 0});
        app.tap({160, 300});
        ASSERT_TRUE(app.waitFor([&] { return !home->guideswindow(); }, 10));
    }
    // A start without guides may open on the cover, and the home asks for its lists only once the
    // cover is gone: swipe it away as a user does and wait for its slide to end.
    static void passCover(pftest::StartedApplication& app) {
        ASSERT_TRUE(app.waitFor([&] { return app.home() && app.home()->isViewLoaded(); }));
        auto home = app.home();
        if (!home->coverWindow()) return;
        app.swipe({280, 300}, {40, 300});
        ASSERT_TRUE(app.waitFor([&] { return !home->coverWindow(); }, 10));
    }

    pftest::RunningPortal portal;
    const pftest::ProgramEnvironment pointed = pftest::pointApplicationAt(portal.get());

private:
    pftest::TempDir device_{"k5device"};
    std::string previousHome_;
};

}  // namespace

TEST_F(ApplicationEndToEnd, CompositionRootFillsEverySeam) {
    EXPECT_TRUE(pftest::runApplication([](pftest::StartedApplication& app) {
        EXPECT_EQ(AppServices::unset(), std::vector<std::string>{});
        ASSERT_TRUE(app.waitFor([&] { return app.home() != nullptr; }));
    }));
}

TEST_F(ApplicationEndToEnd, NewDeviceStartsAsGuestPassesTheGuidesAndShowsTheHome) {
    EXPECT_TRUE(pftest::runApplication([](pftest::StartedApplication& app) {
        pftest::registerTestToolGrid();
        ASSERT_TRUE(app.waitFor([&] { return app.home() && app.home()->guideswindow(); }));
        EXPECT_TRUE(ApiServices::currentRunInfo().isGuestUser());
        EXPECT_FALSE(app.home()->coverWindow());
        passGuides(app);
        ASSERT_TRUE(app.waitForHome());
        auto home = app.home();
        ASSERT_EQ(home->bannerItems().size(), 4u);
        EXPECT_EQ(home->bannerItems()[0]->bannerText(), "新版本「星海远征」今日上线");
        EXPECT_EQ(home->news().size(), 2u);
        EXPECT_EQ(home->tools().size(), 13u);
        EXPECT_TRUE(home->toolListView());
        EXPECT_EQ(pf::UserDefaults::standard().stringForKey(RunInfo::kKeyOfAppVersion),
                  pf::Bundle::main().bundleVersion());
    }));
    std::vector<std::string> calls;
    for (const auto& r : portal->requestLog()) calls.push_back(r.apiPath);
    auto has = [&](const char* path) { return std::find(calls.begin(), calls.end(), path) != calls.end(); };
    EXPECT_TRUE(has("/login/login.json"));
    EXPECT_TRUE(has("/info/getHeadRecommend.json"));
    EXPECT_TRUE(has("/gameAssistant/index.json"));
    EXPECT_TRUE(has("/app/getAppInfo.json"));
}

TEST_F(ApplicationEndToEnd, RestartWithAStoredPassportUserSignsInAndRegistersPush) {
    // The first start: the guest, then the user signs in with a passport account.
    ASSERT_TRUE(pftest::runApplication([](pftest::StartedApplication& app) {
        ASSERT_TRUE(app.waitFor([&] { return app.home() && app.home()->guideswindow(); }));
        passGuides(app);
        auto waiter = pf::make<LoginWaiter>();
        LoginEngine& engine = LoginEngine::sharedInstance();
        engine.reset();
        engine.setDelegate(waiter);
        auto model = LoginModel::modelWithType(0);
        model->setUsername("yunzhong");
        model->setPassword("k5demo123");
        engine.setLoginModel(model);
        engine.asyncLogin();
        ASSERT_TRUE(app.waitFor([&] { return !waiter->outcome.empty(); }));
        EXPECT_EQ(waiter->outcome, "success");
        // The account change moves the private-message store to the new user's file.
        EXPECT_TRUE(app.waitFor([] { return JVDB_PrivateMessage::instance()->userId() == "10001"; }));
    }));
    portal->clearRequestLog();

    // The restart: the stored user signs in silently; the push token arrives and is registered.
    pf::PushNotificationService::setDeviceToken(pf::Data(std::vector<uint8_t>{0xab, 0xcd, 0x01, 0x23}));
    EXPECT_TRUE(pftest::runApplication([&](pftest::StartedApplication& app) {
        passCover(app);
        ASSERT_TRUE(app.waitForHome());
        auto user = ApiServices::currentRunInfo().user();
        ASSERT_TRUE(user);
        EXPECT_EQ(user->userId(), "10001");
        EXPECT_FALSE(app.home()->guideswindow());
        ASSERT_TRUE(app.waitFor([&] {
            return !portal->query("SELECT * FROM push_registrations WHERE kind='register' AND pgv='10001'").empty();
        }));
    }));
    auto rows = portal->query("SELECT token, pgv, platform, protocol FROM push_registrations WHERE kind='register'");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(pf::Value(rows.back())["token"].stringValue(), "abcd0123");
    EXPECT_EQ(pf::Value(rows.back())["protocol"].stringValue(), "1.2.0");
}

TEST_F(ApplicationEndToEnd, BannerTapOpensItsInfoThroughTheRouter) {
    EXPECT_TRUE(pftest::runApplication([&](pftest::StartedApplication& app) {
        ASSERT_TRUE(app.waitFor([&] { return app.home() && app.home()->guideswindow(); }));
        passGuides(app);
        ASSERT_TRUE(app.waitForHome());
        ASSERT_TRUE(app.waitFor([&] { return app.home()->coverWindow() == nullptr; }));
        app.tap({160, 64 + 60});
        ASSERT_TRUE(app.waitFor([&] { return app.topScreen() != app.home(); }, 5));
        EXPECT_EQ(screenName(app.topScreen()), "JVInfoViewController");
        pftest::writeAppScreenshot("JVNotAvailableViewController-info");
    }));
}

TEST_F(ApplicationEndToEnd, LaunchPushIsPlayedOnceByTheHome) {
    pf::Dictionary options{
        {pf::ApplicationLaunchOptionsRemoteNotificationKey, pf::Dictionary{{"atype", 1}, {"apid", 5003}}}};
    EXPECT_TRUE(pftest::runApplication(
        [&](pftest::StartedApplication& app) {
            ASSERT_TRUE(app.delegate().externAction());
            EXPECT_EQ(app.delegate().externAction()->entryId(), "5003");
            ASSERT_TRUE(app.waitFor([&] { return app.home() && app.home()->guideswindow(); }));
            passGuides(app);
            ASSERT_TRUE(app.waitFor([&] { return app.topScreen() && app.topScreen() != app.home(); }));
            EXPECT_EQ(screenName(app.topScreen()), "JVInfoViewController");
            EXPECT_TRUE(app.delegate().externAction()->hasShow());
        },
        options));
}

namespace {

// A tap on the middle of a view that is on screen.
void tapView(pftest::StartedApplication& app, const pf::Ref<pf::View>& view) {
    ASSERT_TRUE(view && view->window());
    pf::Rect r = view->convertRect(view->bounds(), nullptr);
    app.tap({r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
}

}  // namespace

TEST_F(ApplicationEndToEnd, GuestsMeButtonPresentsTheLoginWhoseSettingsButtonGoesOn) {
    EXPECT_TRUE(pftest::runApplication([&](pftest::StartedApplication& app) {
        ASSERT_TRUE(app.waitFor([&] { return app.home() && app.home()->guideswindow(); }));
        passGuides(app);
        ASSERT_TRUE(app.waitForHome());
        ASSERT_TRUE(app.waitFor([&] { return app.home()->coverWindow() == nullptr; }));
        // The bar's items: the spacer, the me button, the search button.
        auto items = app.home()->navigationItem()->rightBarButtonItems();
        ASSERT_EQ(items.size(), 3u);
        tapView(app, items[1]->customView());
        auto root = app.delegate().rootNavigationController();
        ASSERT_TRUE(app.waitFor([&] { return root->presentedViewController() != nullptr; }, 5));
        auto loginNav = std::dynamic_pointer_cast<pf::NavigationController>(root->presentedViewController());
        ASSERT_TRUE(loginNav);
        // The login screen itself, not the stand-in of an unknown class.
        auto login = std::dynamic_pointer_cast<JVLoginViewController>(loginNav->topViewController());
        ASSERT_TRUE(login) << screenName(loginNav->topViewController());
        // Presented, and its sheet done sliding up over the home's picture.
        ASSERT_TRUE(app.waitFor(
            [&] {
                return !loginNav->isBeingPresented() && login->isViewLoaded() && login->view()->window() &&
                       !loginNav->view()->hasPresentation();
            },
            5));
        pftest::writeAppScreenshot("JVLoginViewController-fromHome");
        ASSERT_TRUE(login->navigationItem()->rightBarButtonItem());
        app.tap({290, 42});  // the bar's "设置"
        ASSERT_TRUE(app.waitFor([&] { return loginNav->topViewController() != login; }, 5));
        EXPECT_EQ(screenName(loginNav->topViewController()), "JVSettingsViewController");
    }));
}

TEST_F(ApplicationEndToEnd, ATopicsLiveItemPlaysInThePlayer) {
    EXPECT_TRUE(pftest::runApplication([&](pftest::StartedApplication& app) {
        // A deep link to the topic, as the desktop hands one over while the application loads.
        EXPECT_TRUE(pf::Application::sharedApplication().handleOpenURL(pf::Url(
            portal->origin() +
            "/topic?type=5&name=" + pf::text::percentEncode("联赛直播", pf::text::AllowedCharacters::legacyUrl()))));
        ASSERT_TRUE(app.waitFor([&] { return app.home() && app.home()->guideswindow(); }));
        passGuides(app);
        ASSERT_TRUE(
            app.waitFor([&] { return screenName(app.topScreen()) == "JVSquareHotTopic_InfoListViewController"; }));
        auto topic = std::dynamic_pointer_cast<JVSquareHotTopic_InfoListViewController>(app.topScreen());
        ASSERT_TRUE(topic);
        pf::Ref<InfoSummaryLiveCell> live;
        ASSERT_TRUE(app.waitFor([&] {
            for (const auto& cell : topic->infoListTable()->tableView()->visibleCells())
                if (auto c = std::dynamic_pointer_cast<InfoSummaryLiveCell>(cell))
                    if (c->infoSummary() && c->infoSummary()->infoId() == "5006") live = c;
            return live != nullptr;
        }));
        tapView(app, live->headImageView()->coverBtn());
        ASSERT_TRUE(app.waitFor([&] { return topic->presentedViewController() != nullptr; }, 5));
        auto player = std::dynamic_pointer_cast<JVPlayerViewController>(topic->presentedViewController());
        ASSERT_TRUE(player) << screenName(topic->presentedViewController());
        ASSERT_TRUE(player->videoUrl());
        // The live stream of the seed: a playlist of segments.
        EXPECT_EQ(player->videoUrl()->absoluteString(), portal->origin() + "/static/media/live/live.m3u8");
        ASSERT_TRUE(app.waitFor([&] {
            return player->moviePlayer() &&
                   player->moviePlayer()->playbackState() == pf::MoviePlayerController::PlaybackStatePlaying;
        }));
        pftest::writeAppScreenshot("JVPlayerViewController-live");
    }));
}

// The log file at the level the program ships at: a start, a passport and a phone login and a
// push leave no user id, account name, phone number or nickname in "log.txt", which feedback and
// crash reports carry away whole.
TEST_F(ApplicationEndToEnd, TheShippedLogNamesNoOne) {
    EXPECT_EQ(AppDelegate::shippedLogLevel(), 6u);
    auto logText = [] {
        auto bytes = pf::FileManager::readFile(pf::joinPath(ZVLogDirectory(), "log.txt"));
        return bytes ? bytes->toString() : std::string();
    };
    const size_t before = logText().size();
    const pf::Dictionary launchPush{{"atype", 1}, {"apid", "5003"}, {"nickname", "云中漫步"}};
    const pf::Dictionary push{
        {"atype", 2}, {"apid", "10001"}, {"nickname", "云中漫步"}, {"alert", "云中漫步 给你发了私信"}};
    ASSERT_TRUE(pftest::runApplication(
        [&](pftest::StartedApplication& app) {
            ASSERT_TRUE(app.waitFor([&] { return app.home() && app.home()->guideswindow(); }));
            passGuides(app);
            const std::tuple<uint32_t, const char*, const char*> accounts[] = {{0, "yunzhong", "k5demo123"},
                                                                               {4, "13800138000", "k5phone1"}};
            for (const auto& [type, name, password] : accounts) {
                auto waiter = pf::make<LoginWaiter>();
                LoginEngine& engine = LoginEngine::sharedInstance();
                engine.reset();
                engine.setDelegate(waiter);
                auto model = LoginModel::modelWithType(type);
                model->setUsername(name);
                model->setPassword(password);
                engine.setLoginModel(model);
                engine.asyncLogin();
                ASSERT_TRUE(app.waitFor([&] { return !waiter->outcome.empty(); }));
                ASSERT_EQ(waiter->outcome, "success") << name;
            }
            app.delegate().applicationDidReceiveRemoteNotification(pf::Application::sharedApplication(), push);
        },
        pf::Dictionary{{pf::ApplicationLaunchOptionsRemoteNotificationKey, launchPush}}));
    const std::string all = logText();
    const std::string written = all.substr(std::min(before, all.size()));
    ASSERT_FALSE(written.empty());
    EXPECT_NE(written.find("type 1, keys atype apid nickname"), std::string::npos)
        << "the launch push, by type and keys";
    EXPECT_NE(written.find("type 2, keys atype apid nickname alert"), std::string::npos) << "a push while running";
    for (const char* identity : {"10001", "10003", "yunzhong", "13800138000", "云中漫步", "闪电卡牌手"})
        EXPECT_EQ(written.find(identity), std::string::npos) << identity << " in:\n" << written;
}
