// The settings screen and its leaf screens against the in-process portal: the row model by
// session state, where "showLogin" leads, the single cache cleaning, the text-only switch; the
// push, bubble and picture screens with their synchronisation through JovaSettingManager (push
// outcomes, order, a push cut by a restart, nothing sent for no change, the draft pushed first),
// and the end-to-end round trip of a switched-off push through the portal.
#include <gtest/gtest.h>

#include <cmath>

#include "ZVKits/ZVViewController/ZVNavigationController.h"
#include "account/StoredAccounts.h"
#include "api/AlertPresenter.h"
#include "api/ApiConfiguration.h"
#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "app/AppInfoManager.h"
#include "app/AppNotifications.h"
#include "app/JovaCacheManager.h"
#include "app/JovaSettingManager.h"
#include "app/screens/JVPicSettingViewController.h"
#include "app/screens/JVPopoSettingViewController.h"
#include "app/screens/JVPushSettingViewController.h"
#include "app/screens/JVSettingsViewController.h"
#include "app/screens/JVViewControllerSwitch.h"
#include "model/AppSetting.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Json.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "support/api/Recorders.h"
#include "support/app/RecordedScreens.h"
#include "support/base/Installed.h"
#include "support/base/WithoutFiles.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"
#include "ui/ScreenServices.h"

namespace {

// Throughout these tests login type 5 stands for a guest and 0 for a signed-in user. The type is
// stored as an unsigned value.
pf::Ref<JVUser> userOf(const std::string& id, int32_t loginType, const std::string& nickname) {
    auto user = pf::make<JVUser>();
    user->setUserId(id);
    user->setLoginType(uint32_t(loginType));
    user->setNickname(nickname);
    return user;
}

// SetUp hides the recommended apps and clears the stored accounts. TearDown resets the shared
// JovaSettingManager after the base teardown, so no synchronisation carries over into the next
// test.
class SettingsTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        pftest::ScreenTest::SetUp();
        RunInfo& info = ApiServices::currentRunInfo();
        info.setShowMoreApps(false);
        StoredAccounts::setUsers(info, {});
    }
    void TearDown() override {
        pftest::ScreenTest::TearDown();
        JovaSettingManager::resetSharedInstance();
    }
    // The settings kept on the device and the newest version the last check found: each test
    // starts from none.
    const pftest::WithoutFiles stored_{pf::joinPath(AppSetting::appInfoPath(), AppSetting::kFileName),
                                       AppInfoManager::localFilePath()};
    // Alerts are recorded rather than shown, and the shared router and this presenter are
    // installed for as long as the fixture lives.
    std::shared_ptr<pftest::RecordingPresenter> presenter = std::make_shared<pftest::RecordingPresenter>();
    ScreenServices::Replacement services{
        {.router = JVViewControllerSwitch::sharedInstance(), .alertPresenter = presenter}};

    // Keeps the portal's requests for one API path, in the order they were sent.
    std::vector<portal::RequestRecord> requestsTo(const std::string& apiPath) {
        std::vector<portal::RequestRecord> found;
        for (const auto& r : portal()->requestLog())
            if (r.apiPath == apiPath) found.push_back(r);
        return found;
    }
    // A request's "config" parameter is a JSON string. It is parsed here, and a default Value
    // comes back when parsing fails.
    static pf::Value configOf(const portal::RequestRecord& r) {
        auto parsed = pf::Json::parse(pf::Value(r.params)["config"].stringValue());
        return parsed ? *parsed : pf::Value();
    }
    // Scrolls the row to the middle and lays out, so the row has a cell before it is asked for.
    // The cast yields null when the cell is not a JVSettingTableCell.
    pf::Ref<JVSettingTableCell> cellAt(pf::TableView& table, int32_t section, int32_t row) {
        table.scrollToRowAtIndexPath(pf::IndexPath::forRow(row, section), pf::TableView::ScrollPosition::Middle, false);
        ui().layout();
        return pf::cast<JVSettingTableCell>(table.cellForRowAtIndexPath(pf::IndexPath::forRow(row, section)));
    }
    // Taps the row's switch, then runs until idle so its handlers and any requests finish. A
    // failed ASSERT returns only from this helper, not from the test.
    void flip(pf::TableView& table, int32_t section, int32_t row) {
        auto cell = cellAt(table, section, row);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(ui().tap(cell->swtch()));
        runUntilIdle();
    }
};

