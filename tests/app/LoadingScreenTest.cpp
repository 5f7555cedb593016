// The loading screen: exactly one loadDidSuccuss whichever of the login and the head infos ends
// last; a refused stored account dropped with its reason; one loadDidFail when not even the
// guest signs in; the cover flags from the head-info reply and the stored archive; the "帐号异常"
// exit; and the whole start against the portal.
#include <gtest/gtest.h>

#include "api/AlertPresenter.h"
#include "api/ApiServices.h"
#include "api/DeviceInitIdRefetcher.h"
#include "api/LoginEngine.h"
#include "api/RunInfo.h"
#include "app/screens/JVLoadingViewController.h"
#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/UserDefaults.h"
#include "support/api/SignInReplies.h"
#include "support/screens/ScreenTest.h"
#include "support/ui/UiDriverAlerts.h"
#include "ui/UIAlertPresenter.h"

namespace {

// Records delegate calls in order, so tests can check that exactly one outcome was reported.
class Recorder : public JVLoadingViewControllerDelegate {
public:
    void loadDidSuccuss() override { events.push_back("success"); }
    void loadDidFail() override { events.push_back("fail"); }
    std::vector<std::string> events;
};

// Builds a stored account from its id, login type, name and password; name and password default to
// "u" and "p".
pf::Ref<JVUser> account(const std::string& id, int32_t loginType, const std::string& name = "u",
                        const std::string& password = "p") {
    auto user = pf::make<JVUser>();
    user->setUserId(id);
    user->setLoginType(loginType);
    user->setUsername(name);
    user->setPassword(password);
    return user;
}

pf::Ref<HeadInfo> headInfo(const std::string& id) {
    auto info = pf::make<HeadInfo>();
    info->setInfoId(id);
    info->setTitle("封面" + id);
    return info;
}

// n head infos with ids "1" to "n", wrapped as objects in one array Value. The same array serves
// as reply data and as the archived list.
pf::Value headInfoArray(int n) {
    pf::Array list;
    for (int i = 0; i < n; ++i) list.push_back(pf::Value(pf::Ref<pf::Object>(headInfo(std::to_string(i + 1)))));
    return pf::Value(list);
}

// The loading screen fills the window at a start, the status bar hidden over it.
class LoadingScreenTest : public pftest::ScreenTest {
protected:
    // The default runs against the portal; LoadingScreenReplyTest passes Scripted instead.
    explicit LoadingScreenTest(pftest::ScreenServer server = pftest::ScreenServer::Portal) : ScreenTest(server) {}
    // Clears the user, the account list, the forced-login reason, the cover flag and the archived
    // head infos, so each test starts as a first start with no account. The shared screen reports
    // to recorder.
    void SetUp() override {
        ScreenTest::SetUp();
        RunInfo& info = ApiServices::currentRunInfo();
        info.setUser(nullptr);
        info.setUsers(nullptr);
        info.setForceLoginReason("");
        info.setHasCover(false);
        pf::UserDefaults::standard().removeObjectForKey(JVLoadingViewController::kKeyOfHeadInfos);
        screen->setDelegate(recorder);
    }
    void TearDown() override {
        // As the application lets it go once loading has ended.
        screen = nullptr;
        ScreenTest::TearDown();
        // Resetting the login engine's shared instance keeps a login model from one test out of
        // the next.
        LoginEngine::sharedInstance().reset();
    }
    // Archives n head infos into user defaults under the screen's key, as a previous start would
    // have left them.
    void storeHeadInfos(int n) {
        pf::UserDefaults::standard().setObject(pf::Value(pf::KeyedArchiver::archivedData(headInfoArray(n))),
                                               JVLoadingViewController::kKeyOfHeadInfos);
    }
    // Makes the user both the only stored account and the current one, without any network
    // request.
    void signIn(const pf::Ref<JVUser>& user) {
        RunInfo& info = ApiServices::currentRunInfo();
        info.setUsers(std::make_shared<std::vector<pf::Ref<JVUser>>>(std::vector<pf::Ref<JVUser>>{user}));
        info.setUser(user);
    }

    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    pf::Ref<JVLoadingViewController> screen = pf::make<JVLoadingViewController>();
};

// The start against a scripted server, for replies the portal never gives.
class LoadingScreenReplyTest : public LoadingScreenTest {
protected:
    LoadingScreenReplyTest() : LoadingScreenTest(pftest::ScreenServer::Scripted) {}
};

using pftest::jsonReply;

}  // namespace

// The screen reports once only after both the login and the head-info request have ended, in
// either order. The second loginDidSuccess on "other" must not add a second success.
TEST_F(LoadingScreenTest, OneSuccessWhicheverEndsLast) {
    screen->loginDidSuccess();
    EXPECT_TRUE(recorder->events.empty());
    screen->onRequestHeadInfosResult(ZVTaskResult::successResultWithData(headInfoArray(2)), {});
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"success"}));

    auto other = pf::make<JVLoadingViewController>();
    auto second = std::make_shared<Recorder>();
    other->setDelegate(second);
    other->onRequestHeadInfosResult(ZVTaskResult::successResultWithData(headInfoArray(2)), {});
    EXPECT_TRUE(second->events.empty());
    other->loginDidSuccess();
    other->loginDidSuccess();
    EXPECT_EQ(second->events, (std::vector<std::string>{"success"}));
}

