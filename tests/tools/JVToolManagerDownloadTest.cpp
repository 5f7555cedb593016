/*
 * Tests the tool download queue and JVToolManager's transfer path. A tool's package URL is queued
 * and fetched from the fixture's local HTTP server, then unpacked into a directory named from the
 * URL's MD5 and the tool id; each phase is reported as an event that the tests record. Routes
 * served with the hold flag keep their responses until release(), so transfers stay running while
 * the tests inspect the two queues, pause tools or change the network through the shared
 * Reachability. Results are checked both on the tool object and in the store's row. The last test
 * checks how redirects carry a package URL's query, without any transfer.
 */
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "ToolTestSupport.h"
#include "api/JVUtil.h"
#include "tools/JVToolQueue.h"
#include "tools/grid/K6ToolView.h"

namespace fs = std::filesystem;
using tooltest::makeTool;
using tooltest::storeRow;
using tooltest::ToolManagerTest;
using M = JVToolManager;

namespace {

// Fills n bytes from a xorshift generator with a fixed seed, so every run builds the same data.
// Such bytes barely compress, which keeps the pause test's zip close to its 3 MiB of content.
std::string randomBytes(size_t n) {
    std::string s(n, '\0');
    uint32_t x = 2463534242u;
    for (auto& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x & 0xFF);
    }
    return s;
}

// A queue item whose queue id and unique id are both the key, as the lookups below need.
pf::Ref<JVToolQueueItem> item(const std::string& key) {
    auto i = pf::make<JVToolQueueItem>();
    i->setQueueId(key);
    i->setUniqueId(key);
    return i;
}

}  // namespace

TEST(JVToolQueueTest, KeepsOrderAndLooksUpByKey) {
    JVToolQueue q;
    q.enqueueItem(item("a"));
    q.enqueueItem(item("b"));
    q.enqueueItem(item(""));  // no key: not queued
    q.enqueueItem(item("c"), 0);
    q.enqueueItem(item("z"), -1);
    // Only a, b and c were queued, with c first; both the empty key and index -1 left the queue
    // unchanged.
    ASSERT_EQ(q.queueCount(), 3u);
    EXPECT_EQ(q.array()[0]->queueId(), "c");
    EXPECT_EQ(q.findItemWithQueueId("b")->queueId(), "b");
    EXPECT_EQ(q.findItemWithQueueId("z"), nullptr);
    EXPECT_TRUE(q.removeItemWithQueueId("a"));
    EXPECT_FALSE(q.removeItemWithQueueId(""));
    // With a removed, c and then b come out, and a dequeued item can no longer be found.
    EXPECT_EQ(q.dequeueItem()->queueId(), "c");
    EXPECT_EQ(q.findItemWithQueueId("c"), nullptr);
    EXPECT_EQ(q.dequeueItem()->queueId(), "b");
    EXPECT_EQ(q.dequeueItem(), nullptr);
}

