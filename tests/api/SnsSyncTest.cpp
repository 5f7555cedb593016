// The SNS account sync against the test server, with a stand-in share library.
#include <algorithm>
#include <map>
#include <mutex>

#include "api/ApiNotifications.h"
#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "api/ApiServices.h"
#include "api/DataEngine.h"
#include "api/JSON.h"
#include "api/RunInfo.h"
#include "api/ShareLibraryServices.h"
#include "api/SyncSNSAccountTask.h"
#include "pf/runtime/Thread.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"

#include <atomic>
#include <chrono>
#include <thread>
#include "model/JVUser.h"
#include "support/api/ApiServerFixture.h"
#include "support/base/Environment.h"
#include "support/runtime/Threads.h"
#include "support/zvkits/ConsoleSink.h"

using namespace apitest;

namespace {

// Carries the platform id, so platformIdOf can map an instance back to it.
class Platform : public pf::Object {
public:
    explicit Platform(int32_t id) : id(id) {}
    int32_t id;
};

// Platforms 0, 1, 2, 5 and 9 exist; records marks which of them are authorised here. Account info
// is returned only for uid "lib-uid", platform 2 is the OAuth 1 one, and each change made to the
// library counts a call off the main thread in offMain.
class FakeLibrary : public ShareLibraryServices {
public:
    FakeLibrary() {
        for (int32_t id : {0, 1, 2, 5, 9}) platforms[id] = pf::make<Platform>(id);
    }
    void loadWithOpenPlatformParams(const std::vector<OpenPlatformParams>&) override {}
    void setUid(const std::optional<std::string>&) override {}
    pf::Ref<pf::Object> getOpenPlatformInstance(int32_t id) override {
        auto it = platforms.find(id);
        return it == platforms.end() ? nullptr : it->second;
    }
    pf::Array getOpenPlatforms(int32_t which) override {
        pf::Array out;
        for (auto& [id, p] : platforms)
            if (records.count(id) == (which == 1 ? 1u : 0u)) out.push_back(pf::Value(pf::Ref<pf::Object>(p)));
        return out;
    }
    int32_t platformIdOf(const pf::Ref<pf::Object>& p) override {
        auto platform = pf::cast<Platform>(p);
        return platform ? platform->id : -1;
    }
    bool isOAuth1Platform(const pf::Ref<pf::Object>& p) override { return platformIdOf(p) == 2; }
    int32_t getOAuthVersionOfPlatform(int32_t id) override { return id == 2 ? 1 : 2; }
    std::optional<PlatformAccountInfo> getUserAcountInfo(const std::string& uid, int32_t id) override {
        auto it = records.find(id);
        if (uid != "lib-uid" || it == records.end()) return std::nullopt;
        return it->second;
    }
    void setUserAcountInfo(const PlatformAccountInfo& info, int32_t ver, const std::string& uid, int32_t id) override {
        // Adds 1 when called off the main thread, 0 otherwise.
        offMain += !pf::Thread::isMainThread();
        stored.push_back({id, ver, uid, info});
    }
    void deleteAuthInfo(int32_t id, const std::string& uid) override {
        offMain += !pf::Thread::isMainThread();
        deleted.emplace_back(id, uid);
    }
    void loadSinglePlatform(int32_t id, const OpenPlatformParams& params) override {
        offMain += !pf::Thread::isMainThread();
        loaded.push_back(params.platformId);
    }
    std::string getUid() override { return "lib-uid"; }

