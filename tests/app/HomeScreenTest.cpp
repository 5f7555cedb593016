// The home screen against the in-process portal: the start orders (guides, cover, launch
// action), the home request filling banners, tools and news and keeping them for the next start,
// failures shown in the result bar or the placeholder, the tool alerts' texts, the search button
// by version, the row heights, and the taps that open screens through the router.
#include <gtest/gtest.h>

#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "api/AlertPresenter.h"
#include "api/ApiServices.h"
#include "api/DeviceInitIdRefetcher.h"
#include "api/RunInfo.h"
#include "app/AppInfoManager.h"
#include "app/AppStoreScoreInvitor.h"
#include "app/StartSideWork.h"
#include "app/screens/JVAdBannerView.h"
#include "app/screens/JVViewControllerSwitch.h"
#include "app/screens/K6HomeViewController.h"
#include "compose/input/RequestTipDataManager.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/ui/Application.h"
#include "support/api/Recorders.h"
#include "support/app/RecordedScreens.h"
#include "support/app/TestToolGrid.h"
#include "support/base/ServiceAddress.h"
#include "support/base/WithoutFiles.h"
#include "support/screens/ScreenTest.h"
#include "tools/JVDB_Tool.h"
#include "ui/JVLoadingView.h"
#include "ui/ScreenServices.h"
#include "ui/UIImageCustomDir.h"
#include "ui/ZVNavigationBarDecorator.h"

namespace {

// The home as the application enters it: the root of its own navigation controller in the window.
class HomeScreenTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The rating prompt counts every home shown as a launch: each test is a first run.
        AppStoreScoreInvitor::resetSharedInstance();
        imageHost_.pointServiceAt(kImageHostKey, portal()->origin() + "/");
        gridRegistered = pftest::registerTestToolGrid();
        RunInfo& info = ApiServices::currentRunInfo();
        auto user = pf::make<JVUser>();
        user->setUserId("10001");
        user->setLoginType(0);
        info.setUser(user);
        info.setNeedsShowCover(true);
        info.setHasCover(false);
        auto& defaults = pf::UserDefaults::standard();
        for (const char* key : {K6HomeViewController::kKeyOfBanners, K6HomeViewController::kKeyOfNews})
            defaults.removeObjectForKey(key);
        // Each test starts with no stored tools: an earlier one's list is kept in the tool store.
        JVDB_Tool::instance()->deleteAllToolRecord();
        defaults.setObject(pf::Value(pf::Bundle::main().bundleVersion()), RunInfo::kKeyOfAppVersion);
    }
    void TearDown() override {
        StartSideWork::release();  // a test that held it and failed leaves no gate closed
        // The window's root keeps the home until the fixture takes it away, at rest.
        home.reset();
        nav.reset();
        ScreenTest::TearDown();
        imageHost_.restore();
    }

    // The home as the application makes it, its requests still on their way.
    void show() {
        home = pf::make<K6HomeViewController>();
        nav = ZVPortraitNavigationController::withRootViewController(home);
        ZVNavigationBarDecorator::decorateNavigationController(nav);
        placeAsRoot(nav);
    }
    // Runs until the home request has ended and its results are laid out.
    bool waitForHome() {
        bool ok = runUntilIdle();
        ui().advance(1.0);
        return ok && !home->requestInfoListTask();
    }
    int calls(const std::string& path) {
        int n = 0;
        for (const auto& r : portal()->requestLog()) n += r.apiPath == path;
        return n;
    }

    static constexpr const char* kImageHostKey = "ImageHost";
    pftest::ScopedConfiguration imageHost_;
    // The newest version the last check found, and the launches the rating prompt counted (every
    // home shown counts one): each test starts from none.
    const pftest::WithoutFiles stored_{AppInfoManager::localFilePath(), AppStoreScoreInvitor::localFilePath()};
    // The version check's alert, answered by the test.
    std::shared_ptr<pftest::RecordingPresenter> presenter = std::make_shared<pftest::RecordingPresenter>();
    ScreenServices::Replacement services{
        {.router = JVViewControllerSwitch::sharedInstance(), .alertPresenter = presenter}};
    bool gridRegistered = false;
    pf::Ref<K6HomeViewController> home;
    pf::Ref<ZVPortraitNavigationController> nav;
};

}  // namespace