TEST_F(ToolManagerTest, DownloadsUnpacksAndReportsEveryPhaseOnTheMainThread) {
    serve("/pkg/a.tkset", pftest::toolPackageBytes("<html>A</html>"));
    const std::string url = server.url("/pkg/a.tkset");
    auto tool = makeTool("7", "1.0", url);
    storeRow(tool, "1.0", JVTool::kToolDownloadWaiting);
    tool->setLocalToolStateNoUpdateDB(JVTool::kToolDownloadWaiting);
    tool->observerDownloadState();

    manager->downloadToolWithId("7", url);
    EXPECT_TRUE(events.empty());  // events come later than the call, never inside it
    ASSERT_TRUE(runUntilPhase(M::kKeyOfDownloadDone, "7"));

    auto phases = phasesOf("7");
    std::vector<std::string> expected = {M::kKeyOfDownloadStart, M::kKeyOfDownloadProgress, M::kKeyOfDownloadUnzip,
                                         M::kKeyOfDownloadDone};
    EXPECT_EQ(phases, expected);
    // Every event is delivered on the main thread and carries its queue item, and each progress
    // fraction lies in (0, 1].
    for (const auto& e : events) {
        EXPECT_TRUE(e.onMain) << e.phase;
        EXPECT_TRUE(e.hasItem) << e.phase;
        if (e.phase == M::kKeyOfDownloadProgress) {
            EXPECT_GT(e.percent, 0);
            EXPECT_LE(e.percent, 1);
        }
    }
    // The last event marks the unpack as done, and the unzip event just before it reports percent
    // -1 instead of a fraction.
    EXPECT_TRUE(events.back().unzip);
    EXPECT_DOUBLE_EQ(events[events.size() - 2].percent, -1);

    // The unpack directory is the URL's MD5 followed by the tool id, so the same URL fetched for
    // another tool gets its own directory.
    const std::string dir = JVUtil::md5OfString(url) + "7";
    EXPECT_EQ(*manager->fullPathOfUrl(url, "7"), M::rootDir() + "/" + dir);
    EXPECT_TRUE(fs::exists(M::rootDir() + "/" + dir + "/index.html"));
    EXPECT_TRUE(fs::exists(M::rootDir() + "/" + dir + "/k5toolpackage"));
    // The downloaded zip is removed once it has been unpacked.
    EXPECT_FALSE(fs::exists(manager->dirOfDownload() + "/7.zip"));
    auto row = JVDB_Tool::instance()->getLocalTool("7");
    EXPECT_EQ(row->path(), dir);
    EXPECT_EQ(row->tool()->localToolState(), JVTool::kToolReady);  // the model stored it
    EXPECT_EQ(tool->localToolState(), JVTool::kToolReady);
    EXPECT_FLOAT_EQ(tool->progress(), 1.0f);
    EXPECT_EQ(manager->runningTransferCount(), 0u);
}

TEST_F(ToolManagerTest, AtMostTwoTransfersTheThirdWaitsForAFreeSlot) {
    const std::string package = pftest::toolPackageBytes();
    for (const char* id : {"1", "2", "3"}) {
        // Each route holds its response until release(), so the first two transfers stay running.
        serve(std::string("/t") + id + ".tkset", package, true);
        storeRow(makeTool(id, "1", server.url(std::string("/t") + id + ".tkset")), "1", 1);
    }
    for (const char* id : {"1", "2", "3"})
        manager->downloadToolWithId(id, server.url(std::string("/t") + id + ".tkset"));
    manager->downloadToolWithId("2", server.url("/t2.tkset"));  // a repeat: ignored, no event

    // While both slots are held, the third package is not requested and sits alone in the waiting
    // queue.
    ASSERT_TRUE(server.waitForRequests(2));
    ASSERT_TRUE(pftest::runUntil([&] { return manager->runningTransferCount() == 2; }));
    EXPECT_EQ(manager->queueDownloading()->queueCount(), 2u);
    ASSERT_EQ(manager->queueWait()->queueCount(), 1u);
    EXPECT_EQ(manager->queueWait()->array()[0]->uniqueId(), "3");
    EXPECT_EQ(server.requestsTo("/t3.tkset").size(), 0u);

    release();
    // After release every download finishes, the repeat for 2 added no second start, and 3 was
    // fetched once a slot freed up.
    for (const char* id : {"1", "2", "3"}) ASSERT_TRUE(runUntilPhase(M::kKeyOfDownloadDone, id)) << id;
    EXPECT_EQ(count(M::kKeyOfDownloadStart, "2"), 1u);
    EXPECT_GE(server.requestsTo("/t3.tkset").size(), 1u);
}