// ---- The settings screen ----------------------------------------------------------------------

TEST_F(SettingsTest, RowsFollowTheSessionState) {
    // Section 0 holds a single account row whose title depends on the session. Section 3 has four
    // rows, or five when the recommended apps are shown. The new-version badge appears only when
    // the stored version differs from the bundle's.
    const struct {
        const char* name;
        int32_t loginType;  // -1: nobody signed in
        bool storedAccounts;
        bool showMoreApps;
        bool newVersion;
        const char* accountRow;
        size_t otherRows;
    } cases[] = {
        {"guest", 5, false, false, false, "请登录", 4},
        {"guest with accounts", 5, true, false, false, "切换帐号", 4},
        {"signed in", 0, true, false, false, "云中漫步", 4},
        {"recommended apps", 0, true, true, false, "云中漫步", 5},
        {"new version", 0, true, false, true, "云中漫步", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunInfo& info = ApiServices::currentRunInfo();
        // A guest is "g1" named "游客"; anyone else is "10001" named "云中漫步".
        info.setUser(userOf(c.loginType == 5 ? "g1" : "10001", c.loginType, c.loginType == 5 ? "游客" : "云中漫步"));
        StoredAccounts::setUsers(info, c.storedAccounts ? std::vector<pf::Ref<JVUser>>{userOf("10001", 0, "云中漫步")}
                                                        : std::vector<pf::Ref<JVUser>>{});
        info.setShowMoreApps(c.showMoreApps);
        auto stored = AppInfoManager::getAppInfoFromLocalFile();
        // For the new-version case, the stored version is set to "99.0"; otherwise it is the
        // bundle's own version, so no badge shows.
        stored->setVersion(c.newVersion ? "99.0" : pf::Bundle::main().bundleVersion());
        AppInfoManager::saveToLocalFileWithAppInfo(stored);

        auto screen = show(pf::make<JVSettingsViewController>());
        EXPECT_EQ(screen->rowTitles(0), std::vector<std::string>{c.accountRow});
        auto& table = *screen->settingsTableView();
        EXPECT_EQ(table.numberOfRowsInSection(3), int32_t(c.otherRows));
        EXPECT_TRUE(ui().findByText(c.accountRow));
        EXPECT_EQ(bool(ui().findByTag(JVSettingsViewController::kNewVersionBadgeTag)), c.newVersion);
        if (c.loginType == 5 && !c.storedAccounts) writeScreenshot("JVSettingsViewController-guest");
        if (c.newVersion) writeScreenshot("JVSettingsViewController-signedIn");
        // The screens are left between cases so each case builds a new settings screen.
        leaveScreens();
    }
}

// A section's header reads as a header, not as one more row: its band and its words are of
// other colours than a row's background and title.
TEST_F(SettingsTest, SectionHeadersStandApartFromTheirRows) {
    ApiServices::currentRunInfo().setUser(userOf("10001", 0, "云中漫步"));
    auto screen = show(pf::make<JVSettingsViewController>());
    auto& table = *screen->settingsTableView();
    auto row = cellAt(table, 1, 0);
    ASSERT_TRUE(row);
    auto header = table.headerViewForSection(1);
    ASSERT_TRUE(header);
    pf::Ref<pf::Label> title;
    for (const auto& v : header->subviews())
        if (auto l = pf::cast<pf::Label>(v)) title = l;
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "阅读设置");
    // Relative luminance with the Rec. 709 weights lets two colours be compared by brightness
    // alone.
    auto luminance = [](float r, float g, float b) { return 0.2126f * r + 0.7152f * g + 0.0722f * b; };
    auto rowBg = pf::cast<pf::ImageView>(row->backgroundView());
    ASSERT_TRUE(rowBg && rowBg->image());
    // The row's background is an image. Its centre pixel is scaled from 0–255 to 0–1 to match
    // pf::Color's components.
    const auto p = rowBg->image()->pixelAt(rowBg->image()->pixelWidth() / 2, rowBg->image()->pixelHeight() / 2);
    const pf::Color band = header->backgroundColor();
    // The band must differ from the row's background by more than 0.03 in luminance, and the
    // words, further down, by more than 0.1.
    EXPECT_GT(std::fabs(luminance(band.red, band.green, band.blue) - luminance(p.r / 255.f, p.g / 255.f, p.b / 255.f)),
              0.03f)
        << "the header's band is not the rows' white";
    const pf::Color words = title->textColor(), rowWords = row->titleLabel()->textColor();
    EXPECT_GT(std::fabs(luminance(words.red, words.green, words.blue) -
                        luminance(rowWords.red, rowWords.green, rowWords.blue)),
              0.1f)
        << "the header's words are not the rows' words";
    writeScreenshot("JVSettingsViewController-sections");
}

