// The stored-accounts list against the in-process portal: switching moves the chosen account to
// the top, logging out falls back to the next account or the guest, a non-current account goes
// without a question, and the switch-logout carries the session of the account being left while
// nothing after it carries that session.
#include <gtest/gtest.h>

#include "AccountTestSupport.h"
#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "account/JVAccountTableCell.h"
#include "account/JVAccountsViewController.h"
#include "api/ApiNotifications.h"
#include "api/DataEngine.h"
#include "support/api/Recorders.h"
#include "support/ui/UiDriverAlerts.h"

using namespace accounttest;

namespace {

class AccountsScreenTest : public pftest::ScreenTest {
protected:
    // The base setup runs first so the screen services exist; clearing then starts every test with
    // no user, no stored accounts, no stored guest and no API cookies, whatever an earlier test
    // left behind.
    void SetUp() override {
        ScreenTest::SetUp();
        clearSession();
    }
    void TearDown() override {
        // Clearing again after the test keeps its accounts and cookies away from the next one. The
        // base teardown runs last, after the session is cleared.
        fastForwardBy(5.0);  // text HUDs hide by themselves
        clearSession();
        ScreenTest::TearDown();
    }
    RunInfo& info() { return ScreenServices::currentRunInfo(); }

    // Stores the accounts in the given order and makes the first one current. The list must not be
    // empty, because front() on an empty vector is undefined.
    void store(std::vector<pf::Ref<JVUser>> users) {
        StoredAccounts::setUsers(info(), users);
        info().setUser(users.front());
    }
    // Reads the order the accounts have in memory. storedIds() reads the persisted record, so
    // comparing the two shows whether a change was both made and written.
    std::vector<std::string> ids() {
        std::vector<std::string> out;
        for (const auto& u : StoredAccounts::users(info())) out.push_back(u->userId());
        return out;
    }
    std::vector<std::string> storedIds() {
        std::vector<std::string> out;
        // A missing or non-array record yields an empty list, which is what the logout tests
        // expect once the last account has left.
        pf::Value list = RunInfo::storedUserRecord(RunInfo::kKeyOfUserList);
        if (auto a = list.asArray())
            for (const auto& v : *a) out.push_back(v.as<JVUser>()->userId());
        return out;
    }
    // Signs in at the in-process portal with a type 0 login model. The engine is reset so that
    // nothing from an earlier login carries over. runUntilIdle lets the portal's answer be
    // processed before returning, so two calls in a row leave two stored accounts, the second one
    // current.
    void signIn(const std::string& username, const std::string& password) {
        auto model = LoginModel::modelWithType(0);
        model->setUsername(username);
        model->setPassword(password);
        auto& engine = LoginEngine::sharedInstance();
        engine.reset();
        engine.setLoginModel(model);
        engine.asyncLogin();
        runUntilIdle();
    }
};

}  // namespace