TEST_F(ToolManagerTest, PausedWaitingAndRunningDownloadsAndAResumeFromTheSavedSections) {
    // Builds a zip of about 3 MiB in a temp file and reads it back as the response body.
    const std::string big = [] {
        std::string zip = std::filesystem::temp_directory_path() / ("pftest-big-" + std::to_string(getpid()) + ".zip");
        pftest::writeZip(
            zip,
            {{"k5toolpackage", "k5"}, {"index.html", "<html>big</html>"}, {"data.bin", randomBytes(3 * 1024 * 1024)}});
        auto data = pf::FileManager::readFile(zip);
        pf::FileManager::remove(zip);
        return std::string(reinterpret_cast<const char*>(data->bytes()), data->size());
    }();
    // The first transfer of the big package stalls halfway; later ones run through.
    std::atomic<bool> stall{true};
    server.respond("/big.tkset", [&](const pftest::RecordedRequest&) {
        pftest::ScriptedResponse r{.status = 200, .body = big, .contentType = "application/zip"};
        if (stall) {
            // Sending stops after 256 KiB for 30 seconds, long enough for the pause below to
            // cancel mid-transfer.
            r.stallAfter = 256 * 1024;
            r.stallSeconds = 30;
        }
        return r;
    });
    serve("/hold.tkset", pftest::toolPackageBytes(), true);
    serve("/wait.tkset", pftest::toolPackageBytes());
    auto bigTool = makeTool("big", "1", server.url("/big.tkset"));
    auto holdTool = makeTool("hold", "1", server.url("/hold.tkset"));
    auto waitTool = makeTool("wait", "1", server.url("/wait.tkset"));
    for (auto& t : {bigTool, holdTool, waitTool}) {
        storeRow(t, "1", 1);
        t->setLocalToolStateNoUpdateDB(1);
        t->observerDownloadState();
    }

    // big and hold take both slots, and wait is queued behind them.
    manager->downloadToolWithId("big", bigTool->actUrl());
    manager->downloadToolWithId("hold", holdTool->actUrl());
    manager->downloadToolWithId("wait", waitTool->actUrl());
    ASSERT_TRUE(runUntilPhase(M::kKeyOfDownloadProgress, "big"));
    ASSERT_TRUE(pftest::runUntil([&] { return manager->runningTransferCount() == 2; }));
    EXPECT_EQ(bigTool->localToolState(), JVTool::kToolDownloading);

    // A waiting download leaves the queue and is paused.
    manager->pauseDownloadTool(waitTool);
    ASSERT_TRUE(runUntilPhase(M::kKeyOfDownloadPause, "wait"));
    EXPECT_EQ(manager->queueWait()->queueCount(), 0u);
    EXPECT_EQ(waitTool->localToolState(), JVTool::kToolDownloadPaused);
    EXPECT_EQ(JVDB_Tool::instance()->getLocalTool("wait")->tool()->localToolState(), JVTool::kToolDownloadPaused);

    // A running one is cancelled with its sections saved.
    manager->pauseDownloadTool(bigTool);
    ASSERT_TRUE(runUntilPhase(M::kKeyOfDownloadPause, "big"));
    EXPECT_EQ(bigTool->localToolState(), JVTool::kToolDownloadPaused);
    // Only hold is still running.
    EXPECT_EQ(manager->queueDownloading()->queueCount(), 1u);
    // The saved progress of big is above zero and below 0.9, since the stall left most of the 3
    // MiB unsent.
    ASSERT_TRUE(pftest::runUntil([&] { return manager->getToolDownProgress("big") > 0; }));
    EXPECT_LT(manager->getToolDownProgress("big"), 0.9f);

    // Nothing to pause: logged, nothing reported.
    manager->pauseDownloadTool(makeTool("nobody", "1", server.url("/none.tkset")));
    manager->pauseDownloadWithToolUrl("", false);

    stall = false;
    server.clearRequests();
    // Asking for big again resumes from the saved sections; a Range header that does not start at
    // 0 on any request proves it.
    manager->downloadToolWithId("big", bigTool->actUrl());
    ASSERT_TRUE(runUntilPhase(M::kKeyOfDownloadDone, "big"));
    bool resumed = false;
    for (const auto& r : server.requestsTo("/big.tkset")) resumed |= r.header("Range") != "bytes=0-";
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(manager->isDirExistForUrlFile(bigTool->actUrl(), "big"));
    auto unpacked = pf::FileManager::fileSize(*manager->fullPathOfUrl(bigTool->actUrl(), "big") + "/data.bin");
    EXPECT_EQ(unpacked.value_or(0), 3u * 1024 * 1024);
    EXPECT_EQ(bigTool->localToolState(), JVTool::kToolReady);
    // Frees hold, whose response is still held at the server.
    release();
}

