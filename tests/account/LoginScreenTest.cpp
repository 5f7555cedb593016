// The login screen on the headless driver against the in-process portal: what closing it does
// for each state of the session, the forced-login alert, the delegate's one report, and the
// pictures of the screen and of the passport login with its completion list.
#include <gtest/gtest.h>

#include <functional>

#include "AccountTestSupport.h"
#include "account/JVPGVLoginViewController.h"
#include "account/JVPhoneNumLoginViewController.h"
#include "account/KeyboardTap.h"
#include "account/JVUpdateNicknameViewController.h"
#include "api/ApiNotifications.h"
#include "support/api/SignInReplies.h"
#include "support/api/Recorders.h"
#include "support/ui/UiDriverAlerts.h"

using namespace accounttest;

namespace {

// Fixture for the login screen, on the in-process portal unless a subclass picks another server.
// The base is set up before the session is cleared, and on the way out the session is cleared
// before the base is torn down, so each test sees only the session state it sets itself.
class LoginScreenTest : public pftest::ScreenTest {
protected:
    // The server kind goes straight to ScreenTest, which is how LoginScreenReplyTest swaps the
    // portal for the scripted server.
    explicit LoginScreenTest(pftest::ScreenServer server = pftest::ScreenServer::Portal) : ScreenTest(server) {}
    void SetUp() override {
        ScreenTest::SetUp();
        clearSession();
    }
    void TearDown() override {
        fastForwardBy(5.0);  // text HUDs hide by themselves
        // The session is cleared only after time has been advanced, so work still pending from the
        // test runs against this test's session and not the next one's.
        clearSession();
        ScreenTest::TearDown();
    }
    RunInfo& info() { return ScreenServices::currentRunInfo(); }
    pf::Ref<pf::ViewController> root() { return ui().window().rootViewController(); }

    // Presents the login screen over the window's root with the other two flags false and the
    // given force flag and delegate, then advances one second so the presentation settles before
    // the test touches it. The default delegate is an empty weak pointer.
    pf::Ref<JVLoginViewController> present(bool force = false, std::weak_ptr<JVLoginViewControllerDelegate> d = {}) {
        auto screen = JVLoginViewController::presentInContext(root(), false, force, false, std::move(d));
        fastForwardBy(1.0);
        return screen;
    }
    // Tests use this to tell whether closing dismissed the login flow: it is true while anything
    // is presented over the root.
    bool presented() { return root()->presentedViewController() != nullptr; }
};

// The login screen against a scripted server, for replies the portal never gives.
class LoginScreenReplyTest : public LoginScreenTest {
protected:
    // Same helpers as LoginScreenTest, but replies are scripted per path, so a test can give
    // replies the portal never gives.
    LoginScreenReplyTest() : LoginScreenTest(pftest::ScreenServer::Scripted) {}
};

using pftest::jsonReply;

}  // namespace

// A signed-in user: closing only dismisses, no account change is posted and user 1001 stays.
TEST_F(LoginScreenTest, ClosingWithAUserOnlyDismisses) {
    info().setUser(user("1001", "云中漫步"));
    pftest::NotificationCounter changes(kNotificationOfAccountDidChange);
    auto screen = present();
    writeScreenshot("JVLoginViewController-loaded");
    screen->closeButtonPressed();
    fastForwardBy(1.0);
    EXPECT_FALSE(presented());
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(info().user()->userId(), "1001");
}

