// The phone-number screens against the in-process portal: the number checks, the verification
// countdown and its end, the server's refusals, a registration from the number to the signed-in
// account (the code read as the phone would show it), and the password reset.
#include <gtest/gtest.h>

#include "AccountTestSupport.h"
#include "account/JVPhoneNumInputViewController.h"
#include "account/JVPhoneNumLoginViewController.h"
#include "account/JVPhoneNumRegViewController.h"
#include "account/JVResetPasswordViewController.h"
#include "account/JVVerifyCodeViewController.h"
#include "api/DataEngine.h"
#include "api/DeviceInitIdRefetcher.h"
#include "support/api/Recorders.h"

using namespace accounttest;

namespace {

// Fixture that starts each test with no session and with the portal's device key already fetched.
// It ends by letting text HUDs expire before clearing the session again.
class PhoneFlowTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        clearSession();
        // The device key pair this portal issued, as the application holds one from its start.
        auto observer = pf::make<pftest::ResultObserver>();
        // The observer's result is not checked; runUntilIdle lets the fetch finish before the test
        // body sends anything that needs the key.
        DeviceInitIdRefetcher::sharedInstance().fetchKey(pf::Action(observer, &pftest::ResultObserver::onResult));
        runUntilIdle();
    }
    void TearDown() override {
        // Five simulated seconds outlast the text HUDs, so none is left on screen when the next
        // test starts.
        fastForwardBy(5.0);  // text HUDs hide by themselves
        clearSession();
        ScreenTest::TearDown();
    }
    // The run info holds the signed-in user that the tests check.
    RunInfo& info() { return ScreenServices::currentRunInfo(); }

    // Showing the screen sends the code request at once, which is why the countdown test counts
    // two requests after one resend. fetchingPassword flips which numbers the portal refuses: a
    // registered number without it, an unregistered one with it.
    pf::Ref<JVVerifyCodeViewController> verify(const std::string& number, bool fetchingPassword) {
        auto screen = pf::make<JVVerifyCodeViewController>();
        screen->setPhoneNumber(number);
        screen->setIsFetchingPassword(fetchingPassword);
        return show(screen);
    }
    // Counts the portal's logged requests to one API path; each match adds the bool converted to
    // 1.
    size_t requestsTo(const std::string& apiPath) {
        size_t n = 0;
        for (const auto& r : portal()->requestLog()) n += r.apiPath == apiPath;
        return n;
    }
};

}  // namespace

// Each of the four cases stops at a local check: a blank number, 10 digits, 12 digits, an empty
// password. No login request reaches the portal until the spaced 11-digit number logs in.
TEST_F(PhoneFlowTest, PhoneLoginChecksBeforeSending) {
    auto screen = show(pf::make<JVPhoneNumLoginViewController>());
    const struct {
        const char* number;
        const char* password;
        const char* title;
        const char* message;
    } cases[] = {
        {"   ", "x", "请输入手机号码", ""},
        {"1380013800", "x", "输入错误", "手机号应为11位"},
        {"138001380001", "x", "输入错误", "手机号应为11位"},
        {" 13800138000 ", "", "输入错误", "密码不能为空"},
    };
    for (const auto& c : cases) {
        screen->phoneNumTextField()->setText(c.number);
        screen->passwordTextField()->setText(c.password);
        screen->loginButtonPressed();
        // The HUD is read straight after the press, with no turn of the run loop, so each refusal
        // must be shown synchronously.
        EXPECT_EQ(hud().title, c.title) << c.number;
        EXPECT_EQ(hud().message, c.message) << c.number;
    }
    runUntilIdle();
    // Zero requests proves that every refusal above was made on the device.
    EXPECT_EQ(requestsTo("/login/login.json"), 0u);

    // The surrounding spaces are trimmed, so this number counts as 11 digits and passes the length
    // check.
    screen->phoneNumTextField()->setText(" 13800138000 ");
    screen->passwordTextField()->setText("k5phone1");
    screen->loginButtonPressed();
    runUntilIdle();
    ASSERT_TRUE(info().user());
    EXPECT_EQ(info().user()->nickname(), "闪电卡牌手");
}