TEST_F(ToolManagerTest, FailuresEndInTheFailedState) {
    server.respond("/missing.tkset", pftest::ScriptedResponse{.status = 404, .body = "no"});
    serve("/noindex.tkset", [] {
        std::string path = std::filesystem::temp_directory_path() / ("pftest-noindex-" + std::to_string(getpid()));
        pftest::writeZip(path, {{"k5toolpackage", ""}, {"web/index.html", "x"}});
        auto d = pf::FileManager::readFile(path);
        pf::FileManager::remove(path);
        return std::string(reinterpret_cast<const char*>(d->bytes()), d->size());
    }());
    struct Case {
        std::string id, url;
        bool unzip;
    };
    // Six ways to fail: a 404, the same 404 with a query, a .zip URL, a refused port, an id of
    // "..", and a package whose index.html sits only under web/.
    std::vector<Case> cases = {
        {"404", server.url("/missing.tkset"), false}, {"query", server.url("/missing.tkset?v=2"), false},
        {"suffix", server.url("/file.zip"), false},   {"plain", "http://127.0.0.1:1/x.tkset", false},
        {"..", server.url("/dots.tkset"), false},     {"noindex", server.url("/noindex.tkset"), true}};
    std::vector<pf::Ref<JVTool>> tools;
    for (const auto& c : cases) {
        auto t = makeTool(c.id, "1", c.url);
        t->setHasNewVersion(c.id == "404");  // an upgrade fails into its own state
        storeRow(t, "1", 1);
        t->setLocalToolStateNoUpdateDB(1);
        t->observerDownloadState();
        tools.push_back(t);
        manager->downloadToolWithId(c.id, c.url);
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].id);
        ASSERT_TRUE(runUntilPhase(M::kKeyOfDownloadFail, cases[i].id));
        auto phases = phasesOf(cases[i].id);
        EXPECT_EQ(phases.front(), M::kKeyOfDownloadStart);
        EXPECT_EQ(phases.back(), M::kKeyOfDownloadFail);
        // Only the package that was actually fetched reaches the unzip phase before failing.
        EXPECT_EQ(count(M::kKeyOfDownloadUnzip, cases[i].id), cases[i].unzip ? 1u : 0u);
        int32_t expected = i == 0 ? JVTool::kToolUpgradeFailed : JVTool::kToolDownloadFailed;
        EXPECT_EQ(tools[i]->localToolState(), expected);
        EXPECT_EQ(JVDB_Tool::instance()->getLocalTool(cases[i].id)->tool()->localToolState(), expected);
    }
    EXPECT_FLOAT_EQ(tools.back()->progress(), 0.0f);  // a failed unpack empties the ring
    // Neither the failed package's zip, its directory, nor any file from the ".." id is left
    // behind.
    EXPECT_FALSE(fs::exists(manager->dirOfDownload() + "/noindex.zip"));
    EXPECT_FALSE(manager->isDirExistForUrlFile(server.url("/noindex.tkset"), "noindex"));
    EXPECT_FALSE(fs::exists(M::rootDir() + "/...zip"));
    // The .zip URL and the ".." id fail without any request, while the 404 route was asked at
    // least once.
    EXPECT_EQ(server.requestsTo("/file.zip").size(), 0u);
    EXPECT_GE(server.requestsTo("/missing.tkset").size(), 1u);
    EXPECT_EQ(server.requestsTo("/dots.tkset").size(), 0u);
}

