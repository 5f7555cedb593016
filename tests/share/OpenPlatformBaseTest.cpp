/*
 * Exercises OpenPlatformBase and OpenPlatformFactory against a local TestHttpServer. The
 * PlatformTest base supplies the server, the recorded event list and an observer that turns
 * callbacks into strings such as "success:2:13" or "error:2:13:-3:…". SetUp registers a
 * TestPlatform maker for ids 0 to 9 before the base SetUp runs, so the factory builds test objects
 * for every id. TearDown removes the makers and clears the stored accounts of both uids the tests
 * write. Each test drives a platform through posting, fetching user info, cancelling or factory
 * lookups, then checks the events, the server's recorded requests and what OpenDataManager kept.
 */
#include <gtest/gtest.h>

#include "KeychainCannotKeep.h"

#include "pf/foundation/FileManager.h"
#include "pf/foundation/Sandbox.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "support/share/PlatformTest.h"
#include "support/runtime/Idle.h"
#include "support/net/TestHttpServer.h"
#include "support/runtime/Idle.h"

using namespace sharetest;

namespace {

// Every platform id makes the test platform; id 2 is configured, and bound by platform().
class PlatformBase : public PlatformTest<OpenPlatformBase> {
protected:
    // The row configures platform 2 with consumer key "ck2", its secret, its callback address and
    // a true last field. The BoundAccount is the stored account that platform() binds, which is
    // why a fresh platform() reads as authorized.
    PlatformBase()
        : PlatformTest({2, "腾讯微博", "ck2", "cs2", "https://cb.example/two", true},
                       BoundAccount{"tok", "sec", "", "nick"}) {}
    // baseUrl is a static member, so this one assignment covers every TestPlatform object the
    // factory makes for any id.
    void pointHostsAtServer() override { TestPlatform::baseUrl = server.baseUrl(); }
    void SetUp() override {
        // Registered before PlatformTest::SetUp so that every object the factory makes from then
        // on is a TestPlatform.
        for (int id = 0; id < 10; ++id)
            OpenPlatformFactory::registerPlatformClass(id, [] { return pf::make<TestPlatform>(); });
        PlatformTest::SetUp();
    }
    void TearDown() override {
        // The classes and accounts put in place here go with the test: a later one makes the
        // built-in platforms (a class made here may hold the test's locals), for users without
        // accounts.
        for (int id = 0; id < 10; ++id) OpenPlatformFactory::registerPlatformClass(id, nullptr);
        // Both uids the tests write are cleared: "me" is the fixture's user, and "someone" is
        // written by the uid-following factory test.
        for (const char* uid : {"me", "someone"}) OpenDataManager::instance(std::string(uid))->clear();
        PlatformTest::TearDown();
    }
};

// Combines the stored account with row 2. The platform reads as authorized with authStatus 3.
// isCallbackUrl accepts the configured address even with a query appended, and rejects another
// host. SwitchShareEnable changes what shareEnable reports.
TEST_F(PlatformBase, SetUpReadsTheStoredAccountWithTheTablesKeys) {
    auto p = platform();
    EXPECT_TRUE(p->authorized());
    EXPECT_EQ(p->authStatus(), 3);
    EXPECT_EQ(p->accountInfo()->consumerKey, "ck2");
    EXPECT_EQ(p->platformName(), "腾讯微博");
    EXPECT_TRUE(p->picShare());
    EXPECT_TRUE(p->isCallbackUrl("https://cb.example/two?code=1"));
    EXPECT_FALSE(p->isCallbackUrl("https://other.example/"));
    EXPECT_EQ(p->maxPostLength(), 256);
    EXPECT_TRUE(p->shareEnable());
    p->SwitchShareEnable(false);
    EXPECT_FALSE(p->shareEnable());
}

// Taken straight from the factory, so no account is bound. A missing text gives -3 rather than -9,
// so the text is checked before the account. A missing picture, whether data or path, also gives
// -3 under flag 14. None of these reaches the server.
TEST_F(PlatformBase, PostWithoutTextOrAccountSendsNothing) {
    auto p = OpenPlatformFactory::instance().getOpenPlatformInstance(2);
    p->setObserver(observer);
    p->PostContent(std::optional<std::string>());
    p->PostContent(std::optional<std::string>("hi"));
    p->PostContent(std::optional<std::string>("hi"), std::optional<pf::Data>());
    p->PostContentWithPic(std::optional<std::string>("hi"), std::optional<std::string>());
    EXPECT_EQ(events.list, (std::vector<std::string>{"error:2:13:-3:参数错误", "error:2:13:-9:未登录",
                                                     "error:2:14:-3:参数错误", "error:2:14:-3:参数错误"}));
    EXPECT_EQ(server.requestCount(), 0u);
}

// Each case rebinds through platform(), because a 400 or 401 removes the account from both the
// object and OpenDataManager. Those two statuses send the unbind notification before the error. A
// 304 has its own message and keeps the account, just as a 500 does.
TEST_F(PlatformBase, StatusesOfAPostReply) {
    const struct {
        int status;
        std::vector<std::string> events;
        bool staysBound;
    } cases[] = {
        {200, {"success:2:13"}, true},
        {201, {"success:2:13"}, true},
        {500, {"error:2:13:-1:其他错误"}, true},
        {304, {"error:2:13:-1:微博服务器没有数据返回"}, true},
        {401, {"Notification_Opt_UnbindOk:2", "error:2:13:-6:认证失败"}, false},
        {400, {"Notification_Opt_UnbindOk:2", "error:2:13:-6:认证失败"}, false},
    };
    for (const auto& c : cases) {
        events.list.clear();
        server.respond("/post", {.status = c.status, .body = c.status == 304 ? "" : "{}"});  // a 304 has no body
        auto p = platform();
        p->PostContent(std::optional<std::string>("hello"));
        // waitFor blocks until that many events have arrived, so the length of each case's list
        // sets how long to wait; the streamed status names the failing case.
        ASSERT_TRUE(events.waitFor(c.events.size())) << c.status;
        EXPECT_EQ(events.list, c.events) << c.status;
        EXPECT_EQ(p->authorized(), c.staysBound) << c.status;
        EXPECT_EQ(bool(OpenDataManager::instance(std::string("me"))->getAccountInfo(2)), c.staysBound) << c.status;
    }
    // Only the first request is inspected: the text goes as a form body "status=hello" in a POST.
    EXPECT_EQ(server.requestsTo("/post").at(0).body, "status=hello");
    EXPECT_EQ(server.requestsTo("/post").at(0).method, "POST");
}

// Picture data given to PostContent on a class without its own picture hook is still sent as the
// raw /pic body. Success is reported under flag 13, the same flag text posts use.
TEST_F(PlatformBase, PicturePostWithoutItsOwnHookReportsAsTextPost) {
    server.respond("/pic", {.body = "ok"});
    auto p = platform();
    p->PostContent(std::optional<std::string>("x"), std::optional<pf::Data>(pf::Data::fromString("JPEG")));
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.list, std::vector<std::string>{"success:2:13"});
    EXPECT_EQ(server.requestsTo("/pic").at(0).body, "JPEG");
}