// The agree button toggles the next button: it starts enabled, is disabled after one press, and is
// enabled again after a second.
TEST_F(PhoneFlowTest, AgreementGatesTheNextButton) {
    auto input = pf::make<JVPhoneNumInputViewController>();
    show(input);
    EXPECT_TRUE(input->nextButton()->isEnabled());
    input->agreeButtonPressed();
    EXPECT_FALSE(input->nextButton()->isEnabled());
    input->agreeButtonPressed();
    EXPECT_TRUE(input->nextButton()->isEnabled());
    writeScreenshot("JVPhoneNumInputViewController-registration");
}

// The countdown falls from 60 by simulated seconds. At zero the label empties and the resend
// button appears; a resend hides the button again and sends a second code request.
TEST_F(PhoneFlowTest, CountdownRunsSixtySecondsThenOffersAResend) {
    auto screen = verify("13912340001", false);
    EXPECT_EQ(screen->countdownLabel()->text(), "重新发送验证码 (60秒)");
    EXPECT_TRUE(screen->resendButton()->isHidden());
    fastForwardBy(1.0);
    EXPECT_EQ(screen->countdownLabel()->text(), "重新发送验证码 (59秒)");
    writeScreenshot("JVVerifyCodeViewController-countdown");
    fastForwardBy(58.0);
    EXPECT_EQ(screen->countdownLabel()->text(), "重新发送验证码 (1秒)");
    fastForwardBy(1.0);
    EXPECT_EQ(screen->countdownLabel()->text(), "");
    EXPECT_FALSE(screen->resendButton()->isHidden());
    EXPECT_FALSE(screen->isCounting());

    screen->resendButtonPressed();
    runUntilIdle();
    EXPECT_TRUE(screen->resendButton()->isHidden());
    // Two requests: the one sent when the screen was shown, and the resend.
    EXPECT_EQ(requestsTo("/login/getMobileCode.json"), 2u);
}

// Leaving the screen mid-countdown must stop its timer: nothing is left scheduled and the screen
// no longer counts.
TEST_F(PhoneFlowTest, APoppedVerificationScreenLeavesNoTimer) {
    auto screen = verify("13912340002", false);
    fastForwardBy(5.0);
    ASSERT_TRUE(screen->isCounting());
    leaveScreens();
    EXPECT_TRUE(leftovers().empty());
    EXPECT_FALSE(screen->isCounting());
}

// A refused request shows its HUD and leaves the countdown unstarted at 60. The screen is still on
// top at 0.5 s and gone by 1.5 s.
TEST_F(PhoneFlowTest, RefusedCodeRequestsGoBackAfterASecond) {
    const struct {
        const char* number;
        bool fetching;
        const char* title;
        bool goesBack;
    } cases[] = {
        {"13800138000", false, "用户已注册", true},
        {"13912340003", true, "用户未注册", true},
    };
    for (const auto& c : cases) {
        auto screen = verify(c.number, c.fetching);
        EXPECT_EQ(hud().title, c.title);
        EXPECT_FALSE(screen->isCounting());
        EXPECT_EQ(screen->countdownLabel()->text(), "重新发送验证码 (60秒)");
        fastForwardBy(0.5);
        EXPECT_EQ(top(), screen) << "still there half a second later";
        fastForwardBy(1.0);
        EXPECT_NE(top(), screen) << c.number;
    }
    // The fault is added after the loop, so the refusal cases above get the portal's normal
    // replies; a 500 shows a different title and keeps the screen.
    portal::Fault fault;
    fault.path = "/login/getMobileCode.json";
    fault.resCode = 500;
    portal()->addFault(fault);
    auto screen = verify("13912340004", false);
    EXPECT_EQ(hud().title, "验证码获取失败");
    fastForwardBy(2.0);
    EXPECT_EQ(top(), screen) << "any other failure keeps the screen";
    EXPECT_TRUE(screen->resendButton()->isHidden());
}