TEST_F(HomeScreenTest, LoadsTheHomeAndKeepsItForTheNextStart) {
    show();
    EXPECT_TRUE(home->aTableView()->isHidden()) << "no stored tools: the placeholder shows";
    ASSERT_TRUE(waitForHome());
    EXPECT_EQ(calls("/gameAssistant/index.json"), 1);
    ASSERT_EQ(home->bannerItems().size(), 4u);
    EXPECT_EQ(home->bannerItems()[0]->infoId(), "5001");
    EXPECT_EQ(home->news().size(), 2u);
    EXPECT_EQ(home->tools().size(), 13u);
    EXPECT_FALSE(home->aTableView()->isHidden());
    ASSERT_TRUE(home->bannerView());
    EXPECT_EQ(home->bannerView()->bannerItems().size(), 6u);
    if (gridRegistered) {
        EXPECT_TRUE(home->toolListView());
    }
    EXPECT_TRUE(ui().findByText(K6HomeViewController::kTitle));
    writeScreenshot("K6HomeViewController-loaded");

    // The next home shows the kept banners and news before it asks.
    auto again = pf::make<K6HomeViewController>();
    auto nav2 = ZVPortraitNavigationController::withRootViewController(again);
    again->loadViewIfNeeded();
    EXPECT_EQ(again->bannerItems().size(), 4u);
    EXPECT_EQ(again->news().size(), 2u);
}

TEST_F(HomeScreenTest, RowHeightsFollowTheScreen) {
    show();
    EXPECT_FLOAT_EQ(home->heightForRowAtIndexPath(*home->aTableView(), pf::IndexPath(0, 0)), 135);
    EXPECT_FLOAT_EQ(home->heightForRowAtIndexPath(*home->aTableView(), pf::IndexPath(0, 1)), 568 - 199);
    EXPECT_FLOAT_EQ(K6HomeViewController::toolListHeight(), 371);
}

TEST_F(HomeScreenTest, FailureWithNothingShownUsesThePlaceholder) {
    portal::Fault fault;
    fault.path = "/gameAssistant/index.json";
    fault.cutConnection = true;
    portal()->addFault(fault);
    show();
    ASSERT_TRUE(waitForHome());
    ASSERT_TRUE(home->loadingBgView());
    EXPECT_TRUE(ui().isVisible(home->loadingBgView()));
    EXPECT_TRUE(ui().findByText("网络不给力"));
    writeScreenshot("K6HomeViewController-failed");
    // Its retry link asks again, and the home fills.
    ASSERT_TRUE(ui().tapText("点这里再让我试试"));
    ASSERT_TRUE(waitForHome());
    EXPECT_EQ(home->tools().size(), 13u);
    EXPECT_EQ(calls("/gameAssistant/index.json"), 2);
}

TEST_F(HomeScreenTest, FailureWithToolsShownUsesTheResultBar) {
    show();
    ASSERT_TRUE(waitForHome());
    const struct {
        portal::Fault fault;
        const char* text;
    } cases[] = {
        {[] {
             portal::Fault f;
             f.path = "/gameAssistant/index.json";
             f.cutConnection = true;
             return f;
         }(),
         "网络不给力，请稍后再试"},
        {[] {
             portal::Fault f;
             f.path = "/gameAssistant/index.json";
             f.resCode = 13;
             return f;
         }(),
         "加载失败，请稍后再试"},
    };
    for (const auto& c : cases) {
        portal()->addFault(c.fault);
        home->aTableView()->setContentOffset({0, 0});
        home->reloadTableViewDataSource();
        ASSERT_TRUE(waitForHome());
        ASSERT_TRUE(home->resultBar());
        EXPECT_EQ(home->resultBar()->resultLabel()->text(), c.text);
        EXPECT_EQ(home->tools().size(), 13u) << "the shown content stays";
        ui().advance(5);
    }
}

TEST_F(HomeScreenTest, EmptyHome) {
    portal::Fault fault;
    fault.path = "/gameAssistant/index.json";
    fault.resCode = 0;
    fault.data = pf::Value(
        pf::Dictionary{{"bannerList", pf::Array{}}, {"recommendInfoList", pf::Array{}}, {"toolList", pf::Array{}}});
    portal()->addFault(fault);
    show();
    ASSERT_TRUE(waitForHome());
    EXPECT_TRUE(home->bannerItems().empty());
    EXPECT_TRUE(home->tools().empty());
    EXPECT_FALSE(home->aTableView()->isHidden());
    writeScreenshot("K6HomeViewController-empty");
}