// Starts from an unbound factory object whose tokens are set by hand. If OnUserInfoRet rejects the
// reply, the result is -4 under flag 12: the row left by updateOAuthVersion is deleted and the
// platform is unbound, with no unbind notification. A reply it accepts stores the account with its
// nickname, turns sharing on and reports login.
TEST_F(PlatformBase, UserInfoStoresTheAccountOrDropsItSilently) {
    auto p = OpenPlatformFactory::instance().getOpenPlatformInstance(2);
    p->setObserver(observer);
    auto store = OpenDataManager::instance(std::string("me"));

    server.respond("/user", {.body = "no nickname here"});
    p->accountInfo()->accessToken = "tok";
    p->accountInfo()->tokenSecret = "sec";
    store->updateOAuthVersion(2, 1);  // a row as a token exchange leaves it
    p->GetUserInfo();
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.list, std::vector<std::string>{"error:2:12:-4:获取用户信息失败"});  // no unbind notification
    EXPECT_FALSE(store->isExisted(2));
    EXPECT_FALSE(p->authorized());

    events.list.clear();
    server.respond("/user", {.body = "nick=Ann"});
    // authorized() is false after the failed fetch, so the tokens are set again before the second
    // try.
    p->accountInfo()->accessToken = "tok";
    p->accountInfo()->tokenSecret = "sec";
    p->GetUserInfo();
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.list, std::vector<std::string>{"login:2"});
    auto stored = store->getAccountInfo(2);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->nickName, "Ann");
    EXPECT_TRUE(store->getShareEnable(2));
    // The profile request is sent form-encoded.
    EXPECT_EQ(server.requestsTo("/user").at(0).header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(PlatformBase, ABindingTheStoreCannotKeepFails) {
    // The account would read as not bound at the next start: the observer hears the binding
    // failed, and the platform is not bound now either.
    auto p = OpenPlatformFactory::instance().getOpenPlatformInstance(2);
    p->setObserver(observer);
    auto store = OpenDataManager::instance(std::string("me"));
    server.respond("/user", {.body = "nick=Ann"});
    p->accountInfo()->accessToken = "tok";
    p->accountInfo()->tokenSecret = "sec";
    {
        // The wait stays inside this scope so the reply is handled while noKeychain is still
        // alive.
        const KeychainCannotKeep noKeychain;
        p->GetUserInfo();
        ASSERT_TRUE(events.waitFor(1));
    }
    EXPECT_EQ(events.list, std::vector<std::string>{"error:2:12:-1:其他错误"});  // no unbind notification
    EXPECT_FALSE(p->authorized());
    EXPECT_FALSE(store->getAccountInfo(2));
    EXPECT_FALSE(store->isExisted(2));
}

// ErrorsOnlyObserver replaces the fixture's observer and records only errors, in a shorter form
// without the platform id. The successful post must leave no trace; only the profile request's 500
// shows up.
TEST_F(PlatformBase, ErrorsOnlyObserverHearsNothingOnSuccess) {
    server.respond("/post", {.body = "ok"});
    server.respond("/user", {.status = 500});
    auto p = platform();
    auto quiet = std::make_shared<ErrorsOnlyObserver>(events);
    p->setObserver(quiet);
    p->PostContent(std::optional<std::string>("a"));
    // Waits until the post has reached the server, so GetUserInfo starts while that post's reply
    // is still pending.
    pf::RunLoop::current().runUntil([&] { return server.requestCount() >= 1; }, 10.0);
    p->GetUserInfo();  // the earlier post is let go but still answered
    ASSERT_TRUE(events.waitFor(1));
    // Drains the run loop so any late post callback would have landed before the list is compared.
    pftest::runUntilIdle();
    EXPECT_EQ(events.list, std::vector<std::string>{"error:12:-1"});
}

// The 0.2 s delay keeps the reply outstanding when cancelPost runs. Afterwards no event arrives
// and the platform's observer reference has expired, so the cancel also drops the observer.
TEST_F(PlatformBase, CancelledPostReachesNobody) {
    server.respond("/post", {.body = "ok", .delay = 0.2});
    auto p = platform();
    p->PostContent(std::optional<std::string>("a"));
    p->cancelPost();
    pftest::runUntilIdle();
    EXPECT_TRUE(events.list.empty());
    EXPECT_TRUE(p->observer().expired());
}

TEST_F(PlatformBase, ANewRequestCancelsTheOneItReplaces) {
    int replies = 0;
    // replies is 0 only on the first call, so the first post's reply is delayed 0.3 s and arrives
    // after the second post's reply.
    server.respond("/post", [&](const pftest::RecordedRequest&) {
        return pftest::ScriptedResponse{.body = "ok", .delay = replies++ == 0 ? 0.3 : 0.0};
    });
    server.respond("/user", {.body = "nick=late"});
    auto p = platform();
    p->PostContent(std::optional<std::string>("first"));
    p->PostContent(std::optional<std::string>("second"));
    ASSERT_TRUE(events.waitFor(1));
    ASSERT_TRUE(pftest::runUntilIdle());
    // One answer: the replaced post's late reply is not taken for the new one's.
    EXPECT_EQ(events.list, std::vector<std::string>{"success:2:13"});
}

// The post URL is pointed at port 1 on the loopback address, where the request fails in transport
// and is reported as -10. Unlike a 400 or 401 reply, this keeps the account.
TEST_F(PlatformBase, NetworkFailureKeepsTheAccount) {
    auto p = platform();
    p->platformURLDict().set("postContentUrl", "https://127.0.0.1:1/post");
    p->PostContent(std::optional<std::string>("a"));
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.list, std::vector<std::string>{"error:2:13:-10:网络错误"});
    EXPECT_TRUE(p->authorized());
}