// Two stored accounts, 1002 listed first. Closing offers 1002 in an alert and keeps the screen
// until the alert is confirmed. Confirming then dismisses, makes 1002 the current and stored user,
// posts exactly one change with toFirstPage true, and the delegate reports a single finish with
// true.
TEST_F(LoginScreenTest, ClosingWithStoredAccountsOffersTheFirstAndTellsTheDelegateOnce) {
    StoredAccounts::setUsers(info(), {user("1002", "小梅同学"), user("1001", "云中漫步")});
    auto delegate = pf::make<LoginDelegate>();
    pftest::NotificationCounter changes(kNotificationOfAccountDidChange);
    {
        auto screen = present(false, delegate);
        screen->closeButtonPressed();
        auto alert = pftest::visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "你还有其他帐号可以使用");
        EXPECT_EQ(alert->message(), "切换到 小梅同学 帐号");
        EXPECT_TRUE(presented()) << "the screen stays until the switch is confirmed";
        ASSERT_TRUE(pftest::pressAlertButton(ui(), "确定"));
    }
    fastForwardBy(1.0);
    EXPECT_FALSE(presented());
    ASSERT_TRUE(info().user());
    EXPECT_EQ(info().user()->userId(), "1002");
    EXPECT_EQ(RunInfo::storedUserRecord(RunInfo::kKeyOfCurrentUser).as<JVUser>()->userId(), "1002");
    ASSERT_EQ(changes.count, 1);
    EXPECT_EQ(pf::Value(changes.userInfos[0])["toFirstPage"], pf::Value(true));
    // The delegate's report is checked only after queued work has run.
    runUntilIdle();
    EXPECT_EQ(delegate->finishes, std::vector<bool>{true});
}

// No user and no stored accounts, only a guest record under the guest key: closing signs in guest
// 9001 and posts one change.
TEST_F(LoginScreenTest, ClosingFallsBackToTheStoredGuest) {
    RunInfo::storeUserRecord(pf::Value(user("9001", "游客", 5)), RunInfo::kKeyOfGuestUser);
    pftest::NotificationCounter changes(kNotificationOfAccountDidChange);
    present()->closeButtonPressed();
    fastForwardBy(1.0);
    EXPECT_FALSE(presented());
    ASSERT_TRUE(info().user());
    EXPECT_EQ(info().user()->userId(), "9001");
    EXPECT_EQ(changes.count, 1);
}

// Nothing stored: closing must first sign a guest in through the portal. The screen stays
// presented until that reply has been handled, and only then dismisses.
TEST_F(LoginScreenTest, ClosingWithNothingStoredSignsAGuestInFirst) {
    auto screen = present();
    screen->closeButtonPressed();
    EXPECT_TRUE(presented()) << "no user yet: the flow waits for the guest";
    runUntilIdle();
    fastForwardBy(1.0);
    EXPECT_FALSE(presented());
    ASSERT_TRUE(info().user());
    EXPECT_TRUE(info().isGuestUser());
}

// A portal fault on the login path with resCode 999 makes the guest sign-in fail. The failure HUD
// shows, the screen stays presented and no user is set.
TEST_F(LoginScreenTest, AFailedGuestLoginKeepsTheScreen) {
    portal::Fault fault;
    fault.path = "/login/login.json";
    fault.resCode = 999;
    portal()->addFault(fault);
    auto screen = present();
    screen->closeButtonPressed();
    runUntilIdle();
    EXPECT_EQ(hud().title, "登录失败");
    fastForwardBy(1.0);
    EXPECT_TRUE(presented());
    EXPECT_FALSE(info().user());
}

// A forced presentation shows an alert titled with the stored reason and empties the reason at
// once. Later appearances of the screen show no alert.
TEST_F(LoginScreenTest, ForcedAlertShowsOnceAndConsumesTheReason) {
    info().setUser(user("1001", "云中漫步"));
    info().setForceLoginReason("你的帐号已在其他设备登录");
    auto screen = present(true);
    auto alert = pftest::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "你的帐号已在其他设备登录");
    EXPECT_EQ(info().forceLoginReason(), "");
    ASSERT_TRUE(pftest::pressAlertButton(ui(), "确定"));

    screen->phoneNumberLogin();
    fastForwardBy(1.0);
    // Popping the phone login brings the login screen back on screen a second time, which is what
    // proves the alert belongs to the first appearance only.
    screen->navigationController()->popViewControllerAnimated(false);
    fastForwardBy(1.0);
    EXPECT_FALSE(pftest::visibleAlert()) << "the forced alert shows at the first appearance only";
    screen->closeButtonPressed();
    fastForwardBy(1.0);
}