TEST_F(PhoneFlowTest, RegistrationFromNumberToSignedInAccount) {
    const std::string number = "13912345678";
    auto screen = verify(number, false);
    // The portal keeps the last code it sent to each number, the code a user would read on the
    // phone.
    std::string code = portal()->lastVerifyCode(number);
    ASSERT_EQ(code.size(), 6u);

    // The wrong code can never equal the real one: if the real code is 000000, 111111 is sent
    // instead.
    screen->codeTextField()->setText(code == "000000" ? "111111" : "000000");
    screen->nextButtonPressed();
    runUntilIdle();
    EXPECT_EQ(hud().title, "验证码错误");
    EXPECT_EQ(top(), screen);

    screen->codeTextField()->setText(code);
    screen->nextButtonPressed();
    // The second tap must not send a second check.
    screen->nextButtonPressed();  // a second tap while checking sends nothing more
    runUntilIdle();
    fastForwardBy(1.0);
    // Two validateCode requests, the wrong code's and the right code's, show that the double tap
    // sent only one.
    EXPECT_EQ(requestsTo("/login/validateCode.json"), 2u);
    auto reg = top<JVPhoneNumRegViewController>();
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->phoneNumber(), number);
    EXPECT_EQ(reg->verifyCode(), code);
    EXPECT_FALSE(screen->isCounting()) << "a confirmed code ends the countdown";

    // The spaces around the nickname are trimmed, as the signed-in nickname checked below shows.
    reg->nicknameTextField()->setText(" 手机新玩家 ");
    reg->passwordTextField()->setText("12345");
    reg->confirmButtonPressed();
    // Five characters are refused locally, before any request.
    EXPECT_EQ(hud().message, "密码不能少于6位");
    reg->passwordTextField()->setText("phone-pass-1");
    EXPECT_TRUE(reg->passwordTextField()->isSecureTextEntry());
    reg->switchButtonPressed();
    EXPECT_FALSE(reg->passwordTextField()->isSecureTextEntry()) << "the switch shows the password";
    writeScreenshot("JVPhoneNumRegViewController-filled");
    reg->confirmButtonPressed();
    runUntilIdle();
    ASSERT_TRUE(info().user());
    EXPECT_EQ(info().user()->nickname(), "手机新玩家");
    // Type 4 is also the type the login-body cases use with a phone number as the user name.
    EXPECT_EQ(info().user()->loginType(), 4);
}

// Requests a reset code directly through the data engine. Then it checks the password length
// bounds, that cancelling the HUD abandons the reset without a login, and that a reset with a
// fresh code signs in.
TEST_F(PhoneFlowTest, ResetSignsInWithThePasswordSent) {
    const std::string number = "13800138000";
    auto observer = pf::make<pftest::ResultObserver>();
    dataEngine().requestVerifyCodeWithPhoneNumber(number, true, pf::Action(observer, &pftest::ResultObserver::onResult),
                                                  {});
    runUntilIdle();
    ASSERT_EQ(observer->calls, 1);
    auto reset = pf::make<JVResetPasswordViewController>();
    reset->setPhoneNumber(number);
    reset->setVerifyCode(portal()->lastVerifyCode(number));
    show(reset);
    writeScreenshot("JVResetPasswordViewController-loaded");

    // Passwords of 5 and 33 characters both fall outside the accepted length, so each press shows
    // the input error.
    for (size_t length : {5u, 33u}) {
        reset->passwordTextField()->setText(std::string(length, 'p'));
        reset->resetButtonPressed();
        EXPECT_EQ(hud().title, "输入错误");
    }
    // Closing the reset's HUD cancels the reset: no login follows it.
    reset->passwordTextField()->setText("abandoned1");
    reset->resetButtonPressed();
    ASSERT_TRUE(reset->isResetting());
    // Closing the HUD is simulated with the reset's context, which tells the screen which
    // operation to cancel.
    reset->hudWasCanceled(pf::Value(JVResetPasswordViewController::kResetContext));
    runUntilIdle();
    EXPECT_FALSE(reset->isResetting());
    EXPECT_EQ(requestsTo("/login/login.json"), 0u);
    EXPECT_FALSE(info().user());

    // The abandoned reset may still have reached the server, which then spent the code.
    dataEngine().requestVerifyCodeWithPhoneNumber(number, true, pf::Action(observer, &pftest::ResultObserver::onResult),
                                                  {});
    runUntilIdle();
    reset->setVerifyCode(portal()->lastVerifyCode(number));
    reset->passwordTextField()->setText("new-pass-2");
    reset->resetButtonPressed();
    // Editing the field after the press does not change what was sent; the sign-in succeeds with
    // new-pass-2.
    reset->passwordTextField()->setText("changed after sending");
    runUntilIdle();
    ASSERT_TRUE(info().user()) << "signed in with the password the server now holds";
    EXPECT_EQ(info().user()->nickname(), "闪电卡牌手");
}