// The platform holds the observer weakly. Once the fixture's shared_ptr is reset, the post's reply
// finds nobody to tell, and nothing is recorded.
TEST_F(PlatformBase, ObserverIsHeldWeakly) {
    auto p = platform();
    server.respond("/post", {.body = "ok"});
    p->PostContent(std::optional<std::string>("a"));
    observer.reset();
    pf::RunLoop::current().runUntil([&] { return server.requestCount() >= 1; }, 10.0);
    pftest::runUntilIdle();
    EXPECT_TRUE(events.list.empty());
}

// ---- Factory ----------------------------------------------------------------------------------

TEST_F(PlatformBase, FactoryMakesOneObjectPerKnownId) {
    // Ids 10, -1 and 15 give no object, and one id returns the same object each time.
    // getOpenPlatforms(0) lists 10 objects, (1) is empty and (5) has no value. Once platform()
    // binds id 2, getAuthorizedPlatform holds just that one and getOpenPlatforms(2) lists 9.
    auto& f = OpenPlatformFactory::instance();
    for (int id : {10, -1, 15}) EXPECT_FALSE(f.getOpenPlatformInstance(id)) << id;
    EXPECT_EQ(f.getOpenPlatformInstance(2), f.getOpenPlatformInstance(2));
    EXPECT_FALSE(f.getOpenPlatforms(5).has_value());
    EXPECT_EQ(f.getOpenPlatforms(0)->size(), 10u);
    EXPECT_TRUE(f.getOpenPlatforms(1)->empty());
    platform();
    ASSERT_EQ(f.getAuthorizedPlatform().size(), 1u);
    EXPECT_EQ(f.getAuthorizedPlatform()[0]->platform(), 2);
    EXPECT_EQ(f.getOpenPlatforms(2)->size(), 9u);
}