    struct Stored {
        int32_t platform, ver;
        std::string uid;
        PlatformAccountInfo info;
    };
    std::map<int32_t, pf::Ref<Platform>> platforms;
    std::map<int32_t, PlatformAccountInfo> records;  // the authorised platforms
    std::vector<Stored> stored;
    std::vector<std::pair<int32_t, std::string>> deleted;
    std::vector<int32_t> loaded;
    int offMain = 0;  // factory changes made off the main thread
};

// Each test runs as user u1 with no sync times recorded and an empty server list. The upload
// answer's single entry is server type 1, which the tests show is library platform 2; its timeDiff
// 7000999 ms is recorded as 7000 seconds.
class SnsSyncTest : public ApiServerTest {
protected:
    void SetUp() override {
        ApiServerTest::SetUp();
        auto user = pf::make<JVUser>();
        user->setUserId("u1");
        ApiServices::currentRunInfo().setUser(user);
        ZVUserDefaults::sharedInstance().prepareWithUser(std::string("u1"));
        ZVUserDefaults::sharedInstance().removeValueForKey(SyncSNSAccountTask::kLastSyncTimeKey);
        serverList("[]");
        server.respond("/set/uploadBindingAccount.json", json(R"({"resCode":0,"data":{"list":[
            {"type":1,"timeDiff":7000999,"rawInfo":"{}"}]}})"));
    }
    void TearDown() override {
        // Cleared so the shared session does not keep u1 for later tests.
        ApiServices::currentRunInfo().setUser(nullptr);
        ApiServerTest::TearDown();
    }
    void serverList(const std::string& list) {
        server.respond("/set/get_bindingInfo.json", json(R"({"resCode":0,"data":{"list":)" + list + "}}"));
    }
    void sync(std::optional<pf::Array> platforms = std::nullopt) {
        hub->startSNSAccountSync(platforms, pf::Action(observer, &Observer::onResult), {});
        // Waits for exactly one result callback; a test that syncs again resets observer->calls
        // first.
        ASSERT_TRUE(pump([&] { return observer->calls == 1; }));
    }
    // The uploaded entries: type -> decoded rawInfo.
    std::map<int64_t, pf::Value> uploaded() {
        std::map<int64_t, pf::Value> out;
        auto requests = server.requestsTo("/set/uploadBindingAccount.json");
        if (requests.empty()) return out;
        // Only the first upload's accountlist parameter is read, and each entry's rawInfo is
        // itself JSON text that is decoded again.
        auto list = JSON::objectFromJSONData(pf::Data::fromString(requests[0].param("accountlist")));
        if (!list || !list->asArray()) return out;
        for (const pf::Value& e : *list->asArray())
            out[e["type"].longLongValue()] =
                *JSON::objectFromJSONData(pf::Data::fromString(e["rawInfo"].stringValue()));
        return out;
    }
    // Seconds, or nullopt when nothing was recorded for the platform.
    static std::optional<double> timeOf(int32_t platform) { return SyncSNSAccountTask::lastSyncTime(platform); }

    std::shared_ptr<FakeLibrary> library = std::make_shared<FakeLibrary>();
    ApiServices::Replacement libraryInPlace{{.shareLibrary = library}};
    pf::Ref<DataEngine> hub = pf::make<DataEngine>();
};

// One server entry of type 2, which is library platform 1; raw must already be a JSON value, here
// a quoted string.
std::string sinaEntry(int64_t ms, const std::string& raw) {
    return R"([{"type":2,"timeDiff":)" + std::to_string(ms) + R"(,"rawInfo":)" + raw + "}]";
}

}  // namespace

TEST_F(SnsSyncTest, NothingAnywhereIsOneDownload) {
    sync();
    // Only the download goes out, and the observer receives a null result.
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(observer->results[0], nullptr);
    EXPECT_TRUE(library->stored.empty());
}