// With no reason stored, the forced alert shows its own fixed title and message instead.
TEST_F(LoginScreenTest, ForcedAlertWithoutAReasonExplainsItself) {
    info().setUser(user("1001", "云中漫步"));
    auto screen = present(true);
    auto alert = pftest::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "当前账号出现异常");
    EXPECT_EQ(alert->message(), "请使用其它账号登录");
    ASSERT_TRUE(pftest::pressAlertButton(ui(), "确定"));
    screen->closeButtonPressed();
    fastForwardBy(1.0);
}

TEST_F(LoginScreenTest, RowsOpenThePassportAndPhoneLogins) {
    info().setUser(user("1001", "云中漫步"));
    auto screen = present();
    auto nav = screen->navigationController();
    // Index paths {0, 0} and {0, 1} give row heights 45 and 50.
    EXPECT_FLOAT_EQ(screen->heightForRowAtIndexPath(*screen->platformsTableView(), {0, 0}), 45.0f);
    EXPECT_FLOAT_EQ(screen->heightForRowAtIndexPath(*screen->platformsTableView(), {0, 1}), 50.0f);
    ASSERT_TRUE(ui().tapText("星港通行证登录"));
    fastForwardBy(1.0);
    auto passport = pf::cast<JVPGVLoginViewController>(nav->topViewController());
    ASSERT_TRUE(passport);
    passport->usernameTextField()->becomeFirstResponder();
    passport->usernameTextField()->setText("yun");
    // textDidChange is called after setText so the completion list is built for "yun". The layout
    // pass then sizes the list before the count check and the screenshot.
    passport->textDidChange();
    ui().layout();
    // The completion list holds one tip per known suffix.
    EXPECT_EQ(passport->tips().size(), passport->suffixes().size());
    writeScreenshot("JVPGVLoginViewController-completion");
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(ui().tapText("手机号登录"));
    fastForwardBy(1.0);
    EXPECT_TRUE(pf::cast<JVPhoneNumLoginViewController>(nav->topViewController()));
    writeScreenshot("JVPhoneNumLoginViewController-loaded");
    screen->close();
    fastForwardBy(1.0);
}

TEST_F(LoginScreenTest, ATapOutsideTheFieldsHidesTheKeyboard) {
    info().setUser(user("1001", "云中漫步"));
    auto screen = present();
    auto nav = screen->navigationController();
    // Each form pairs the row that opens it with getters for its field and button. The getters
    // cast the top controller when called, so they must run only after that row's screen has been
    // pushed.
    struct Form {
        const char* row;
        std::function<pf::Ref<pf::TextField>()> field;
        std::function<pf::Ref<pf::Button>()> button;
    };
    const Form forms[] = {
        {"星港通行证登录",
         [&] { return pf::cast<JVPGVLoginViewController>(nav->topViewController())->usernameTextField(); },
         [&] { return pf::cast<JVPGVLoginViewController>(nav->topViewController())->loginButton(); }},
        {"手机号登录",
         [&] { return pf::cast<JVPhoneNumLoginViewController>(nav->topViewController())->phoneNumTextField(); },
         [&] { return pf::cast<JVPhoneNumLoginViewController>(nav->topViewController())->loginButton(); }},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.row);
        ASSERT_TRUE(ui().tapText(form.row));
        fastForwardBy(1.0);
        auto field = form.field();
        ASSERT_TRUE(field);
        ui().tap(field);
        EXPECT_TRUE(field->isFirstResponder()) << "a tap on a field keeps the keyboard";
        // Buttons are excluded from the keyboard-hiding tap, so they still receive their own taps.
        EXPECT_FALSE(KeyboardTap::acceptsTouchOn(*form.button())) << "a button keeps its own tap";
        auto root = nav->topViewController()->view();
        // Between the form and the keyboard.
        ui().tapAt(root->convertPoint(pf::Point(160, 260), nullptr));
        EXPECT_FALSE(field->isFirstResponder()) << "a tap on the background hides the keyboard";
        // Popping returns to the login screen, so the next form's row can be tapped.
        nav->popViewControllerAnimated(false);
        fastForwardBy(1.0);
    }

    // The passport's completion list: a tap on a suffix picks it and does not hide the keyboard.
    ASSERT_TRUE(ui().tapText("星港通行证登录"));
    fastForwardBy(1.0);
    auto passport = pf::cast<JVPGVLoginViewController>(nav->topViewController());
    passport->usernameTextField()->becomeFirstResponder();
    passport->usernameTextField()->setText("yun");
    passport->textDidChange();
    ui().layout();
    // The list must be visible before its first tip can be tapped by its text.
    ASSERT_FALSE(passport->tipView()->isHidden());
    const std::string first = passport->tips().front();
    ASSERT_TRUE(ui().tapText(first));
    EXPECT_EQ(passport->usernameTextField()->text(), first);
    EXPECT_TRUE(passport->usernameTextField()->isFirstResponder());
    screen->close();
    fastForwardBy(1.0);
}