// Each of the three refusal codes clears the current user and the account list, sets its own
// forced-login reason, and makes the stored guest record the current user record. A failed
// head-info request afterwards still ends the start with success.
TEST_F(LoadingScreenTest, RefusedStoredAccountIsDroppedAndStartGoesOn) {
    const struct {
        int code;
        const char* reason;
    } cases[] = {{104, "用户名或密码错误"}, {105, "当前帐号已被冻结"}, {108, "第三方帐号认证失败"}};
    for (const auto& c : cases) {
        auto guest = account("g1", 5);
        RunInfo::storeUserRecord(pf::Value(pf::Ref<pf::Object>(guest)), RunInfo::kKeyOfGuestUser);
        signIn(account("10001", 0));
        auto s = pf::make<JVLoadingViewController>();
        auto r = std::make_shared<Recorder>();
        s->setDelegate(r);
        // The delegate hears nothing yet, because the head-info request has not ended.
        s->loginDidFail(pf::Error("kJovaResponseErrorDomain", c.code));
        EXPECT_TRUE(r->events.empty());
        EXPECT_FALSE(ApiServices::currentRunInfo().user());
        EXPECT_EQ(ApiServices::currentRunInfo().forceLoginReason(), c.reason);
        EXPECT_TRUE(ApiServices::currentRunInfo().users()->empty());
        // The next start signs in the guest, not the refused account.
        auto stored = RunInfo::storedUserRecord(RunInfo::kKeyOfCurrentUser).as<JVUser>();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->userId(), "g1");
        s->onRequestHeadInfosResult(ZVTaskResult::failResultWithError(pf::Error("kZVHTTPConnectionErrorDomain", 2)),
                                    {});
        EXPECT_EQ(r->events, (std::vector<std::string>{"success"})) << c.code;
    }
}

// A connection error is not a refusal, so the stored user stays and the start succeeds.
TEST_F(LoadingScreenTest, OtherFailureKeepsTheStoredUser) {
    auto user = account("10001", 0);
    signIn(user);
    screen->loginDidFail(pf::Error("kZVHTTPConnectionErrorDomain", 2));
    screen->onRequestHeadInfosResult(ZVTaskResult::successResultWithData(headInfoArray(1)), {});
    EXPECT_EQ(ApiServices::currentRunInfo().user(), user);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"success"}));
}

// With no stored user, a failed login is the guest's failure, reported once the head infos have
// also ended.
TEST_F(LoadingScreenTest, FailedGuestLoginFailsOnce) {
    screen->loginDidFail(pf::Error("kZVHTTPConnectionErrorDomain", 2));
    screen->onRequestHeadInfosResult(ZVTaskResult::successResultWithData(headInfoArray(1)), {});
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"fail"}));
}

// An empty reply means no cover and leaves the archive unchanged. A failed request falls back to
// the archived list, picking an index inside it.
TEST_F(LoadingScreenTest, CoverFlagsFromTheReplyAndTheArchive) {
    RunInfo& info = ApiServices::currentRunInfo();
    // An empty list: no cover, the archive kept as it was.
    storeHeadInfos(3);
    auto before = pf::UserDefaults::standard().dataForKey(JVLoadingViewController::kKeyOfHeadInfos);
    screen->onRequestHeadInfosResult(ZVTaskResult::successResultWithData(pf::Value(pf::Array{})), {});
    EXPECT_FALSE(info.hasCover());
    EXPECT_EQ(pf::UserDefaults::standard().dataForKey(JVLoadingViewController::kKeyOfHeadInfos), before);

    // A failed request with 4 stored: a cover, an index among them.
    storeHeadInfos(4);
    // Twenty fresh screens each read the four archived items, and every chosen index must lie
    // between 0 and 3.
    for (int i = 0; i < 20; ++i) {
        auto s = pf::make<JVLoadingViewController>();
        s->onRequestHeadInfosResult(ZVTaskResult::failResultWithError(pf::Error("kZVHTTPConnectionErrorDomain", 2)),
                                    {});
        EXPECT_TRUE(info.hasCover());
        EXPECT_GE(info.headInfoIndex(), 0);
        EXPECT_LE(info.headInfoIndex(), 3);
        EXPECT_EQ(s->headInfos()->size(), 4u);
    }

    // Nothing stored and a failure: no cover.
    pf::UserDefaults::standard().removeObjectForKey(JVLoadingViewController::kKeyOfHeadInfos);
    auto s = pf::make<JVLoadingViewController>();
    s->onRequestHeadInfosResult(ZVTaskResult::failResultWithError(pf::Error("kZVHTTPConnectionErrorDomain", 2)), {});
    EXPECT_FALSE(info.hasCover());

    // A reply with items replaces the archive.
    s = pf::make<JVLoadingViewController>();
    s->onRequestHeadInfosResult(ZVTaskResult::successResultWithData(headInfoArray(2)), {});
    EXPECT_TRUE(info.hasCover());
    EXPECT_EQ(JVLoadingViewController::storedHeadInfos().size(), 2u);
}