TEST_F(SettingsTest, ShowLoginGoesToAccountsLoginOrBack) {
    pftest::RecordedScreens screens;
    RunInfo& info = ApiServices::currentRunInfo();
    info.setUser(userOf("g1", 5, "游客"));

    // Stored accounts: the account list, presented.
    StoredAccounts::setUsers(info, {userOf("10001", 0, "云中漫步")});
    auto screen = show(pf::make<JVSettingsViewController>());
    ASSERT_TRUE(ui().tapText("切换帐号"));
    runUntilIdle();
    ASSERT_EQ(screens.screens().size(), 1u);
    EXPECT_EQ(screens.screens()[0]->className(), "JVAccountsViewController");
    EXPECT_TRUE(screen->presentedViewController());
    screen->dismissViewController(false);
    runUntilIdle();

    // No stored accounts: the login, not returning to the first page for a notification row.
    StoredAccounts::setUsers(info, {});
    screens.clear();
    ASSERT_TRUE(ui().tapText("通知推送"));
    runUntilIdle();
    ASSERT_EQ(screens.screens().size(), 1u);
    EXPECT_EQ(screens.screens()[0]->summary(), "JVLoginViewController toFirstPageWhenLogined=0 forceLogin=0");
    // leaveScreens(false) is used here before a login screen is pushed as a parent for the last
    // step.
    leaveScreens(false);

    // Opened from the login screen: back to it.
    auto login = pf::make<ZVViewController>();
    push(login);
    auto fromLogin = pf::make<JVSettingsViewController>();
    // With "fromLoginVC" set, showLogin pops back to the login screen beneath instead of opening a
    // new one.
    fromLogin->applyRouteParameters({{"fromLoginVC", true}});
    show(fromLogin);
    fromLogin->showLogin(true);
    // Gives the pop one second to finish before the top screen is checked.
    fastForwardBy(1.0);
    EXPECT_EQ(navigation().topViewController(), login);
}

TEST_F(SettingsTest, OneCleaningAtATimeAndTheSpinnerStopsOnTheTip) {
    int started = 0;
    // Replaces the status-tip starter with a counter for this test; the Installed object puts the
    // earlier starter back when it is destroyed.
    const pftest::Installed tipStarter(&JovaCacheManager::setStatusTipStarter, &JovaCacheManager::statusTipStarter,
                                       [&started](double) { ++started; });
    ApiServices::currentRunInfo().setUser(userOf("10001", 0, "云中漫步"));
    auto screen = show(pf::make<JVSettingsViewController>());
    ASSERT_TRUE(ui().tapText("清理缓存"));
    // The second tap comes while the first cleaning is still running, so it starts nothing.
    ASSERT_TRUE(ui().tapText("清理缓存"));
    runUntilIdle();
    EXPECT_EQ(started, 1);
    auto spinner = pf::cast<pf::ActivityIndicatorView>(ui().findByTag(JVSettingsViewController::kSpinnerTag));
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    // The spinner is checked right after the post, so the notification must stop and hide it
    // synchronously.
    pf::NotificationCenter::defaultCenter().post(kCleanCacheAnimateFinish);
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(screen->isCleaningCache());
}