namespace {

// What a network change does to running downloads, and how they go on.
struct NetworkChange {
    // Names the test instance and is what PrintTo prints.
    const char* label;
    // The network status reported once the transfers are running.
    pf::Reachability::Status status;
    int answer;  // the cellular prompt's button ("取消" 0, "继续下载" 1); -1: no prompt, Wi-Fi returns
};

// Lets gtest print a case by its label alone.
void PrintTo(const NetworkChange& change, std::ostream* out) { *out << change.label; }

// Runs the fixture once for each NetworkChange given below.
class ToolManagerNetworkTest : public ToolManagerTest, public ::testing::WithParamInterface<NetworkChange> {};

// The suspended tools show their pause (3, or 22 for an upgrade, stored), so their icons offer to
// go on; a queued download is left as it is. They go on, told they started again, when Wi-Fi
// returns, when the prompt is answered "继续下载", or after "取消" when an icon is tapped.
TEST_P(ToolManagerNetworkTest, SuspendedToolsShowTheirPauseUntilTheyGoOn) {
    const NetworkChange& change = GetParam();
    const std::string package = pftest::toolPackageBytes();
    auto plain = makeTool("plain", "1", server.url("/plain.tkset"));
    auto upgrade = makeTool("upgrade", "2", server.url("/upgrade.tkset"));
    auto queued = makeTool("queued", "1", server.url("/queued.tkset"));
    upgrade->setHasNewVersion(true);
    for (const auto& t : {plain, upgrade, queued}) {
        serve("/" + t->toolId() + ".tkset", package, true);
        // Rows start waiting, the upgrade in its own waiting state. Held routes keep two transfers
        // running while queued waits.
        storeRow(t, "1", t == upgrade ? JVTool::kToolUpgradeWaiting : JVTool::kToolDownloadWaiting);
        t->observerDownloadState();
        manager->downloadToolWithId(t->toolId(), t->actUrl());
    }
    ASSERT_TRUE(server.waitForRequests(2));
    ASSERT_TRUE(pftest::runUntil([&] { return manager->runningTransferCount() == 2; }));
    pftest::drainRunLoop();
    ASSERT_EQ(plain->localToolState(), JVTool::kToolDownloading);
    ASSERT_EQ(upgrade->localToolState(), JVTool::kToolUpgrading);

    // The status change cancels both running transfers before it returns; only the cellular cases
    // prompt.
    pf::Reachability::shared().setStatus(change.status);
    EXPECT_EQ(prompts, change.answer < 0 ? 0 : 1);
    EXPECT_EQ(manager->runningTransferCount(), 0u);
    pftest::drainRunLoop();
    const struct {
        pf::Ref<JVTool> tool;
        int32_t shown;
    } looks[] = {{plain, JVTool::kToolDownloadPaused},
                 {upgrade, JVTool::kToolUpgradePaused},
                 {queued, JVTool::kToolDownloading}};
    for (const auto& look : looks) EXPECT_EQ(look.tool->localToolState(), look.shown) << look.tool->toolId();
    // Only the two suspended tools have their pause written to the store.
    for (const auto& look : {looks[0], looks[1]}) {
        auto row = JVDB_Tool::instance()->getLocalTool(look.tool->toolId());
        EXPECT_EQ(row->tool()->localToolState(), look.shown) << look.tool->toolId();
    }
    EXPECT_EQ(count(M::kKeyOfDownloadPause, "queued"), 0u);

    // Frees the held responses so the transfers that go on can finish.
    release();
    if (change.answer < 0) {
        pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWiFi);
    } else {
        promptAnswer(change.answer);
    }
    if (change.answer == 0) {
        pftest::drainRunLoop();
        // The cancel answer restarts nothing, so plain keeps its pause.
        EXPECT_EQ(manager->runningTransferCount(), 0u);
        EXPECT_EQ(plain->localToolState(), JVTool::kToolDownloadPaused);
        // The paused icon offers to go on (on this network after its own prompt), and asks for
        // the download again: the queue fills.
        K6ToolView::TapInput tap;
        tap.type = 2;
        tap.state = plain->localToolState();
        tap.network = change.status;
        EXPECT_EQ(K6ToolView::tapDecision(tap), K6ToolView::Tap::CellularDownloadPrompt);
        manager->downloadToolWithId("plain", plain->actUrl());
    }
    for (const auto& look : looks) {
        ASSERT_TRUE(runUntilPhase(M::kKeyOfDownloadDone, look.tool->toolId())) << look.tool->toolId();
        EXPECT_EQ(look.tool->localToolState(), JVTool::kToolReady) << look.tool->toolId();
    }
    // plain and upgrade each start twice, before and after the suspension; queued starts once,
    // having never been cancelled.
    EXPECT_EQ(count(M::kKeyOfDownloadStart, "plain"), 2u);
    EXPECT_EQ(count(M::kKeyOfDownloadStart, "upgrade"), 2u);
    EXPECT_EQ(count(M::kKeyOfDownloadStart, "queued"), 1u);
    // Going on caused no second prompt.
    EXPECT_EQ(prompts, change.answer < 0 ? 0 : 1);
}