TEST_F(HomeScreenTest, GuidesFirstThenTheRequestAfterTheFade) {
    pf::UserDefaults::standard().removeObjectForKey(RunInfo::kKeyOfAppVersion);
    ApiServices::currentRunInfo().setHasCover(true);
    show();
    ASSERT_TRUE(home->guideswindow());
    EXPECT_FALSE(home->coverWindow());
    runUntilIdle();
    EXPECT_EQ(calls("/gameAssistant/index.json"), 0);
    home->hideGuides();
    EXPECT_FALSE(home->coverWindow()) << "no cover after the guides";
    EXPECT_EQ(pf::UserDefaults::standard().stringForKey(RunInfo::kKeyOfAppVersion), pf::Bundle::main().bundleVersion());
    ui().advance(K6HomeViewController::kStartWindowSlide + 0.1);
    EXPECT_FALSE(home->guideswindow());
    ASSERT_TRUE(waitForHome());
    EXPECT_EQ(calls("/gameAssistant/index.json"), 1);
    EXPECT_EQ(pf::Window::keyWindow(), ui().windowRef());
}

// The first start at rest: the guides over a home that waits with its loading placeholder. Nobody
// can see the placeholder's spinner, so it waits too, and nothing wakes the program (the fixture's
// check at the end).
TEST_F(HomeScreenTest, UnderTheGuidesTheHomesSpinnerWaits) {
    pf::UserDefaults::standard().removeObjectForKey(RunInfo::kKeyOfAppVersion);
    show();
    ASSERT_TRUE(home->guideswindow());
    ASSERT_TRUE(home->loadingBgView());
    auto spinner = home->loadingBgView()->indicatorView();
    ASSERT_TRUE(spinner && spinner->isAnimating());
    fastForwardBy(2.0);
    const int step = spinner->currentStep();
    fastForwardBy(1.0);
    EXPECT_EQ(spinner->currentStep(), step) << "the spinner under the guides stepped";
    writeScreenshot("K6HomeViewController-guides");
    // With the guides' window out of sight the spinner turns; back under them it waits again
    // (the fixture's check at the end).
    home->guideswindow()->setHidden(true);
    ui().advance(0.25);
    EXPECT_NE(spinner->currentStep(), step) << "the spinner in sight turns";
    home->guideswindow()->setHidden(false);
}

// A repeat start: the banners kept from the last start are under the cover, where nobody sees
// them turn; they wait, and turn 5 s after the cover has gone.
TEST_F(HomeScreenTest, UnderTheCoverTheBannersWait) {
    show();
    ASSERT_TRUE(waitForHome());
    home.reset();
    nav.reset();

    ApiServices::currentRunInfo().setHasCover(true);
    ApiServices::currentRunInfo().setNeedsShowCover(true);
    show();
    ASSERT_TRUE(home->coverWindow());
    ui().layout();
    auto strip = home->bannerView();
    ASSERT_TRUE(strip && strip->bannerTimer());
    fastForwardBy(2 * JVAdBannerView::kPagingInterval);
    EXPECT_EQ(strip->currentItemPage(), 1) << "the banners turned under the cover";
    EXPECT_EQ(strip->bannerTimer()->fireDate(), pf::Date::distantFuture());

    home->hideCoverWithAnimation();
    ui().advance(K6HomeViewController::kStartWindowSlide + 0.1);
    ASSERT_FALSE(home->coverWindow());
    ASSERT_TRUE(waitForHome());
    strip = home->bannerView();
    ASSERT_TRUE(strip);
    fastForwardBy(JVAdBannerView::kPagingInterval + 0.5);
    EXPECT_EQ(strip->currentItemPage(), 2) << "in sight, the banners turn";
}

TEST_F(HomeScreenTest, CoverFirstThenOneVersionCheck) {
    ApiServices::currentRunInfo().setHasCover(true);
    show();
    ASSERT_TRUE(home->coverWindow());
    EXPECT_FALSE(home->isCheckedAppVersion());
    home->hideCoverWithAnimation();
    ui().advance(K6HomeViewController::kStartWindowSlide + 0.1);
    EXPECT_FALSE(home->coverWindow());
    EXPECT_TRUE(home->hasRequestInfoList());
    EXPECT_FALSE(ApiServices::currentRunInfo().needsShowCover());
    // A rightward swipe brings it back; hiding it again checks the version no more.
    home->showCoverWithAnimation();
    ASSERT_TRUE(home->coverWindow());
    home->hideCoverWithAnimation();
    ui().advance(K6HomeViewController::kStartWindowSlide + 0.1);
    ASSERT_TRUE(waitForHome());
    // The newer version is offered once; the check ends when its alert is answered.
    runUntilIdle();
    ASSERT_EQ(presenter->alerts.size(), 1u);
    EXPECT_EQ(presenter->alerts[0].cancel, "取消");
    presenter->alerts[0].clicked(0);
    EXPECT_FALSE(home->appInfoManager()) << "the version check has ended";
    EXPECT_EQ(calls("/app/getAppInfo.json"), 1);
}

