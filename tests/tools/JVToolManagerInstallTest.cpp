/*
 * Tests how the tool manager lays out tool folders and packages under its root, checks and unpacks
 * packages, merges a server tool list with the local store, restores interrupted states on load,
 * and runs upgrades and unpacks. Each test seeds store rows with storeRow and folders with
 * makeFolder. It then calls the manager and checks the returned lists, the tools' in-memory
 * states, the rows read back from JVDB_Tool and the files on disk. Asynchronous upgrades and
 * unpacks are driven by the fixture's runUntilPhase and its recorded events. The last test uses
 * the install-step hook to make a merge and an unpack of one tool overlap in both orders.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "ToolTestSupport.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/JVUtil.h"
#include "pf/foundation/Text.h"

namespace fs = std::filesystem;
using tooltest::makeTool;
using tooltest::storeRow;
using tooltest::ToolManagerTest;
using M = JVToolManager;

namespace {

// Creates a folder holding only an index.html with the given text, so later checks can tell an
// untouched folder from a freshly unpacked one by reading the page back; a failed ASSERT here
// returns from this helper only, not from the calling test.
void makeFolder(const std::string& path, const std::string& page = "old") {
    ASSERT_TRUE(pf::FileManager::createDirectory(path));
    ASSERT_TRUE(pf::FileManager::writeFile(path + "/index.html", std::string_view(page)));
}

// Reduces a tool list to its ids in list order, so merge results compare as plain string vectors.
std::vector<std::string> idsOf(const std::vector<pf::Ref<JVTool>>& tools) {
    std::vector<std::string> out;
    for (auto& t : tools) out.push_back(t->toolId());
    return out;
}

std::string read(const std::string& path) {
    auto d = pf::FileManager::readFile(path);
    return d ? std::string(reinterpret_cast<const char*>(d->bytes()), d->size()) : "<none>";
}

}  // namespace

// Folder names are the URL's md5 text followed by the tool id, and any empty input, any slash or
// any ".." yields no path at all rather than a cleaned-up one.
TEST_F(ToolManagerTest, PathsAreUnderTheToolRootAndOutsideIdsNeverBecomePaths) {
    EXPECT_EQ(M::rootDir(), pf::joinPath(ZVSandbox::appSupportPath(), "qinfuzaotools"));
    EXPECT_EQ(manager->dirOfDownload(), M::rootDir() + "/download");
    const std::string url = "https://h.test/a.tkset";
    EXPECT_EQ(manager->dirNameOfUrl(url, "12"), JVUtil::md5OfString(url) + "12");
    // The 32-character digest plus the two-character id "12" gives the 34 checked here.
    EXPECT_EQ(manager->dirNameOfUrl(url, "12")->size(), 34u);
    EXPECT_FALSE(manager->fullPathOfUrl("", "12"));
    EXPECT_FALSE(manager->fullPathOfUrl(url, ""));
    EXPECT_FALSE(manager->fullPathOfUrl(url, "x/../../y"));
    EXPECT_FALSE(manager->packageFileOfTool(".."));
    EXPECT_FALSE(manager->packageFileOfTool("a/b"));
    EXPECT_EQ(*manager->packageFileOfTool("12"), manager->dirOfDownload() + "/12.zip");
}

// One existing folder holding "old" receives four archives in turn; a package is taken only with a
// top-level "k5toolpackage" marker, a top-level index.html and no entry that leaves the target,
// and on any rejection the old folder stays as it was.
TEST_F(ToolManagerTest, ChecksPackagesBeforeUnpackingAndKeepsTheOldFolderOnFailure) {
    ASSERT_TRUE(pf::FileManager::createDirectory(manager->dirOfDownload()));
    const std::string folder = M::rootDir() + "/TOOLDIR";
    struct Case {
        const char* label;
        std::vector<pftest::ZipEntry> entries;
        bool ok;
    };
    std::vector<Case> cases = {
        {"no marker", {{"index.html", "new"}}, false},
        {"index in a subfolder", {{"k5toolpackage", ""}, {"web/index.html", "new"}}, false},
        {"entry climbing out", {{"k5toolpackage", ""}, {"index.html", "new"}, {"../../evil", "x"}}, false},
        {"good", {{"k5toolpackage", ""}, {"index.html", "new"}}, true},
    };
    makeFolder(folder, "old");
    // The cases share the folder and run in order: the first three must leave "old", and only the
    // last replaces it with "new".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(pftest::writeZip(manager->dirOfDownload() + "/5.zip", c.entries));
        EXPECT_EQ(manager->extractingArchive("5.zip", "TOOLDIR"), c.ok);
        EXPECT_FALSE(fs::exists(manager->dirOfDownload() + "/5.zip"));  // deleted either way
        EXPECT_EQ(read(folder + "/index.html"), c.ok ? "new" : "old");
    }
    // The "../../evil" entry of the third case must not have been written beside the root.
    EXPECT_FALSE(fs::exists(M::rootDir() + "/../evil"));
    // A file that is not a zip archive, and an archive name reaching outside the download folder,
    // are both refused.
    std::ofstream(manager->dirOfDownload() + "/6.zip") << "garbage";
    EXPECT_FALSE(manager->extractingArchive("6.zip", "TOOLDIR"));
    EXPECT_FALSE(manager->extractingArchive("../6.zip", "TOOLDIR"));
}

// With nothing stored, the tool with an empty URL and the page tool are shown at state 0 and the
// package tool at state 1; the withdrawn tool goes to offlines and the tool without an id is
// dropped.
TEST_F(ToolManagerTest, FirstMergeOnAFreshDevice) {
    auto native = makeTool("n", "1", "", 1);
    auto package = makeTool("p", "1.0", "https://h.test/p.tkset");
    auto online = makeTool("o", "1", "https://h.test/page", 3);
    auto withdrawn = makeTool("w", "1", "https://h.test/w.tkset");
    withdrawn->setOffline(true);
    auto noId = makeTool("", "1", "https://h.test/x.tkset");
    // Both output vectors start with a stale entry, so the checks below prove the merge replaces
    // their contents rather than appending.
    std::vector<pf::Ref<JVTool>> offlines{native}, needUpdates{native};
    auto shown = manager->compareWithLocalToolList({native, package, withdrawn, noId, online}, offlines, needUpdates);
    EXPECT_EQ(idsOf(shown), (std::vector<std::string>{"n", "p", "o"}));
    EXPECT_EQ(idsOf(offlines), (std::vector<std::string>{"w"}));
    EXPECT_TRUE(needUpdates.empty());
    EXPECT_EQ(native->localToolState(), 0);
    EXPECT_EQ(package->localToolState(), 1);
    EXPECT_EQ(online->localToolState(), 0);

    // Only the three shown tools get rows, and a row's order is the tool's position in the server
    // list counting dropped entries: "o" is fifth in the input, index 4, though third in the
    // result.
    auto rows = JVDB_Tool::instance()->getOrderToolArray();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->toolId(), "n");
    EXPECT_EQ(rows[1]->toolId(), "p");
    EXPECT_EQ(rows[1]->version(), "1.0");
    EXPECT_EQ(rows[1]->tool()->localToolState(), 1);
    EXPECT_EQ(rows[2]->toolId(), "o");
    EXPECT_EQ(rows[2]->order(), 4);
}

// Five stored rows meet the server list: "i" is installed with its folder, "r" has its row and
// path but no folder, "g" is no longer listed, "w" is now withdrawn, and "f" was stored at state 4
// with a folder.
TEST_F(ToolManagerTest, MergeKeepsInstalledToolsAndDropsWhatTheServerNoLongerHas) {
    auto installed = makeTool("i", "1.2", "https://h.test/i.tkset");
    auto removedOutside = makeTool("r", "1.0", "https://h.test/r.tkset");
    auto gone = makeTool("g", "1.0", "https://h.test/g.tkset");
    auto withdrawn = makeTool("w", "1.0", "https://h.test/w.tkset");
    auto notReady = makeTool("f", "1.0", "https://h.test/f.tkset");
    // Only "i" and "r" get the stored folder name in their rows; the other rows are left without
    // one.
    storeRow(installed, "1.2", 0, *manager->dirNameOfUrl(installed->actUrl(), "i"));
    storeRow(removedOutside, "1.0", 0, *manager->dirNameOfUrl(removedOutside->actUrl(), "r"));
    storeRow(gone, "1.0", 0);
    storeRow(withdrawn, "1.0", 0);
    storeRow(notReady, "1.0", 4);
    for (auto& t : {installed, gone, withdrawn, notReady})
        makeFolder(*manager->fullPathOfUrl(t->actUrl(), t->toolId()));

    auto serverInstalled = makeTool("i", "1.2", installed->actUrl());
    auto serverRemoved = makeTool("r", "1.0", removedOutside->actUrl());
    auto serverWithdrawn = makeTool("w", "1.0", withdrawn->actUrl());
    serverWithdrawn->setOffline(true);
    auto serverNotReady = makeTool("f", "1.0", notReady->actUrl());
    std::vector<pf::Ref<JVTool>> offlines, needUpdates;
    auto shown = manager->compareWithLocalToolList({serverWithdrawn, serverRemoved, serverInstalled, serverNotReady},
                                                   offlines, needUpdates);
    // The result keeps the server's order minus the withdrawn tool; "r", whose folder is missing,
    // and "f", whose folder is removed, both fall back to state 1.
    EXPECT_EQ(idsOf(shown), (std::vector<std::string>{"r", "i", "f"}));
    EXPECT_EQ(idsOf(offlines), (std::vector<std::string>{"w"}));
    EXPECT_EQ(serverInstalled->localToolState(), 0);
    EXPECT_EQ(serverRemoved->localToolState(), 1);
    EXPECT_EQ(serverNotReady->localToolState(), 1);  // a folder of a tool that was not ready is dropped
    EXPECT_FALSE(manager->isDirExistForUrlFile(notReady->actUrl(), "f"));
    EXPECT_TRUE(manager->isDirExistForUrlFile(installed->actUrl(), "i"));
    EXPECT_FALSE(manager->isDirExistForUrlFile(gone->actUrl(), "g"));
    EXPECT_FALSE(manager->isDirExistForUrlFile(withdrawn->actUrl(), "w"));

    // Rows of tools the server dropped or withdrew are deleted together with their folders, while
    // "i" keeps its folder name and takes order 2, its index in the server list.
    auto db = JVDB_Tool::instance();
    EXPECT_EQ(db->getLocalTool("g"), nullptr);
    EXPECT_EQ(db->getLocalTool("w"), nullptr);
    EXPECT_EQ(db->getLocalTool("i")->path(), *manager->dirNameOfUrl(installed->actUrl(), "i"));
    EXPECT_EQ(db->getLocalTool("i")->order(), 2);
}

TEST_F(ToolManagerTest, MergeTellsPendingUpgradesAndUnfinishedDownloads) {
    ASSERT_TRUE(pf::FileManager::createDirectory(manager->dirOfDownload()));
    // Installed 1.0, the store already knows 2.0 (pending), with and without a finished package.
    auto pending = makeTool("pend", "2.0", "https://h.test/pend.tkset");
    auto pendingPartial = makeTool("part", "2.0", "https://h.test/part.tkset");
    // Installed 1.0 and known 1.0, server now says 2.0, while a download was going on.
    auto newer = makeTool("new", "1.0", "https://h.test/new.tkset");
    // An interrupted plain download: not installed yet.
    auto interrupted = makeTool("int", "1.0", "https://h.test/int.tkset");
    // "pend" and "part" are stored at state 20 with 1.0 installed, "new" at state 2 with 1.0
    // installed, and "int" at state 2 with no installed version.
    storeRow(pending, "1.0", 20);
    storeRow(pendingPartial, "1.0", 20);
    storeRow(newer, "1.0", 2);
    storeRow(interrupted, "", 2);
    ASSERT_TRUE(pf::FileManager::writeFile(manager->dirOfDownload() + "/part.zip", std::string_view("z")));
    ASSERT_TRUE(pf::FileManager::writeFile(manager->dirOfDownload() + "/int.zip", std::string_view("z")));
    ASSERT_TRUE(pf::FileManager::writeFile(manager->dirOfDownload() + "/new.zip", std::string_view("z")));
    // A second file whose name starts with new.zip, expected to be removed along with it.
    ASSERT_TRUE(pf::FileManager::writeFile(manager->dirOfDownload() + "/new.zip.99.dss", std::string_view("z")));
    // This name also starts with "new" but belongs to another id; it must survive the cleanup of
    // "new".
    ASSERT_TRUE(pf::FileManager::writeFile(manager->dirOfDownload() + "/newer.zip", std::string_view("other")));

    auto sPending = makeTool("pend", "2.0", pending->actUrl());
    auto sPartial = makeTool("part", "2.0", pendingPartial->actUrl());
    auto sNewer = makeTool("new", "2.0", newer->actUrl());
    auto sInterrupted = makeTool("int", "1.0", interrupted->actUrl());
    std::vector<pf::Ref<JVTool>> offlines, needUpdates;
    manager->compareWithLocalToolList({sPending, sPartial, sNewer, sInterrupted}, offlines, needUpdates);

    // Without a package "pend" shows as installed with a new version; with part.zip present "part"
    // shows as downloading at 0.9 and without the new-version flag.
    EXPECT_EQ(sPending->localToolState(), 0);
    EXPECT_TRUE(sPending->hasNewVersion());
    EXPECT_EQ(sPartial->localToolState(), 3);
    EXPECT_FALSE(sPartial->hasNewVersion());
    EXPECT_FLOAT_EQ(sPartial->progress(), 0.9f);
    // "new" moved to 2.0 on the server while its download ran, so its partial files are deleted
    // and it is listed in needUpdates.
    EXPECT_EQ(sNewer->localToolState(), 0);
    EXPECT_TRUE(sNewer->hasNewVersion());
    EXPECT_EQ(idsOf(needUpdates), (std::vector<std::string>{"new"}));
    EXPECT_FALSE(fs::exists(manager->dirOfDownload() + "/new.zip"));
    EXPECT_FALSE(fs::exists(manager->dirOfDownload() + "/new.zip.99.dss"));
    EXPECT_TRUE(fs::exists(manager->dirOfDownload() + "/newer.zip"));  // another tool's file
    // The interrupted plain download resumes as downloading at 0.9, and that state is also written
    // back to its row.
    EXPECT_EQ(sInterrupted->localToolState(), 3);
    EXPECT_FLOAT_EQ(sInterrupted->progress(), 0.9f);
    EXPECT_EQ(JVDB_Tool::instance()->getLocalTool("int")->tool()->localToolState(), 3);
}

// Loading from the store turns stored states 2, 3, 4 and 31 back to 1 and 21 to 23 back to 20,
// keeps 0, 20 and 30, writes the result back to each row and resets progress to 0.
TEST_F(ToolManagerTest, HomeLoadTurnsInterruptedStatesBack) {
    struct Case {
        const char* id;
        int32_t stored, loaded;
    };
    const std::vector<Case> cases = {{"a", 2, 1},   {"b", 3, 1},   {"c", 4, 1}, {"d", 31, 1},  {"e", 21, 20},
                                     {"f", 22, 20}, {"g", 23, 20}, {"h", 0, 0}, {"i", 20, 20}, {"j", 30, 30}};
    int32_t order = 0;
    // Increasing order values make getLocalToolList return the rows in the same order as the
    // cases.
    for (const auto& c : cases) storeRow(makeTool(c.id, "1", "https://h.test/x.tkset"), "1", c.stored, "", order++);
    auto tools = manager->getLocalToolList();
    ASSERT_EQ(tools.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].id);
        EXPECT_EQ(tools[i]->toolId(), cases[i].id);
        EXPECT_EQ(tools[i]->localToolState(), cases[i].loaded);
        EXPECT_EQ(JVDB_Tool::instance()->getLocalTool(cases[i].id)->tool()->localToolState(), cases[i].loaded);
        EXPECT_FLOAT_EQ(tools[i]->progress(), 0.0f);
    }
}

// The requester is asked once for "u" and answers 1.10 with a URL on the in-process server; the
// row then records the new known version at the waiting state while its installed version stays
// 1.9.
TEST_F(ToolManagerTest, UpgradeFetchesTheDetailDownloadsAndMovesToTheNewFolder) {
    serve("/v2.tkset", pftest::toolPackageBytes("<html>v2</html>"));
    const std::string oldUrl = "https://h.test/v1.tkset";
    const std::string newUrl = server.url("/v2.tkset");
    auto tool = makeTool("u", "1.9", oldUrl);
    const std::string oldDir = *manager->dirNameOfUrl(oldUrl, "u");
    storeRow(tool, "1.9", 0, oldDir);
    makeFolder(M::rootDir() + "/" + oldDir, "v1");
    tool->setHasNewVersion(true);
    tool->observerDownloadState();

    std::vector<std::string> asked;
    manager->setToolDetailRequester([&](const std::string& id, pf::Action observer, pf::Value context) {
        asked.push_back(id);
        auto detail = makeTool(id, "1.10", newUrl);  // newer as dotted numbers, older as text
        detail->setLoginType(1);
        observer(pf::Value(ZVTaskResult::successResultWithData(pf::Value(detail))), context);
    });
    manager->upgradeTool(tool);
    EXPECT_EQ(asked, (std::vector<std::string>{"u"}));
    EXPECT_EQ(upgradeEvents, (std::vector<std::string>{"u"}));
    auto row = JVDB_Tool::instance()->getLocalTool("u");
    EXPECT_EQ(row->tool()->localToolState(), JVTool::kToolUpgradeWaiting);
    EXPECT_EQ(row->tool()->version(), "1.10");
    EXPECT_EQ(row->version(), "1.9");  // installed until the package is in

    // Once the download is done the tool takes the detail's version, URL and login type, drops its
    // new-version flag and becomes ready.
    ASSERT_TRUE(runUntilPhase(M::kKeyOfDownloadDone, "u"));
    EXPECT_EQ(phasesOf("u").front(), M::kKeyOfUpgradeStart);
    EXPECT_TRUE(events.front().hasTool);
    EXPECT_EQ(tool->version(), "1.10");
    EXPECT_EQ(tool->actUrl(), newUrl);
    EXPECT_EQ(tool->loginType(), 1);
    EXPECT_FALSE(tool->hasNewVersion());
    EXPECT_EQ(tool->localToolState(), JVTool::kToolReady);

    // The row now points at the folder named from the new URL, holds the served page, and the
    // folder of the old URL is gone.
    row = JVDB_Tool::instance()->getLocalTool("u");
    const std::string newDir = *manager->dirNameOfUrl(newUrl, "u");
    EXPECT_EQ(row->version(), "1.10");
    EXPECT_EQ(row->path(), newDir);
    EXPECT_EQ(row->tool()->localToolState(), JVTool::kToolReady);
    EXPECT_EQ(read(M::rootDir() + "/" + newDir + "/index.html"), "<html>v2</html>");
    EXPECT_FALSE(fs::exists(M::rootDir() + "/" + oldDir));
}

// A requester that fails ends the upgrade with the upgrade-failed state both in memory and in the
// store.
TEST_F(ToolManagerTest, AFailedDetailOrAMissingRowFailsTheUpgrade) {
    auto tool = makeTool("u", "1.0", "https://h.test/u.tkset");
    storeRow(tool, "1.0", 20);
    tool->setLocalToolStateNoUpdateDB(20);
    tool->observerDownloadState();
    manager->setToolDetailRequester([&](const std::string&, pf::Action observer, pf::Value context) {
        observer(pf::Value(ZVTaskResult::failResultWithError(pf::Error("test", 1))), context);
    });
    manager->upgradeTool(tool);
    ASSERT_TRUE(runUntilPhase(M::kKeyOfUpgradeFail, "u"));
    EXPECT_EQ(tool->localToolState(), JVTool::kToolUpgradeFailed);
    EXPECT_EQ(JVDB_Tool::instance()->getLocalTool("u")->tool()->localToolState(), JVTool::kToolUpgradeFailed);

    // A detail for a different id also fails the upgrade of "u", the second failure for it, and
    // creates no row for that other id.
    manager->setToolDetailRequester([&](const std::string& id, pf::Action observer, pf::Value context) {
        observer(
            pf::Value(ZVTaskResult::successResultWithData(pf::Value(makeTool("other", "2", "https://h.test/o.tkset")))),
            context);
    });
    manager->upgradeTool(tool);
    ASSERT_TRUE(runUntilPhase(M::kKeyOfUpgradeFail, "u", 2));
    EXPECT_EQ(JVDB_Tool::instance()->getLocalTool("other"), nullptr);

    // An empty id sends no request and records no event, so the count stays at the two earlier
    // upgrades.
    manager->upgradeTool(makeTool("", "1", ""));  // no id: nothing asked
    EXPECT_EQ(upgradeEvents.size(), 2u);
}

namespace {

// Builds a queue item as the downloader hands it over when done: the id, the URL doubling as queue
// id, and the package path of that id.
pf::Ref<JVToolQueueItem> finishedItem(JVToolManager& manager, const std::string& id, const std::string& url) {
    auto item = pf::make<JVToolQueueItem>();
    item->setUniqueId(id);
    item->setUrlString(url);
    item->setQueueId(url);
    item->setDownloadFilePath(*manager.packageFileOfTool(id));
    return item;
}

}  // namespace

// The row either disappears while the unpack runs, deleted by the hook right after UnpackUnpacked,
// or never existed; either way the unpack reports a failure, keeps the package and leaves no
// folder.
TEST_F(ToolManagerTest, AnUnpackWithoutItsRowFailsAndKeepsThePackage) {
    const struct {
        const char* label;
        bool rowAtStart;  // otherwise it is gone before the unpack begins
    } cases[] = {{"row removed mid-way", true}, {"no row", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string id = c.rowAtStart ? "mid" : "none";
        const std::string url = "https://h.test/" + id + ".tkset";
        const std::string package = *manager->packageFileOfTool(id);
        ASSERT_TRUE(pf::FileManager::createDirectory(manager->dirOfDownload()));
        auto tool = makeTool(id, "1.0", url);
        if (c.rowAtStart) storeRow(tool, "1.0", JVTool::kToolDownloadWaiting);
        tool->setLocalToolStateNoUpdateDB(JVTool::kToolUnzipping);
        tool->observerDownloadState();
        ASSERT_TRUE(pftest::writeToolPackage(package, "<html>kept</html>"));
        manager->setInstallStepHook([&](M::InstallStep step, const std::string& tid) {
            if (step == M::InstallStep::UnpackUnpacked && tid == id)
                JVDB_Tool::instance()->deleteToolsWithIdArray({id});
        });

        // The last event carries the unzip flag, and there is no download-done event for this id.
        manager->unzipItem(finishedItem(*manager, id, url));
        ASSERT_TRUE(runUntilPhase(M::kKeyOfDownloadFail, id));
        EXPECT_EQ(count(M::kKeyOfDownloadDone, id), 0u);
        EXPECT_TRUE(events.back().unzip);
        EXPECT_EQ(tool->localToolState(), JVTool::kToolDownloadFailed);
        EXPECT_TRUE(fs::exists(package));
        EXPECT_FALSE(manager->isDirExistForUrlFile(url, id));

        // With its row back, a later attempt installs from the kept package.
        manager->setInstallStepHook(nullptr);
        // Restoring the row lets a second unpack install from the kept package, delete it and
        // record the folder name in the row.
        storeRow(makeTool(id, "1.0", url), "1.0", JVTool::kToolDownloadFailed);
        manager->unzipItem(finishedItem(*manager, id, url));
        ASSERT_TRUE(runUntilPhase(M::kKeyOfDownloadDone, id));
        EXPECT_FALSE(fs::exists(package));
        EXPECT_EQ(read(*manager->fullPathOfUrl(url, id) + "/index.html"), "<html>kept</html>");
        EXPECT_EQ(JVDB_Tool::instance()->getLocalTool(id)->path(), *manager->dirNameOfUrl(url, id));
    }
}

// A merge and an unpack of one waiting tool must leave the same row, page and files whichever
// enters its locked part first.
TEST_F(ToolManagerTest, AMergeAndAnUnpackOfOneToolEndTheSameInEitherOrder) {
    const std::string id = "m", url = "https://h.test/m.tkset";
    const std::string package = *manager->packageFileOfTool(id), folder = *manager->fullPathOfUrl(url, id);
    ASSERT_TRUE(pf::FileManager::createDirectory(manager->dirOfDownload()));
    // A tool listed once and not yet installed, whose package has just arrived.
    auto prepare = [&] {
        JVDB_Tool::instance()->deleteAllToolRecord();
        fs::remove_all(folder);
        storeRow(makeTool(id, "1.0", url), "1.0", JVTool::kToolDownloadWaiting);
        ASSERT_TRUE(pftest::writeToolPackage(package, "<html>M</html>"));
    };
    auto merge = [&] {
        std::vector<pf::Ref<JVTool>> offlines, needUpdates;
        manager->compareWithLocalToolList({makeTool(id, "1.0", url)}, offlines, needUpdates);
    };
    auto unpack = [&] { manager->unzipItem(finishedItem(*manager, id, url)); };
    auto contents = [&] {
        std::string out;
        for (const auto& r : JVDB_Tool::instance()->getOrderToolArray()) {
            out += pf::format("%s v%s path=%s order=%d state=%d known=%s; ", r->toolId().c_str(), r->version().c_str(),
                              r->path().c_str(), r->order(), r->tool()->localToolState(), r->tool()->version().c_str());
        }
        return out + "page=" + read(folder + "/index.html") + (fs::exists(package) ? " package" : "");
    };
    // The expected end: one row at order 0 and state 0 with the folder name recorded, the page
    // unpacked, and no " package" suffix because the package was removed.
    const std::string installed =
        "m v1.0 path=" + *manager->dirNameOfUrl(url, id) + " order=0 state=0 known=1.0; page=<html>M</html>";

    // The one that starts first is held inside its locked part until the other has started.
    const int runs = 10;
    for (int run = 0; run < runs; ++run) {
        for (bool unpackFirst : {true, false}) {
            SCOPED_TRACE(pf::format("run %d, %s first", run, unpackFirst ? "unpack" : "merge"));
            prepare();
            if (HasFatalFailure()) return;
            // New promises each pass, since a promise's value can be set only once.
            std::promise<void> firstInside, secondStarted;
            auto secondHasStarted = secondStarted.get_future().share();
            // The first operation blocks at its step inside the lock until the second reaches its
            // step just before taking the lock, so the second always starts while the first holds
            // it.
            manager->setInstallStepHook([&](M::InstallStep step, const std::string&) {
                using S = M::InstallStep;
                if (step == (unpackFirst ? S::UnpackUnpacked : S::MergeReadStore)) {
                    firstInside.set_value();
                    // Bounded only so that a broken build fails instead of hanging.
                    secondHasStarted.wait_for(std::chrono::seconds(20));
                } else if (step == (unpackFirst ? S::MergeWillLock : S::UnpackWillLock)) {
                    secondStarted.set_value();
                }
            });
            // std::function gives both lambdas one type so the conditional can pick either.
            std::thread first(unpackFirst ? std::function<void()>(unpack) : std::function<void()>(merge));
            const bool firstGotIn =
                firstInside.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready;
            // The second operation runs on the test thread; reaching its WillLock step releases
            // the first one.
            unpackFirst ? merge() : unpack();
            first.join();
            // Checked only after join, because a fatal assertion leaving a joinable std::thread
            // would terminate the program.
            ASSERT_TRUE(firstGotIn);
            manager->setInstallStepHook(nullptr);
            EXPECT_EQ(contents(), installed);
        }
    }
    // Every one of the 20 unpacks must end in a download-done event, and none in a failure.
    EXPECT_TRUE(runUntilPhase(M::kKeyOfDownloadDone, id, 2 * runs));
    EXPECT_EQ(count(M::kKeyOfDownloadFail, id), 0u);
}