// The three cases are: the network lost and then Wi-Fi back, cellular answered with go on, and
// cellular answered with cancel.
INSTANTIATE_TEST_SUITE_P(Changes, ToolManagerNetworkTest,
                         ::testing::Values(NetworkChange{"lost", pf::Reachability::NotReachable, -1},
                                           NetworkChange{"cellularGoOn", pf::Reachability::ReachableViaWWAN, 1},
                                           NetworkChange{"cellularCancel", pf::Reachability::ReachableViaWWAN, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace

TEST_F(ToolManagerTest, ASuspendedDownloadPausedByItsToolStaysPausedWhenWiFiReturns) {
    serve("/s.tkset", pftest::toolPackageBytes(), true);
    auto tool = makeTool("s", "1", server.url("/s.tkset"));
    storeRow(tool, "1", JVTool::kToolDownloadWaiting);
    tool->observerDownloadState();
    manager->downloadToolWithId("s", tool->actUrl());
    ASSERT_TRUE(pftest::runUntil([&] { return manager->runningTransferCount() == 1; }));
    // Held at the server: a request still on its way when the log is cleared below would count
    // as one sent after the pause.
    ASSERT_TRUE(server.waitForRequests(1));
    pf::Reachability::shared().setStatus(pf::Reachability::NotReachable);

    // Pausing a suspended download takes it out of the waiting queue.
    manager->pauseDownloadTool(tool);
    EXPECT_EQ(manager->queueWait()->queueCount(), 0u);
    release();
    server.clearRequests();
    pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWiFi);
    // Waiting on an empty task lets the Wi-Fi handling already queued on the download thread
    // finish before the checks.
    manager->downloadThread()->performAndWait([] {});
    pftest::drainRunLoop();
    EXPECT_EQ(manager->runningTransferCount(), 0u);
    // No request followed the pause, and the tool keeps its paused state.
    EXPECT_EQ(server.requestsTo("/s.tkset").size(), 0u);
    EXPECT_EQ(tool->localToolState(), JVTool::kToolDownloadPaused);
}

// A fill still waiting on the download thread when the network suspends the queue (here the
// third request's) finds the suspended downloads back in the waiting queue: it starts none of
// them again, on the network they were suspended for, beside the transfers being cancelled.
TEST_F(ToolManagerTest, AFillWaitingWhenTheNetworkSuspendsTheQueueStartsNothing) {
    // Runs once for cellular and once for no network, starting each round on Wi-Fi.
    for (const auto status : {pf::Reachability::ReachableViaWWAN, pf::Reachability::NotReachable}) {
        SCOPED_TRACE(status);
        pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWiFi);
        const std::string package = pftest::toolPackageBytes();
        std::vector<pf::Ref<JVTool>> tools;
        for (const char* id : {"one", "two", "three"}) {
            tools.push_back(makeTool(id, "1", server.url(std::string("/") + id + ".tkset")));
            serve(std::string("/") + id + ".tkset", package, true);
        }
        for (size_t i = 0; i < 2; ++i) manager->downloadToolWithId(tools[i]->toolId(), tools[i]->actUrl());
        ASSERT_TRUE(pftest::runUntil([&] { return manager->runningTransferCount() == 2; }));
        // The download thread is busy until the suspension has put the first download back among
        // the waiting ones; the third request's fill waits behind it.
        const std::string firstUrl = tools[0]->actUrl();
        // A download's queue id is its URL, so the blocking task below waits for the first URL to
        // reappear among the waiting ones.
        auto waiting = manager->queueWait();
        manager->downloadThread()->perform([waiting, firstUrl] {
            // Not the thread's loop: that would run the waiting fill now.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!waiting->findItemWithQueueId(firstUrl) && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
        });
        // The third request's fill lands behind the blocking task.
        manager->downloadToolWithId(tools[2]->toolId(), tools[2]->actUrl());
        pf::Reachability::shared().setStatus(status);
        // Once the thread drains, nothing is running, and all three wait: the two suspended
        // downloads and the third.
        manager->downloadThread()->performAndWait([] {});
        EXPECT_EQ(manager->runningTransferCount(), 0u);
        EXPECT_EQ(manager->queueWait()->queueCount(), 3u);
        // Emptied so the next round starts clean.
        manager->clearDownloadQueue();
        pftest::drainRunLoop();
    }
    pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWiFi);
    release();
}

// Switching to the cellular network asks even with nothing to go on; either answer starts nothing.
TEST_F(ToolManagerTest, TheCellularPromptWithNothingSuspended) {
    for (int answer : {0, 1}) {
        // Passing through no network first makes each round a fresh switch to cellular.
        pf::Reachability::shared().setStatus(pf::Reachability::NotReachable);
        pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWWAN);
        // Prompts accumulate: one in the first round, two in the second.
        EXPECT_EQ(prompts, answer + 1);
        promptAnswer(answer);
        EXPECT_EQ(manager->runningTransferCount(), 0u);
        EXPECT_EQ(manager->queueWait()->queueCount(), 0u);
    }
    pftest::drainRunLoop();
    EXPECT_TRUE(events.empty());
}