TEST_F(SettingsTest, TextOnlySwitchActsAtOnce) {
    RunInfo& info = ApiServices::currentRunInfo();
    info.setUser(userOf("10001", 0, "云中漫步"));
    info.setInTextOnlyMode(false);
    auto screen = show(pf::make<JVSettingsViewController>());
    flip(*screen->settingsTableView(), 1, 0);
    EXPECT_TRUE(info.inTextOnlyMode());
    // RunInfo is shared across tests, so text-only mode is switched back off.
    info.setInTextOnlyMode(false);
}

// ---- Synchronisation ----------------------------------------------------------------------------

TEST_F(SettingsTest, PushOutcomeByRecordKind) {
    ASSERT_TRUE(pftest::signInAsDemoUser());
    const struct {
        bool fails;
        bool isNew;
        bool uploaded;  // the file afterwards
        bool stamped;
    } cases[] = {
        {false, true, true, false},
        {false, false, true, false},
        {true, true, false, true},
        {true, false, false, false},  // the file already holds it as not uploaded
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fails ? "fail" : "success") + (c.isNew ? " new" : " start-up"));
        auto change = pf::make<AppSetting>();
        change->setSound(false);
        // A new change carries isUploaded true; a start-up record is forced to false.
        change->setIsUploaded(c.isNew);  // a start-up record was stored as not uploaded
        if (!c.isNew) change->setIsUploaded(false);
        auto previous = pf::make<AppSetting>();
        // For a new change the file holds a default record; for a start-up push it holds the
        // change itself.
        ASSERT_TRUE((c.isNew ? previous : change)->saveToLocalData());
        // Every app_set request fails with result code 13 until clearFaults runs at the end of the
        // case.
        if (c.fails) portal()->addFault({.path = "/set/app_set.json", .resCode = 13});
        clock().advance(100);
        if (c.isNew) JovaSettingManager::sharedInstance()->startSynchronismWithSetting(change, true);
        else JovaSettingManager::sharedInstance()->startSynchronism();
        runUntilIdle();
        // Once a synchronisation ends, in success or failure, the manager has no current instance.
        EXPECT_FALSE(JovaSettingManager::currentInstance());
        auto after = AppSetting::loadFromLocalData();
        EXPECT_EQ(after->isUploaded(), c.uploaded);
        EXPECT_EQ(after->timestamp().isNumber(), c.stamped);
        if (c.stamped) {
            EXPECT_EQ(after->timestamp().longLongValue(), JovaSettingManager::nowSeconds());
        }
        // Whatever the outcome, the stored record keeps sound off.
        EXPECT_FALSE(after->sound());
        portal()->clearFaults();
    }
}