TEST_F(SnsSyncTest, NewerServerBindingIsTakenOver) {
    const pftest::EnvironmentVariable appKey("K5_SNS_1_APPKEY", "sina-key");
    // Local time 1000 s against the server's 2000500 ms, or 2000.5 s: the server's is newer, so it
    // is stored for platform 1 under the library's uid with the app key from the environment, and
    // 2000 is recorded, truncated.
    SyncSNSAccountTask::setSNSAccSyncTime(1000, 1);
    serverList(sinaEntry(2000500, R"("{\"token\":\"T\",\"nickname\":\"N\",\"image_url\":\"https://i/1\",\"ver\":2}")"));
    sync();
    ASSERT_EQ(library->stored.size(), 1u);
    EXPECT_EQ(library->stored[0].platform, 1);
    EXPECT_EQ(library->stored[0].ver, 2);
    EXPECT_EQ(library->stored[0].uid, "lib-uid");
    EXPECT_EQ(library->stored[0].info.accessToken, "T");
    EXPECT_EQ(library->stored[0].info.imageUrl, "https://i/1");
    EXPECT_EQ(library->stored[0].info.consumerKey, "sina-key");
    EXPECT_EQ(library->loaded, std::vector<int32_t>{1});
    EXPECT_EQ(library->offMain, 0);
    EXPECT_EQ(timeOf(1), 2000.0);
    EXPECT_TRUE(server.requestsTo("/set/uploadBindingAccount.json").empty());
}

TEST_F(SnsSyncTest, ServerBindingsThatChangeNothing) {
    // Times are compared in whole seconds: 1500 ms is 1 s, equal to the local 1.0, so nothing
    // changes. A binding with the wrong OAuth version is not taken but its time is recorded; an
    // entry with no type or an unknown one records nothing.
    const struct {
        const char* name;
        std::string list;
        std::optional<double> local;
        std::optional<double> recorded;  // the mismatching binding's time is still recorded
    } cases[] = {
        {"equal to the second", sinaEntry(1500, R"("{\"token\":\"T\",\"ver\":2}")"), 1.0, 1.0},
        {"wrong OAuth version", sinaEntry(9000, R"("{\"token\":\"T\",\"ver\":1}")"), std::nullopt, 9.0},
        {"no platform code", R"([{"timeDiff":9000,"rawInfo":"{\"token\":\"T\",\"ver\":2}"}])", std::nullopt,
         std::nullopt},
        {"unknown platform code", R"([{"type":7,"timeDiff":9000,"rawInfo":"{\"token\":\"T\",\"ver\":2}"}])",
         std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no recorded times and zero calls.
        ZVUserDefaults::sharedInstance().removeValueForKey(SyncSNSAccountTask::kLastSyncTimeKey);
        if (c.local) SyncSNSAccountTask::setSNSAccSyncTime(*c.local, 1);
        serverList(c.list);
        server.clearRequests();
        observer->calls = 0;
        sync();
        EXPECT_TRUE(library->stored.empty());
        EXPECT_TRUE(library->deleted.empty());
        EXPECT_EQ(server.requestCount(), 1u);
        EXPECT_EQ(timeOf(1), c.recorded);
    }
}

TEST_F(SnsSyncTest, EmptyServerBindingUnbindsHere) {
    // An empty rawInfo removes the authorisation here, for the session's user id u1 rather than
    // the library's uid.
    serverList(sinaEntry(4000, R"("{}")"));
    sync();
    ASSERT_EQ(library->deleted.size(), 1u);
    EXPECT_EQ(library->deleted[0], std::make_pair(1, std::string("u1")));
    EXPECT_EQ(library->offMain, 0);
}

TEST_F(SnsSyncTest, DeviceBindingsTheServerLacksOrHasOlderAreUploaded) {
    // Platform 2 is authorised here, platform 9 has a time but no record, and platform 1 has 5 s
    // locally against the server's 1000 ms. All three are uploaded: platform 2 as server type 1
    // with its full info and ver "1" from its OAuth version, and platforms 9 and 1 as types 4 and
    // 2 with only ver "2".
    library->records[2] = {.accessToken = "tk",
                           .tokenSecret = "sec",
                           .nickname = "nick",
                           .userUrl = "https://p",
                           .imageUrl = "https://i",
                           .uid = "42"};
    SyncSNSAccountTask::setSNSAccSyncTime(50, 9);  // unbound here since an earlier sync
    SyncSNSAccountTask::setSNSAccSyncTime(5, 1);   // newer here than on the server
    serverList(sinaEntry(1000, R"("{\"token\":\"old\",\"ver\":2}")"));
    sync();
    auto entries = uploaded();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(
        JSON::JSONString(entries[1]),
        R"({"token":"tk","token_secret":"sec","nickname":"nick","profile_url":"https://p","image_url":"https://i","uid":"42","ver":"1"})");
    EXPECT_EQ(JSON::JSONString(entries[4]), R"({"ver":"2"})");
    EXPECT_EQ(JSON::JSONString(entries[2]), R"({"ver":"2"})");
    EXPECT_EQ(timeOf(2), 7000.0);  // recorded from the upload's answer only
    // Platform 9's own time is left as it was.
    EXPECT_EQ(timeOf(9), 50.0);
}

TEST_F(SnsSyncTest, UnbindingUploadsThatPlatformOnly) {
    auto engine = DataEngine::create();
    // The unbind notice for platform 5 makes the engine upload a single empty entry, server type
    // 3, without downloading first.
    pf::NotificationCenter::defaultCenter().post(kNotificationOptUnbindOk, pf::Value(5));
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(pump([&] { return uploaded().size() == 1; }));
    EXPECT_EQ(JSON::JSONString(uploaded()[3]), R"({"ver":"2"})");
    EXPECT_TRUE(server.requestsTo("/set/get_bindingInfo.json").empty());
}

TEST_F(SnsSyncTest, FailedDownloadChangesNothing) {
    std::mutex lock;
    std::vector<std::string> console;
    {
        const pftest::ConsoleSink sink([&](std::string_view line) {
            std::lock_guard guard(lock);
            console.emplace_back(line);
        });
        // The download answers with a failure code while platform 2 is authorised here.
        server.respond("/set/get_bindingInfo.json", json(R"({"resCode":3})"));
        library->records[2] = {.accessToken = "tk"};
        sync();
    }
    // A failure without an error object, and the authorised record is not uploaded.
    ASSERT_TRUE(observer->results[0]);
    EXPECT_TRUE(observer->results[0]->isFail());
    EXPECT_FALSE(observer->results[0]->error());
    EXPECT_EQ(server.requestCount(), 1u);
    // The console names the step that failed: the download, not an upload.
    EXPECT_NE(std::find(console.begin(), console.end(), "download fail"), console.end());
    EXPECT_EQ(std::find(console.begin(), console.end(), "upload fail"), console.end());
}

// At the process's end the main thread stops turning while the engine's thread is told to end;
// an engine thread waiting for the main thread's part of a sync would never end.
TEST_F(SnsSyncTest, TheEngineThreadNeverWaitsForTheMainThread) {
    // ver is a string here, and the binding is still taken.
    serverList(sinaEntry(5000000, R"("{\"token\":\"new\",\"uid\":\"7\",\"ver\":\"2\"}")"));
    hub->startSNSAccountSync(std::nullopt, pf::Action(observer, &Observer::onResult), {});
    // The download has answered: its take-over waits for the main thread, which does not turn.
    ASSERT_TRUE(pftest::holdUntil([] { return pf::RunLoop::main().pendingPerformCount() > 0; }));
    std::atomic<bool> engineRan{false};
    // The engine thread runs other work while the take-over waits for the main thread.
    ZVTaskEngine::sharedInstance().thread()->perform([&] { engineRan = true; });
    EXPECT_TRUE(pftest::holdUntil([&] { return engineRan.load(); }));
    // Turning again, the sync ends as ever.
    ASSERT_TRUE(pump([&] { return observer->calls == 1; }));
    ASSERT_EQ(library->stored.size(), 1u);
    EXPECT_EQ(library->stored[0].info.accessToken, "new");
    // The take-over still touched the library only on the main thread.
    EXPECT_EQ(library->offMain, 0);
}