// The replacement alert presenter records the exit status instead of ending the process. Pressing
// "确定" on the "帐号异常" alert must request exit status 0 and clear the current user.
TEST_F(LoadingScreenTest, AccountNeedingRegistrationEndsTheProcess) {
    std::vector<int> exits;
    ScreenServices::Replacement alerts(
        {.alertPresenter = std::make_shared<UIAlertPresenter>([&](int status) { exits.push_back(status); })});
    signIn(account("10005", 0));
    screen->loginNeedsChangeNickname();
    auto alert = pftest::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "帐号异常");
    EXPECT_EQ(alert->message(), "需要重新启动");
    ASSERT_TRUE(pftest::pressAlertButton(ui(), "确定"));
    EXPECT_EQ(exits, (std::vector<int>{0}));
    EXPECT_FALSE(ApiServices::currentRunInfo().user());
}

// Placing the screen as root starts the login from the stored account's type (4), name and
// password. It uses the screen's own timeout and sends no login notification, and the indicator
// spins until the application replaces the screen.
TEST_F(LoadingScreenTest, StoredUserSignsInAgainWithItsOwnTypeAndAccount) {
    signIn(account("10003", 4, "13800138000", "k5phone1"));
    placeAsRoot(screen, pftest::RootLayout::FullScreen);
    auto model = LoginEngine::sharedInstance().loginModel();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->type(), 4u);
    EXPECT_EQ(model->username(), "13800138000");
    EXPECT_EQ(model->password(), "k5phone1");
    EXPECT_DOUBLE_EQ(LoginEngine::sharedInstance().timeout(), JVLoadingViewController::kLoginTimeout);
    EXPECT_TRUE(LoginEngine::sharedInstance().dontSendNotification());
    EXPECT_TRUE(screen->indicatorView()->isAnimating());
    writeScreenshot("JVLoadingViewController");
    // The application puts the home in its place once loading has ended; till then it turns.
    leaveScreens();
}

// With no stored account, the login model is of type 5, and a full run against the portal ends
// with one success and a guest signed in.
TEST_F(LoadingScreenTest, GuestStartAgainstThePortal) {
    DeviceInitIdRefetcher::sharedInstance();
    placeAsRoot(screen, pftest::RootLayout::FullScreen);
    EXPECT_EQ(LoginEngine::sharedInstance().loginModel()->type(), 5u);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"success"}));
    ASSERT_TRUE(ApiServices::currentRunInfo().user());
    EXPECT_TRUE(ApiServices::currentRunInfo().isGuestUser());
    leaveScreens();
}

TEST_F(LoadingScreenReplyTest, ASignInReplyWithoutItsDataEndsTheSignInAsAFailure) {
    // A device-key or login reply that says success but carries no "data": the guest's start
    // fails (the application then offers only to quit), a stored account's start goes on
    // offline with the account kept; neither stays on the launch picture.
    constexpr const char* kKeyPath = "/login/id_key_get.json";
    constexpr const char* kLoginPath = "/login/login.json";
    const pftest::ScriptedResponse withoutData = pftest::successWithoutData();
    const pftest::ScriptedResponse key = pftest::deviceKeyReply();
    server().respond("/info/getHeadRecommend.json", jsonReply(R"({"resCode":0,"data":[]})"));
    const struct {
        const char* withoutData;
        bool storedAccount;
        const char* outcome;
    } cases[] = {
        {kKeyPath, false, "fail"},
        {kLoginPath, false, "fail"},
        {kKeyPath, true, "success"},
        {kLoginPath, true, "success"},
    };
    RunInfo& info = ApiServices::currentRunInfo();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.withoutData) + (c.storedAccount ? ", stored account" : ", guest"));
        const bool keyWithoutData = std::string(c.withoutData) == kKeyPath;
        server().respond(kKeyPath, keyWithoutData ? withoutData : key);
        server().respond(kLoginPath, withoutData);
        // Clearing the device id and the encrypted key makes each case ask for the device key
        // again.
        info.setDeviceInitId("");
        info.setEncryptedKey("");
        info.setUser(nullptr);
        info.setUsers(nullptr);
        if (c.storedAccount) signIn(account("10001", 0, "yunzhong", "k5demo123"));
        auto start = pf::make<JVLoadingViewController>();
        auto heard = std::make_shared<Recorder>();
        start->setDelegate(heard);
        placeAsRoot(start, pftest::RootLayout::FullScreen);
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(heard->events, std::vector<std::string>{c.outcome});
        if (c.storedAccount) {
            ASSERT_TRUE(info.user());
            EXPECT_EQ(info.user()->userId(), "10001");
        } else {
            // A failed guest start stops its indicator instead of spinning on the launch picture.
            EXPECT_FALSE(start->indicatorView()->isAnimating());
        }
        EXPECT_EQ(server().requestsTo(kLoginPath).empty(), keyWithoutData);
        // Clearing the recorded requests lets the next case's login-request check see only its own
        // requests.
        server().clearRequests();
        leaveScreens();
    }
}