// Two changes started one after the other reach the portal in that order. The device keeps the
// second, and the portal holds one row for the user.
TEST_F(SettingsTest, BackToBackChangesArriveInOrderAndTheLatestStays) {
    ASSERT_TRUE(pftest::signInAsDemoUser());
    portal()->clearRequestLog();
    auto first = pf::make<AppSetting>();
    first->setPraise(false);
    auto second = pf::make<AppSetting>();
    second->setPraise(false);
    second->setAtMe(false);
    JovaSettingManager::sharedInstance()->startSynchronismWithSetting(first, true);
    JovaSettingManager::sharedInstance()->startSynchronismWithSetting(second, true);
    runUntilIdle();
    auto sent = requestsTo("/set/app_set.json");
    ASSERT_EQ(sent.size(), 2u);
    // Config values travel as the strings "true" and "false"; atMe is still on in the first
    // change.
    EXPECT_EQ(configOf(sent[0])["atMe"].stringValue(), "true");
    EXPECT_EQ(configOf(sent[1])["atMe"].stringValue(), "false");
    auto stored = AppSetting::loadFromLocalData();
    EXPECT_FALSE(stored->atMe());
    EXPECT_FALSE(stored->praise());
    EXPECT_TRUE(stored->isUploaded());
    auto rows = portal()->query("SELECT config FROM app_settings WHERE user_id='10001'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE((*pf::Json::parse(pf::Value(rows[0])["config"].stringValue()))["atMe"].boolValue());
}

// Resetting the shared instance before the answer arrives stands for the process ending mid-push.
// The record stays on the device as not uploaded, and the next startSynchronism sends it.
TEST_F(SettingsTest, APushCutByARestartIsSentAtTheNextStart) {
    ASSERT_TRUE(pftest::signInAsDemoUser());
    auto change = pf::make<AppSetting>();
    change->setNewFans(false);
    JovaSettingManager::sharedInstance()->startSynchronismWithSetting(change, true);
    JovaSettingManager::resetSharedInstance();  // the process ends before the answer
    runUntilIdle();
    auto stored = AppSetting::loadFromLocalData();
    EXPECT_FALSE(stored->isUploaded());
    EXPECT_FALSE(stored->newFans());

    portal()->clearRequestLog();
    JovaSettingManager::sharedInstance()->startSynchronism();
    runUntilIdle();
    // The cut push may still reach the portal after the log was cleared; the one sent at the start
    // carries the stored record's time.
    auto sent = requestsTo("/set/app_set.json");
    // Requests whose config has no numeric timestamp belong to the cut push, so only the push sent
    // at the start remains.
    std::erase_if(sent, [](const portal::RequestRecord& r) { return !configOf(r)["timestamp"].isNumber(); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(configOf(sent[0])["newFans"].stringValue(), "false");
    EXPECT_TRUE(configOf(sent[0])["timestamp"].isNumber());
    EXPECT_TRUE(AppSetting::loadFromLocalData()->isUploaded());
}

// ---- The leaf screens -----------------------------------------------------------------------------

TEST_F(SettingsTest, PushSwitchHidesAndShowsTheDetailSections) {
    ASSERT_TRUE(pftest::signInAsDemoUser());
    auto screen = show(pf::make<JVPushSettingViewController>());
    auto& table = *screen->tableView();
    EXPECT_EQ(table.numberOfSections(), 3);
    writeScreenshot("JVPushSettingViewController-on");
    flip(table, 0, 0);
    EXPECT_EQ(table.numberOfSections(), 1);
    EXPECT_TRUE(screen->setting()->banPush());
    // The section change is given one second to finish before the screenshot.
    fastForwardBy(1.0);
    writeScreenshot("JVPushSettingViewController-off");
    flip(table, 0, 0);
    EXPECT_EQ(table.numberOfSections(), 3);
    auto praise = cellAt(table, 1, 0);
    ASSERT_TRUE(praise);
    EXPECT_TRUE(praise->swtch()->isOn());  // the earlier value comes back
}

// Showing the push screen fetches once through app_get. Leaving without a change sends no app_set,
// while a change is pushed once on leaving and stored as uploaded.
TEST_F(SettingsTest, LeavingUnchangedSendsNothingAndAChangeIsPushed) {
    ASSERT_TRUE(pftest::signInAsDemoUser());
    show(pf::make<JVPushSettingViewController>());
    leaveScreens();
    EXPECT_TRUE(requestsTo("/set/app_set.json").empty());
    EXPECT_EQ(requestsTo("/set/app_get.json").size(), 1u);

    auto screen = show(pf::make<JVPushSettingViewController>());
    // Section 2, row 1 is the sound switch.
    flip(*screen->tableView(), 2, 1);  // sound off
    leaveScreens();
    auto sent = requestsTo("/set/app_set.json");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(configOf(sent[0])["sound"].stringValue(), "false");
    EXPECT_FALSE(AppSetting::loadFromLocalData()->sound());
    EXPECT_TRUE(AppSetting::loadFromLocalData()->isUploaded());
}

// Selecting the bubble row that is already ticked still marks the screen modified, so leaving
// pushes once.
TEST_F(SettingsTest, ABubbleReTapCountsAsAChange) {
    ASSERT_TRUE(pftest::signInAsDemoUser());
    auto screen = show(pf::make<JVPopoSettingViewController>());
    writeScreenshot("JVPopoSettingViewController");
    EXPECT_TRUE(screen->setting()->receiveAllMessage());
    screen->didSelectRowAtIndexPath(*screen->tableView(), pf::IndexPath::forRow(0, 0));  // already ticked
    EXPECT_TRUE(screen->isModified());
    leaveScreens();
    EXPECT_EQ(requestsTo("/set/app_set.json").size(), 1u);
}

// A stored draft that was never uploaded is pushed with its own timestamp when the bubble screen
// opens, and no fetch is made. The screen shows the draft's value, and the record ends uploaded.
TEST_F(SettingsTest, ANotUploadedRecordIsPushedBeforeTheFetch) {
    ASSERT_TRUE(pftest::signInAsDemoUser());
    auto draft = pf::make<AppSetting>();
    draft->setReceiveAllComment(false);
    draft->setIsUploaded(false);
    draft->setTimestamp(pf::Value(int64_t(1700000000)));
    ASSERT_TRUE(draft->saveToLocalData());
    portal()->clearRequestLog();
    auto screen = show(pf::make<JVPopoSettingViewController>());
    EXPECT_TRUE(requestsTo("/set/app_get.json").empty());
    auto sent = requestsTo("/set/app_set.json");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(configOf(sent[0])["timestamp"].longLongValue(), 1700000000);
    EXPECT_FALSE(screen->setting()->receiveAllComment());
    EXPECT_TRUE(AppSetting::loadFromLocalData()->isUploaded());
}

// Selecting row 2 changes the image quality in RunInfo at once; leaving the screen stores 2 as
// uploadPictureQuality. RunInfo is shared, so the quality is put back to 1 at the end.
TEST_F(SettingsTest, PictureQualityTakesEffectAtOnceAndIsStoredOnLeaving) {
    RunInfo& info = ApiServices::currentRunInfo();
    info.setImageQuality(1);
    auto screen = show(pf::make<JVPicSettingViewController>());
    writeScreenshot("JVPicSettingViewController");
    screen->didSelectRowAtIndexPath(*screen->tableView(), pf::IndexPath::forRow(2, 0));
    EXPECT_EQ(info.imageQuality(), 2);
    leaveScreens();
    EXPECT_EQ(AppSetting::loadFromLocalData()->uploadPictureQuality(), 2);
    info.setImageQuality(1);
}

// Turn pushes off, leave, start again with an uploaded record: the portal holds the config and
// the push screen shows it from there.
TEST_F(SettingsTest, PushesOffSurviveARestartThroughThePortal) {
    ASSERT_TRUE(pftest::signInAsDemoUser());
    auto screen = show(pf::make<JVPushSettingViewController>());
    flip(*screen->tableView(), 0, 0);
    leaveScreens();
    auto rows = portal()->query("SELECT config FROM app_settings WHERE user_id='10001'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE((*pf::Json::parse(pf::Value(rows[0])["config"].stringValue()))["banPush"].boolValue());

    JovaSettingManager::resetSharedInstance();
    auto fresh = pf::make<AppSetting>();  // the device forgot; the server did not
    ASSERT_TRUE(fresh->saveToLocalData());
    // The default record starts no push, so the manager has already let go of its instance when
    // the call returns.
    JovaSettingManager::sharedInstance()->startSynchronism();  // nothing to push
    EXPECT_FALSE(JovaSettingManager::currentInstance());
    auto again = show(pf::make<JVPushSettingViewController>());
    EXPECT_TRUE(again->setting()->banPush());
    EXPECT_EQ(again->tableView()->numberOfSections(), 1);
}

}  // namespace