TEST_F(AccountsScreenTest, SwitchingMovesTheChosenAccountToTheTop) {
    store({user("1", "一号", 0), user("2", "二号", 4), user("3", "三号", 6)});
    pftest::NotificationCounter changes(kNotificationOfAccountDidChange);
    auto screen = show(pf::make<JVAccountsViewController>());
    EXPECT_TRUE(ui().findByText("手机号登录"));
    EXPECT_TRUE(ui().findByText("QQ帐号"));
    writeScreenshot("JVAccountsViewController-loaded");
    // The edit button is pressed twice, turning editing on for the screenshot and off again, so
    // that the row selections below switch accounts instead of acting on edit mode.
    screen->editButtonPressed();
    ui().layout();
    writeScreenshot("JVAccountsViewController-editing");
    screen->editButtonPressed();

    screen->didSelectRowAtIndexPath(*screen->accountsTableView(), {0, 0});
    EXPECT_EQ(changes.count, 0) << "the current account only deselects";
    // Row 2 of 1,2,3 is account "3". The test expects 3,2,1 both in memory and in the persisted
    // list, with exactly one change notification.
    screen->didSelectRowAtIndexPath(*screen->accountsTableView(), {0, 2});
    EXPECT_EQ(info().user()->userId(), "3");
    EXPECT_EQ(ids(), (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(storedIds(), (std::vector<std::string>{"3", "2", "1"}));
    ASSERT_EQ(changes.count, 1);
    // The notification's userInfo must carry toFirstPage set to true.
    EXPECT_EQ(pf::Value(changes.userInfos[0])["toFirstPage"], pf::Value(true));
    runUntilIdle();
}

TEST_F(AccountsScreenTest, EachRowShowsItsKindSmallerAndLighterUnderTheNickname) {
    const struct {
        int32_t loginType;
        const char* kind;
    } cases[] = {{0, "星港通行证"}, {1, "腾讯微博"}, {2, "新浪微博"}, {3, "人人网"}, {4, "手机号登录"}, {6, "QQ帐号"}};
    std::vector<pf::Ref<JVUser>> users;
    for (const auto& c : cases)
        users.push_back(user(std::to_string(c.loginType + 1), "长长的昵称也放得下", c.loginType));
    store(users);
    auto screen = show(pf::make<JVAccountsViewController>());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        auto cell = pf::cast<JVAccountTableCell>(screen->accountsTableView()->cellForRowAtIndexPath({0, int32_t(i)}));
        ASSERT_TRUE(cell) << c.kind;
        EXPECT_EQ(cell->frame().size.height, JVAccountTableCell::kHeight) << c.kind;
        const auto& nickname = *cell->nicknameLabel();
        const auto& kind = *cell->usernameLabel();
        EXPECT_EQ(kind.text(), c.kind);
        EXPECT_LT(kind.font().pointSize, nickname.font().pointSize) << c.kind;
        EXPECT_FALSE(kind.textColor() == nickname.textColor()) << c.kind;
        // One line under the other, both inside the row, each tall enough for its text.
        EXPECT_LE(nickname.frame().maxY(), kind.frame().minY()) << c.kind;
        EXPECT_GE(nickname.frame().minY(), 0) << c.kind;
        EXPECT_LE(kind.frame().maxY(), cell->contentView()->bounds().size.height) << c.kind;
        // sizeThatFits with a 1000 by 1000 bound gives the height each label needs; it must not be
        // taller than the label's frame, or the text would be clipped.
        for (const pf::Label* label : {&nickname, &kind})
            EXPECT_LE(label->sizeThatFits({1000, 1000}).height, label->frame().size.height) << label->text();
    }
    writeScreenshot("JVAccountsViewController-kinds");
}

TEST_F(AccountsScreenTest, LoggingOutTheLastAccountLeavesAGuestSignedIn) {
    // With a guest stored it becomes current at once; with none, a guest is signed in at the
    // portal first, as the login screen's close does: never an application without a user.
    const struct {
        const char* name;
        bool guestStored;
    } cases[] = {{"guest stored", true}, {"no guest stored", false}};
    for (const auto& c : cases) {
        // Both cases run inside one test, and SetUp runs only once, so each case clears the
        // session itself.
        clearSession();
        store({user("1", "一号")});
        // The stored guest has login type 5, the type checked below in both cases.
        if (c.guestStored) RunInfo::storeUserRecord(pf::Value(user("9", "游客", 5)), RunInfo::kKeyOfGuestUser);
        pftest::NotificationCounter changes(kNotificationOfAccountDidChange);
        // Presented as the settings screen presents it.
        auto screen = pf::make<JVAccountsViewController>();
        // The screen is presented modally inside a portrait navigation controller instead of with
        // show(), so root->presentedViewController tells whether the list has closed. The
        // one-second fast-forward lets the presentation finish.
        auto root = ui().window().rootViewController();
        root->presentViewController(ZVPortraitNavigationController::withRootViewController(screen), false);
        fastForwardBy(1.0);
        screen->exitButtonPressed();
        auto alert = pftest::visibleAlert();
        ASSERT_TRUE(alert) << c.name;
        EXPECT_EQ(alert->message(), "退出后, 你将以游客身份浏览") << c.name;
        ASSERT_TRUE(pftest::pressAlertButton(ui(), "确定", false)) << c.name;
        if (!c.guestStored) {
            // With no stored guest, the HUD shows sign-in progress and the list stays presented
            // until the portal answers.
            EXPECT_EQ(hud().message, "登录中...") << c.name;
            EXPECT_TRUE(root->presentedViewController()) << "the list waits for the guest";
            ui().layout();
            writeScreenshot("JVAccountsViewController-signingInAGuest");
        }
        // Processes the portal's reply, then lets the dismissal finish before the state is
        // checked.
        runUntilIdle();
        fastForwardBy(1.0);
        ASSERT_TRUE(info().user()) << c.name;
        EXPECT_EQ(info().user()->loginType(), 5) << c.name;
        if (c.guestStored) {
            EXPECT_EQ(info().user()->userId(), "9");
        }
        auto stored = RunInfo::storedUserRecord(RunInfo::kKeyOfCurrentUser).as<JVUser>();
        ASSERT_TRUE(stored) << c.name;
        // The persisted current user must be the new guest, so the next launch signs in as the
        // guest rather than as the account that left.
        EXPECT_EQ(stored->userId(), info().user()->userId()) << c.name << ": the next start signs the guest in";
        EXPECT_TRUE(RunInfo::storedUserRecord(RunInfo::kKeyOfGuestUser).as<JVUser>()) << c.name;
        EXPECT_TRUE(ids().empty()) << c.name;
        EXPECT_TRUE(storedIds().empty()) << c.name;
        EXPECT_GE(changes.count, 1) << c.name;
        EXPECT_FALSE(root->presentedViewController()) << c.name << ": the list closes";
    }
}

TEST_F(AccountsScreenTest, AGuestSignInThatSignsNobodyInSaysSo) {
    // The guest's sign-in after the last account left is answered with "register", "choose a
    // nickname" or a success without its data: the spinner gives way to the failure and the list
    // stays, as for any failed sign-in.
    const struct {
        const char* answer;
        int code;
    } cases[] = {{"needs registering", 101}, {"needs a nickname", 102}, {"success without data", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        clearSession();
        store({user("1", "一号")});
        // A single fault on the login path answers with 101, 102 or 0. pendingFaultCount returning
        // 0 below shows that the guest sign-in used it.
        portal::Fault fault;
        fault.path = "/login/login.json";
        fault.resCode = c.code;
        portal()->addFault(fault);
        auto screen = pf::make<JVAccountsViewController>();
        auto root = ui().window().rootViewController();
        root->presentViewController(ZVPortraitNavigationController::withRootViewController(screen), false);
        fastForwardBy(1.0);
        screen->exitButtonPressed();
        ASSERT_TRUE(pftest::pressAlertButton(ui(), "确定", false));
        EXPECT_EQ(hud().message, "登录中...");
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(hud().title, "登录失败");
        EXPECT_EQ(portal()->pendingFaultCount(), 0u);
        EXPECT_FALSE(info().user());
        EXPECT_TRUE(root->presentedViewController()) << "the list stays";
        // Waits for the failure HUD to hide, then dismisses the list by hand because it stays
        // open. The next case then starts with nothing presented.
        fastForwardBy(5.0);
        root->dismissViewController(false);
        fastForwardBy(1.0);
    }
}

TEST_F(AccountsScreenTest, LoggingOutTheCurrentOfThreeSwitchesToTheNext) {
    // Account "1" is current. Logging it out removes it, the next account "2" becomes current, and
    // 2,3 remain.
    store({user("1", "一号"), user("2", "二号"), user("3", "三号")});
    auto screen = show(pf::make<JVAccountsViewController>());
    screen->exitButtonPressed();
    auto alert = pftest::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "退出后, 将自动切换到下一帐号");
    ASSERT_TRUE(pftest::pressAlertButton(ui(), "确定"));
    EXPECT_EQ(info().user()->userId(), "2");
    EXPECT_EQ(ids(), (std::vector<std::string>{"2", "3"}));
    runUntilIdle();
}

TEST_F(AccountsScreenTest, LoggingOutAnotherAccountAsksNothing) {
    store({user("1", "一号"), user("2", "二号")});
    pftest::NotificationCounter changes(kNotificationOfAccountDidChange);
    auto screen = show(pf::make<JVAccountsViewController>());
    // Deleting row 1 (account "2", not the current one) should happen without an alert. The
    // current account stays "1", exactly one change notification fires, and the screen stays open.
    screen->commitEditingStyle(*screen->accountsTableView(), pf::TableViewCell::EditingStyle::Delete, {0, 1});
    EXPECT_FALSE(pftest::visibleAlert());
    EXPECT_EQ(info().user()->userId(), "1");
    EXPECT_EQ(ids(), (std::vector<std::string>{"1"}));
    EXPECT_EQ(changes.count, 1);
    fastForwardBy(1.0);
    EXPECT_EQ(top(), screen) << "the screen stays open";
}

TEST_F(AccountsScreenTest, TheLogoutCarriesTheLeftSessionAndNothingLaterDoes) {
    // After two sign-ins the second account is current and is the one left below. Row 1 is the
    // other stored account.
    signIn("yunzhong", "k5demo123");
    signIn("xiaomei", "k5demo456");
    ASSERT_TRUE(info().user());
    const std::string left = info().user()->userId();
    ASSERT_EQ(ids().size(), 2u);
    ASSERT_FALSE(pf::CookieStorage::shared().cookiesForUrl(APIBaseURL()).empty());

    auto screen = show(pf::make<JVAccountsViewController>());
    // The request log is cleared here, so only requests made from the switch onward are checked.
    portal()->clearRequestLog();
    screen->didSelectRowAtIndexPath(*screen->accountsTableView(), {0, 1});
    EXPECT_TRUE(pf::CookieStorage::shared().cookiesForUrl(APIBaseURL()).empty())
        << "gone before the switch is announced";
    auto observer = pf::make<pftest::ResultObserver>();
    // An unread-count request issued after the switch must carry the new session, not the session
    // of the account that was left.
    dataEngine().requestUnreadInfoCountWithObserver(pf::Action(observer, &pftest::ResultObserver::onResult), {});
    runUntilIdle();

    bool sawLogout = false;
    for (const auto& r : portal()->requestLog()) {
        if (r.apiPath == "/login/switch_logout.json") {
            sawLogout = true;
            EXPECT_EQ(r.userId, left) << "the logout ends the session of the account being left";
        } else {
            EXPECT_NE(r.userId, left) << r.apiPath << " ran with the old session";
        }
    }
    EXPECT_TRUE(sawLogout);
    fastForwardBy(16.0);
}