// Presented with the first flag true, the passport login reports toFirstPageWhenLogined. The
// portal's 101 reply for this new user leads to the nickname screen, with the trimmed username and
// type 0 in its login model.
TEST_F(LoginScreenTest, APassportUserNewHereChoosesANickname) {
    pftest::NotificationCounter changes(kNotificationOfAccountDidChange);
    auto screen = JVLoginViewController::presentInContext(root(), true, false);
    fastForwardBy(1.0);
    auto nav = screen->navigationController();
    screen->PGVLogin();
    fastForwardBy(1.0);
    auto passport = pf::cast<JVPGVLoginViewController>(nav->topViewController());
    ASSERT_TRUE(passport);
    EXPECT_TRUE(passport->toFirstPageWhenLogined());
    // The surrounding spaces check that the login model keeps the username trimmed.
    passport->usernameTextField()->setText(" xinren@xinggang.com ");
    passport->passwordTextField()->setText("k5demo222");
    passport->pgvLogin();
    runUntilIdle();
    fastForwardBy(1.0);
    auto nickname = pf::cast<JVUpdateNicknameViewController>(nav->topViewController());
    ASSERT_TRUE(nickname) << "101 asks for a nickname";
    EXPECT_EQ(nickname->loginModel()->username(), "xinren@xinggang.com");
    EXPECT_EQ(nickname->loginModel()->type(), 0u);

    nickname->nicknameTextField()->setText("星港新人");
    writeScreenshot("JVUpdateNicknameViewController-loaded");
    // The server refuses this name; the screen stays so the next name can be tried.
    nickname->nicknameTextField()->setText("  管理员  ");
    nickname->confirmButtonPressed();
    runUntilIdle();
    EXPECT_EQ(hud().title, "登录失败") << "the server refuses that name";
    // The spaced name is accepted and stored trimmed. Registration signs the user in, dismisses
    // the whole flow and posts a change with toFirstPage true.
    nickname->nicknameTextField()->setText("  星港新人 ");
    nickname->confirmButtonPressed();
    runUntilIdle();
    fastForwardBy(1.0);
    EXPECT_FALSE(presented()) << "the registration signs in and closes the whole flow";
    ASSERT_TRUE(info().user());
    EXPECT_EQ(info().user()->nickname(), "星港新人");
    ASSERT_GE(changes.count, 1);
    EXPECT_EQ(pf::Value(changes.userInfos.back())["toFirstPage"], pf::Value(true));
}