TEST_F(HomeScreenTest, TheCoversInfoOpenedTheHomeStillAsksForItsContent) {
    ApiServices::currentRunInfo().setHasCover(true);
    show();
    ASSERT_TRUE(home->coverWindow());
    runUntilIdle();
    EXPECT_EQ(calls("/gameAssistant/index.json"), 0) << "not while the cover is up";
    home->headInfoDidSelect("i1");
    EXPECT_FALSE(home->coverWindow());
    EXPECT_TRUE(home->hasRequestInfoList());
    ASSERT_TRUE(waitForHome());
    EXPECT_EQ(calls("/gameAssistant/index.json"), 1);
    EXPECT_FALSE(home->bannerItems().empty());
}

TEST_F(HomeScreenTest, NoCoverChecksTheVersionAtOnce) {
    show();
    EXPECT_FALSE(home->coverWindow());
    EXPECT_TRUE(home->isCheckedAppVersion());
    ASSERT_TRUE(waitForHome());
    EXPECT_EQ(calls("/gameAssistant/index.json"), 1);
}

TEST_F(HomeScreenTest, OnAStartTheSideRequestsWaitForTheHomesList) {
    StartSideWork::hold();
    std::vector<std::string> sideWork;
    StartSideWork::run([&] { sideWork.push_back("first"); });
    StartSideWork::run([&] { sideWork.push_back("second"); });
    show();
    EXPECT_TRUE(home->isCheckedAppVersion());
    EXPECT_TRUE(sideWork.empty());
    ASSERT_TRUE(waitForHome());
    EXPECT_EQ(sideWork, (std::vector<std::string>{"first", "second"}));
    ASSERT_TRUE(runUntilIdle());
    std::vector<std::string> paths;
    for (const auto& r : portal()->requestLog())
        if (r.apiPath == "/gameAssistant/index.json" || r.apiPath == "/app/getAppInfo.json") paths.push_back(r.apiPath);
    EXPECT_EQ(paths, (std::vector<std::string>{"/gameAssistant/index.json", "/app/getAppInfo.json"}))
        << "the version check after the list";
    StartSideWork::run([&] { sideWork.push_back("third"); });
    EXPECT_EQ(sideWork.back(), "third") << "once released, at once";
}

TEST_F(HomeScreenTest, LaunchActionIsRoutedOnceAndTheRequestWaitsForTheReturn) {
    pftest::RecordedScreens screens;
    home = pf::make<K6HomeViewController>();
    auto action = pf::make<ExternAction>();
    action->setActionType(1);
    action->setEntryId("5002");
    home->setExternAction(action);
    nav = ZVPortraitNavigationController::withRootViewController(home);
    placeAsRoot(nav);
    ui().advance(1.0);
    EXPECT_TRUE(action->hasShow());
    EXPECT_EQ(screens.opened(), (std::vector<std::string>{"JVInfoViewController infoId=5002"}));
    runUntilIdle();
    EXPECT_EQ(calls("/gameAssistant/index.json"), 0);
    nav->popViewControllerAnimated(false);
    ui().advance(1.0);
    ASSERT_TRUE(waitForHome());
    EXPECT_EQ(calls("/gameAssistant/index.json"), 1);
    EXPECT_EQ(screens.opened().size(), 1u);
}

TEST_F(HomeScreenTest, TapsOpenTheirScreens) {
    pftest::RecordedScreens screens;
    show();
    ASSERT_TRUE(waitForHome());
    home->bannerClicked(home->bannerItems()[1], 2);
    ui().advance(1.0);
    nav->popToRootViewControllerAnimated(false);
    home->newsClickedAtIndex(1);
    home->newsClickedAtIndex(2);
    ui().advance(1.0);
    nav->popToRootViewControllerAnimated(false);
    home->searchButtonPressed();
    ui().advance(1.0);
    nav->popToRootViewControllerAnimated(false);
    home->meButtonPressed();
    ui().advance(1.0);
    EXPECT_EQ(screens.opened(),
              (std::vector<std::string>{"JVInfoViewController infoId=5002", "JVInfoViewController infoId=5006",
                                        "JVGlobalSearchViewController", "JVMeViewController hideAudioBar=1"}));
}