TEST_F(ToolManagerTest, FollowsARedirectToThePackage) {
    serve("/real.tkset", pftest::toolPackageBytes("<html>R</html>"));
    server.redirect("/moved.tkset", server.url("/real.tkset"));
    storeRow(makeTool("r", "1", server.url("/moved.tkset")), "1", 1);
    manager->downloadToolWithId("r", server.url("/moved.tkset"));
    ASSERT_TRUE(runUntilPhase(M::kKeyOfDownloadDone, "r"));
    // The files are found under the original URL, not under the redirect target.
    EXPECT_TRUE(fs::exists(*manager->fullPathOfUrl(server.url("/moved.tkset"), "r") + "/index.html"));
}

TEST_F(ToolManagerTest, AnUnknownLengthReportsAFiniteFraction) {
    // The response is chunked and ignores Range, so no total length is known.
    server.respond("/chunked.tkset", pftest::ScriptedResponse{.status = 200,
                                                              .body = pftest::toolPackageBytes(),
                                                              .contentType = "application/zip",
                                                              .chunked = true,
                                                              .honourRange = false});
    storeRow(makeTool("c", "1", server.url("/chunked.tkset")), "1", 1);
    manager->downloadToolWithId("c", server.url("/chunked.tkset"));
    ASSERT_TRUE(runUntilPhase(M::kKeyOfDownloadDone, "c"));
    for (const auto& e : events) {
        if (e.phase != M::kKeyOfDownloadProgress) continue;
        // Without a length, the reported fraction must still be a finite number in [0, 1].
        EXPECT_TRUE(std::isfinite(e.percent));
        EXPECT_GE(e.percent, 0.0);
        EXPECT_LE(e.percent, 1.0);
    }
}

#include "pf/foundation/Url.h"
#include "ui/ImageServiceConfiguration.h"

TEST_F(ToolManagerTest, RedirectsOfPackagesOnTheStorageServiceKeepTheirQueryThere) {
    // Only the hosts are taken from the configured image and storage URLs.
    const std::string storage = pf::Url(ObjectStorageImageHost()).host();
    const std::string image = pf::Url(ImageHost()).host();
    auto at = [](const std::string& host, const std::string& rest) { return "https://" + host + rest; };
    // Each case gives the requested URL, the redirect location and the URL the manager should
    // follow.
    const struct {
        const char* label;
        std::string original, redirect, followed;
    } cases[] = {
        {"storage host, target without query", at(storage, "/p/a.tkset?sign=1&t=9"), at(storage, "/s/a.tkset"),
         at(storage, "/s/a.tkset?sign=1&t=9")},
        {"image host to storage host", at(image, "/a.tkset?sign=1"), at(storage, "/b.tkset"),
         at(storage, "/b.tkset?sign=1")},
        {"target with its own query", at(storage, "/a.tkset?sign=1"), at(storage, "/b.tkset?other=2"),
         at(storage, "/b.tkset?other=2")},
        {"another host: unchanged, without the query", at(storage, "/a.tkset?sign=1"), "https://mirror.example/b.tkset",
         "https://mirror.example/b.tkset"},
        {"marked object storage, same host", "https://pkg.example/a.tkset?vlt=1", "https://pkg.example/b.tkset",
         "https://pkg.example/b.tkset?vlt=1"},
        {"marked object storage, another host", "https://pkg.example/a.tkset?vlt=1", "https://other.example/b.tkset",
         "https://other.example/b.tkset"},
        {"not on the storage service", "https://h.test/a.tkset?sign=1", "https://h.test/b.tkset",
         "https://h.test/b.tkset"},
        {"no query to carry", at(storage, "/a.tkset"), at(storage, "/b.tkset"), at(storage, "/b.tkset")},
    };
    auto download = pf::make<ZVHTTPDownload>();
    // The cases show the rule: the original query is carried only when the target has none and is
    // on the storage host, or on the same host for a URL marked with vlt. Any other target is
    // followed exactly as given.
    for (const auto& c : cases)
        EXPECT_EQ(manager->downloadRedirect(*download, c.original, c.redirect), c.followed) << c.label;
    // An empty redirect location gives no URL to follow.
    EXPECT_EQ(manager->downloadRedirect(*download, at(storage, "/a.tkset?sign=1"), ""), std::nullopt);
}