// setUserAcountInfo writes an account with OAuth version 1 for another uid without switching the
// factory's uid. After setUid and reset, the old objects are dropped, as the expired weak pointer
// shows, and new ones read "someone"'s store: id 2 is unbound and id 3 carries the other token.
TEST_F(PlatformBase, FactoryFollowsTheUidAndReloadedEntries) {
    auto& f = OpenPlatformFactory::instance();
    auto other = pf::make<PlatformAccountInfo>();
    other->accessToken = "other-token";
    other->tokenSecret = "s";
    EXPECT_TRUE(f.setUserAcountInfo(other, 1, std::string("someone"), 3));
    EXPECT_EQ(f.getUserAcountInfo(std::string("someone"), 3)->accessToken, "other-token");
    EXPECT_EQ(f.getOAuthVersionOfPlatform(3, std::string("someone")), 1);

    platform();
    std::weak_ptr<OpenPlatformBase> old = f.getOpenPlatformInstance(2);
    OpenPlatformFactory::setUid(std::string("someone"));
    f.reset();
    EXPECT_TRUE(old.expired());
    EXPECT_FALSE(f.getOpenPlatformInstance(2)->authorized());
    EXPECT_EQ(f.getOpenPlatformInstance(3)->accountInfo()->accessToken, "other-token");

    auto before = f.getOpenPlatformInstance(3);
    // Loading a row for an existing id replaces its object, so the object taken before differs
    // from the one after, which carries the new name. Id 11 is refused.
    EXPECT_TRUE(f.LoadSinglePlatform(3, {3, "搜狐微博", "k", "s", "https://cb/3", false}));
    EXPECT_FALSE(f.LoadSinglePlatform(11, {}));
    // The note service's row is accepted, but without a consumer key nothing is made for it.
    EXPECT_TRUE(f.LoadSinglePlatform(10, {}));
    EXPECT_FALSE(f.getOpenPlatformInstance(10));
    auto after = f.getOpenPlatformInstance(3);
    EXPECT_NE(before, after);
    EXPECT_EQ(after->platformName(), "搜狐微博");

    // Clearing the uid falls back to a fixed default string rather than an empty one.
    OpenPlatformFactory::setUid(std::nullopt);
    EXPECT_EQ(OpenPlatformFactory::getUid(), "OpenPlatformFactoryDefaultUIDString");
}

