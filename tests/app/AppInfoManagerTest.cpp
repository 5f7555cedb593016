/*
 * Tests the server version check. Each `check` call scripts the reply, runs a fresh AppInfoManager
 * as the home screen would, and returns the delegate's callbacks in order. The badge,
 * unshown-notice and cellular state are read from the manager's statics and the run info
 * afterwards. That state carries over between checks within one test, so the order of checks
 * matters. The fixture's `appInfo_` is built from the manager's local file path, and
 * `FirstStartHasNoBadge` shows each test starting without a stored record.
 */
#include "AppTestSupport.h"

#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "app/AppInfoManager.h"
#include "pf/foundation/Bundle.h"
#include "support/base/WithoutFiles.h"

namespace {

// Records each callback as a word, so a test compares both which callbacks came and their order in
// one vector.
class RecordingDelegate : public AppInfoManagerDelegate {
public:
    void appInfoManagerHasNewVersion(const pf::Ref<AppInfo>&) override { events.push_back("new"); }
    void appInfoManagerReceiveed(const pf::Ref<AppInfo>&) override { events.push_back("received"); }
    void appInfoManagerWorkDidFinished(AppInfoManager&) override { events.push_back("finished"); }
    std::vector<std::string> events;
};

// Builds a successful reply holding one client record. `flag` sets the cellular permission the
// tests read back: `reply("99.0", false)` leaves `cellularNetworkPlayAllowed()` false, and
// `reply("99.0")` leaves it true.
std::string reply(const std::string& version, bool flag = true) {
    return "{\"resCode\":0,\"data\":{\"clientInfo\":{\"version\":\"" + version +
           "\",\"description\":\"修复问题\",\"updateAddress\":\"https://dl.example/app\",\"appType\":\"1\",\"flag\":" +
           (flag ? "true" : "false") + "}}}";
}

class AppInfoManagerTest : public apptest::ServiceTest {
protected:
    // One check as the home screen runs it; returns the delegate's events.
    std::vector<std::string> check(const std::string& body, bool showTips, int status = 200) {
        server.respond("/app/getAppInfo.json",
                       pftest::ScriptedResponse{.status = status, .body = body, .contentType = "application/json"});
        auto manager = pf::make<AppInfoManager>();
        auto delegate = std::make_shared<RecordingDelegate>();
        manager->setDelegate(delegate);
        size_t alertsBefore = presenter->alerts.size();
        manager->requestRomteInfoWithDeviceType(1, showTips);
        // Stops on either "finished" or a new alert, because a shown notice ends the run at
        // `{"received", "new"}` with no "finished" yet.
        pump([&] {
            return (!delegate->events.empty() && delegate->events.back() == "finished") ||
                   presenter->alerts.size() > alertsBefore;
        });
        return delegate->events;
    }
    // Expected as the request's version parameter and used as the same-version reply.
    std::string running = pf::Bundle::main().bundleVersion();
    const pftest::WithoutFiles appInfo_{AppInfoManager::localFilePath()};
};

TEST_F(AppInfoManagerTest, FirstStartHasNoBadge) {
    EXPECT_FALSE(AppInfoManager::isHasNewVersion());
    EXPECT_FALSE(AppInfoManager::hasUnShowVersion());
    // Without a stored record, the record read back carries the running version.
    EXPECT_EQ(AppInfoManager::getAppInfoFromLocalFile()->version(), running);
}

TEST_F(AppInfoManagerTest, NewerVersionIsOfferedOncePerServerVersion) {
    // A newer version with `showTips` on: the notice is shown, so `hasUnShowVersion` goes false
    // once it is answered.
    auto events = check(reply("99.0", false), true);
    EXPECT_EQ(events, (std::vector<std::string>{"received", "new"}));
    auto request = server.requestsTo("/app/getAppInfo.json").back();
    EXPECT_EQ(request.param("apptype"), "1");
    EXPECT_EQ(request.param("version"), running);
    EXPECT_FALSE(request.param("channel").empty());
    EXPECT_FALSE(ApiServices::currentRunInfo().cellularNetworkPlayAllowed());
    EXPECT_TRUE(AppInfoManager::isHasNewVersion());
    ASSERT_EQ(presenter->alerts.size(), 1u);
    EXPECT_EQ(presenter->alerts[0].message, "修复问题");
    EXPECT_EQ(presenter->alerts[0].cancel, "取消");
    EXPECT_EQ(presenter->alerts[0].others, std::vector<std::string>{"升级"});
    // Index 1 is the first of the alert's other buttons, "升级", which opens the update address.
    presenter->alerts[0].clicked(1);
    EXPECT_EQ(presenter->opened, std::vector<std::string>{"https://dl.example/app"});
    EXPECT_FALSE(AppInfoManager::hasUnShowVersion());

    // The same server version again: no notice, but the badge stays until the update.
    events = check(reply("99.0"), true);
    EXPECT_EQ(events, (std::vector<std::string>{"received", "finished"}));
    EXPECT_EQ(presenter->alerts.size(), 1u);
    EXPECT_TRUE(AppInfoManager::isHasNewVersion());
    EXPECT_TRUE(ApiServices::currentRunInfo().cellularNetworkPlayAllowed());

    // A later server version starts a new notice; without the prompt flag only the delegate hears.
    events = check(reply("99.1"), false);
    // With `showTips` off no alert is shown, so the pump waits for "finished", and the newer
    // notice stays unshown.
    EXPECT_EQ(events, (std::vector<std::string>{"received", "new", "finished"}));
    EXPECT_TRUE(AppInfoManager::hasUnShowVersion());
}

TEST_F(AppInfoManagerTest, SameOrOlderVersionAndFailuresChangeNothing) {
    EXPECT_EQ(check(reply(running), true), (std::vector<std::string>{"received", "finished"}));
    EXPECT_EQ(check(reply("0.1"), true), (std::vector<std::string>{"received", "finished"}));
    EXPECT_FALSE(AppInfoManager::isHasNewVersion());
    check(reply("99.0"), false);
    ASSERT_TRUE(AppInfoManager::isHasNewVersion());
    // A nonzero `resCode` and a body that is not JSON both end with "finished" alone and leave the
    // earlier badge in place.
    const char* failures[] = {"{\"resCode\":3,\"resReason\":\"x\"}", "not json"};
    for (const char* body : failures) {
        EXPECT_EQ(check(body, true), std::vector<std::string>{"finished"}) << body;
        EXPECT_TRUE(AppInfoManager::isHasNewVersion()) << body;
    }
    EXPECT_TRUE(presenter->alerts.empty());
}

// A reply without the client record offers nothing: the stored version empties, so the badge
// goes and no notice follows, and playing over the cellular network is not allowed.
TEST_F(AppInfoManagerTest, AReplyWithoutTheClientRecordStoresEmptyValues) {
    const char* bodies[] = {"{\"resCode\":0,\"data\":{}}", "{\"resCode\":0,\"data\":{\"clientInfo\":null}}",
                            "{\"resCode\":0}"};
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        // Primes each round with a newer version and the flag set, so every empty body below is
        // seen to clear state that was there.
        check(reply("99.0", true), false);
        ASSERT_TRUE(AppInfoManager::isHasNewVersion());
        ASSERT_TRUE(ApiServices::currentRunInfo().cellularNetworkPlayAllowed());
        EXPECT_EQ(check(body, true), (std::vector<std::string>{"received", "finished"}));
        EXPECT_FALSE(AppInfoManager::isHasNewVersion());
        EXPECT_FALSE(AppInfoManager::hasUnShowVersion());
        auto stored = AppInfoManager::getAppInfoFromLocalFile();
        EXPECT_EQ(stored->version(), "");
        EXPECT_EQ(stored->description(), "");
        EXPECT_EQ(stored->updateAddress(), "");
        EXPECT_FALSE(ApiServices::currentRunInfo().cellularNetworkPlayAllowed());
    }
    EXPECT_TRUE(presenter->alerts.empty());
}

TEST_F(AppInfoManagerTest, OnlyAWebUpdateAddressIsOpened) {
    // The record has no description and no flag; its `file` address raises the notice but is not
    // opened, yet answering still marks the notice shown.
    check("{\"resCode\":0,\"data\":{\"clientInfo\":{\"version\":\"99.0\",\"updateAddress\":\"file:///etc/passwd\"}}}",
          true);
    ASSERT_EQ(presenter->alerts.size(), 1u);
    presenter->alerts[0].clicked(1);
    EXPECT_TRUE(presenter->opened.empty());
    EXPECT_FALSE(AppInfoManager::hasUnShowVersion());
}

}  // namespace