// Each invalid nickname is rejected on the device with a HUD, and none of them reaches the portal.
TEST_F(LoginScreenTest, NicknameRulesAreCheckedBeforeSending) {
    auto nickname = pf::make<JVUpdateNicknameViewController>();
    auto model = LoginModel::modelWithType(0);
    nickname->setLoginModel(model);
    show(nickname);
    const struct {
        const char* typed;
        const char* hud;
    } cases[] = {
        {"", "只可输入2-16个字符"},
        {"a b", "昵称只能使用汉字、英文、数字、_、-"},
        {"星港星港星港星港星", "只可输入2-16个字符"},
    };
    // The log size is taken before the loop, so the final check proves none of the three cases
    // sent a request.
    size_t before = portal()->requestLog().size();
    for (const auto& c : cases) {
        nickname->nicknameTextField()->setText(c.typed);
        nickname->confirmButtonPressed();
        EXPECT_EQ(hud().title, c.hud) << c.typed;
        runUntilIdle();
    }
    EXPECT_EQ(portal()->requestLog().size(), before) << "nothing is sent";
    nickname->hidesKeyboard();  // the keyboard's own slide-out is no timer of the screen's
    fastForwardBy(2.0);
}

// Each pass gives success without data on one path. When the device key's reply lacks data, the
// login request is never made; when only the login's reply lacks data, it is made. Both passes end
// in the failure HUD with the form kept and nobody signed in.
TEST_F(LoginScreenReplyTest, ASignInReplyWithoutItsDataShowsTheFailure) {
    // The device key's or the login's reply says success but carries no "data": the spinner
    // gives way to the failure, the form stays and nobody is signed in.
    constexpr const char* kKeyPath = "/login/id_key_get.json";
    constexpr const char* kLoginPath = "/login/login.json";
    const pftest::ScriptedResponse withoutData = pftest::successWithoutData();
    const pftest::ScriptedResponse key = pftest::deviceKeyReply();
    for (const char* path : {kKeyPath, kLoginPath}) {
        SCOPED_TRACE(path);
        // True in the first pass, so there the key reply is the empty one; in the second pass the
        // key reply is good and only the login reply is empty.
        const bool keyWithoutData = std::string(path) == kKeyPath;
        server().respond(kKeyPath, keyWithoutData ? withoutData : key);
        server().respond(kLoginPath, withoutData);
        // The stored device id and key are emptied before every pass, so each pass starts without
        // them and uses that pass's scripted key reply.
        info().setDeviceInitId("");
        info().setEncryptedKey("");
        auto screen = present();
        ASSERT_TRUE(ui().tapText("星港通行证登录"));
        fastForwardBy(1.0);
        auto passport = pf::cast<JVPGVLoginViewController>(screen->navigationController()->topViewController());
        ASSERT_TRUE(passport);
        passport->usernameTextField()->setText("yunzhong");
        passport->passwordTextField()->setText("k5demo123");
        ASSERT_TRUE(ui().tap(passport->loginButton()));
        EXPECT_EQ(hud().message, "登录中...");
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(hud().title, "登录失败");
        EXPECT_EQ(hud().message, "网络请求失败");
        // The login path receives no request exactly when the key reply lacked data.
        EXPECT_EQ(server().requestsTo(kLoginPath).empty(), keyWithoutData);
        if (!keyWithoutData) {
            ui().advance(0.4);  // the tip has faded in
            pftest::layoutAllWindows();
            writeScreenshot("JVPGVLoginViewController-replyWithoutData");
        }
        EXPECT_EQ(screen->navigationController()->topViewController(), passport) << "the form stays";
        EXPECT_FALSE(info().user());
        screen->close();
        // Five seconds let the failure HUD hide before the next pass. Clearing the requests keeps
        // the second pass's requestsTo check to its own requests.
        fastForwardBy(5.0);
        server().clearRequests();
    }
}