// Routed records each URL passed to OnAuthoriztionRet. OnAuthShouldStartNtf returns false while no
// object exists for the id and for URLs outside the callback address. Only a callback URL, here
// with a fragment, reaches the platform.
TEST_F(PlatformBase, FactoryRoutesOnlyCallbackNavigations) {
    struct Routed : TestPlatform {
        std::vector<std::string>* seen = nullptr;
        void OnAuthoriztionRet(const std::string& url) override { seen->push_back(url); }
    };
    std::vector<std::string> seen;
    // The maker captures the local seen by reference, which is why TearDown must unregister every
    // class before the test's locals go out of scope.
    OpenPlatformFactory::registerPlatformClass(2, [&seen] {
        auto r = pf::make<Routed>();
        r->seen = &seen;
        return r;
    });
    auto& f = OpenPlatformFactory::instance();
    // Drops any object built from the fixture's class, so the next lookup uses Routed.
    f.reset();
    EXPECT_FALSE(f.OnAuthShouldStartNtf(2, "https://cb.example/two"));  // no object made yet
    f.getOpenPlatformInstance(2);
    EXPECT_FALSE(f.OnAuthShouldStartNtf(2, "https://login.example/page"));
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(f.OnAuthShouldStartNtf(2, "https://cb.example/two#access_token=t"));
    EXPECT_EQ(seen, std::vector<std::string>{"https://cb.example/two#access_token=t"});
}

// deleteAuthInfo with another uid removes only that uid's row and leaves the live object bound.
// With nullopt it removes the current uid's row and unbinds the object. Neither path sends the
// unbind notification.
TEST_F(PlatformBase, FactoryDeletesAnotherUsersAccountWithoutTouchingTheCurrentOne) {
    auto& f = OpenPlatformFactory::instance();
    auto p = platform();
    auto a = pf::make<PlatformAccountInfo>();
    a->accessToken = "t";
    f.setUserAcountInfo(a, 2, std::string("other"), 2);
    p = f.getOpenPlatformInstance(2);
    // Sets the object's account from the store for "me", so it starts bound before the two
    // deletions.
    p->setAccountInfo(OpenDataManager::instance(std::string("me"))->getAccountInfo(2));
    EXPECT_TRUE(f.deleteAuthInfo(2, std::string("other")));
    EXPECT_FALSE(f.getUserAcountInfo(std::string("other"), 2));
    EXPECT_TRUE(p->authorized());
    EXPECT_TRUE(f.deleteAuthInfo(2, std::nullopt));
    EXPECT_FALSE(p->authorized());
    EXPECT_FALSE(f.getUserAcountInfo(std::string("me"), 2));
    EXPECT_TRUE(events.list.empty());  // no unbind notification on this path
}

}  // namespace