TEST_F(HomeScreenTest, GuestMeButtonPresentsTheLoginAndNobodyIsForcedToIt) {
    pftest::RecordedScreens screens;
    auto guest = pf::make<JVUser>();
    guest->setUserId("20001");
    guest->setLoginType(5);
    ApiServices::currentRunInfo().setUser(guest);
    show();
    home->meButtonPressed();
    ui().advance(1.0);
    ASSERT_EQ(screens.opened().size(), 1u);
    EXPECT_EQ(screens.screens()[0]->className(), "JVLoginViewController");
    EXPECT_TRUE(pf::Value(screens.screens()[0]->parameters())["hasSettingsButton"].boolValue());
    nav->dismissViewController(false);
    ui().advance(1.0);

    screens.clear();
    ApiServices::currentRunInfo().setUser(nullptr);
    home->viewDidAppear(false);
    ui().advance(1.0);
    ASSERT_EQ(screens.opened().size(), 1u);
    EXPECT_EQ(screens.screens()[0]->className(), "JVLoginViewController");
    EXPECT_TRUE(pf::Value(screens.screens()[0]->parameters())["forceLogin"].boolValue());
}

TEST(HomeRules, SearchButtonFromOneFourZero) {
    const struct {
        const char* version;
        bool shown;
    } cases[] = {{"1.3.9", false}, {"1.4.0", true}, {"1.10.0", true}, {"1.4", true}, {"0.9", false}};
    for (const auto& c : cases) EXPECT_EQ(K6HomeViewController::showsSearchButton(c.version), c.shown) << c.version;
}

TEST(HomeRules, ToolAlertTexts) {
    auto tool = [](const char* name) {
        auto t = pf::make<JVTool>();
        t->setNameK6Tool(name);
        return t;
    };
    EXPECT_EQ(K6HomeViewController::toolsMessage({tool("A"), tool(""), tool("B")}, "、", "已暂停服务。"),
              "《A》、、《B》已暂停服务。");
    EXPECT_EQ(K6HomeViewController::toolsMessage({tool(""), tool("A")}, "、", "已暂停服务。"), "《A》已暂停服务。");
    EXPECT_EQ(K6HomeViewController::toolsMessage({tool("卡组"), tool("图鉴")}, ",", "已更新了版本，请重新下载。"),
              "《卡组》,《图鉴》已更新了版本，请重新下载。");
}

// The write screen's "*" picker and friend lists are filled from tables the home has fetched:
// at load, and again for the new user after an account change; a guest has no friends to ask.
TEST_F(HomeScreenTest, SuggestionTablesAreAskedAtLoadAndAfterAnAccountChange) {
    const std::string friends = "/info/getUserInputTipList.json", subjects = "/info/getSubjectInputTipList.json";
    const struct {
        int32_t loginType;
        int friendCalls, subjectCalls;  // at load; an account change asks the same again
    } cases[] = {{0, 1, 1}, {5, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loginType);
        const int friendsBefore = calls(friends), subjectsBefore = calls(subjects);
        ApiServices::currentRunInfo().user()->setLoginType(c.loginType);
        show();
        ASSERT_TRUE(waitForHome());
        // Asked, and the answers back: a request still on its way is not asked a second time.
        auto answered = [&] {
            auto tips = RequestTipDataManager::sharedInstance();
            return runUntilIdle() && !tips->isRunning(3) && !tips->isRunning(4);
        };
        ASSERT_TRUE(answered());
        ui().advance(1.0);
        EXPECT_EQ(calls(friends) - friendsBefore, c.friendCalls);
        EXPECT_EQ(calls(subjects) - subjectsBefore, c.subjectCalls);

        home->setUserChanged(true);
        home->viewWillAppear(false);
        ASSERT_TRUE(answered());
        ui().advance(1.0);
        EXPECT_EQ(calls(friends) - friendsBefore, 2 * c.friendCalls);
        EXPECT_EQ(calls(subjects) - subjectsBefore, 2 * c.subjectCalls);
        home.reset();
        nav.reset();
    }
}

TEST_F(HomeScreenTest, PullArrowIsTheHomesOwn) {
    show();
    auto own = CustomDir::imageWithFileName("main_icon_refresh");
    ASSERT_TRUE(own);
    ASSERT_TRUE(home->aTableView()->pullArrowImage());
    EXPECT_EQ(home->aTableView()->pullArrowImage()->size(), own->size());
    ASSERT_TRUE(home->aTableView()->refreshView());
    EXPECT_EQ(home->aTableView()->refreshView()->arrowView()->image(), home->aTableView()->pullArrowImage());
    ASSERT_TRUE(waitForHome());
}
