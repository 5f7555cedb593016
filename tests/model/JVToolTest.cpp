/*
 * Drives JVTool through parsing, archiving and download-progress notifications. Tests post item
 * reports on the default notification center with the tool id as object, and the observed tool
 * updates its local state and progress. It stores state through the installed JVToolServices and
 * answers each handled report with a cell-state notification. FakeToolServices records stored
 * states and finished upgrades, and the fixture records the cell notifications, so each case can
 * check all three effects of one report.
 */
#include "ModelTestSupport.h"
#include "model/ImageItem.h"
#include "model/JVLocalToolRecord.h"
#include "model/JVTool.h"
#include "model/JVToolServices.h"
#include "pf/runtime/NotificationCenter.h"
#include "support/base/Installed.h"

namespace {

// Records each state the tool asks to store and each tool whose upgrade finished, instead of
// acting on them.
class FakeToolServices : public JVToolServices {
public:
    void updateLocalToolState(const std::string& toolId, int32_t state) override { stored.emplace_back(toolId, state); }
    void upgradeDidFinish(const pf::Ref<JVTool>& tool) override { finished.push_back(tool); }
    std::vector<std::pair<std::string, int32_t>> stored;
    std::vector<pf::Ref<JVTool>> finished;
};

class JVToolTest : public ::testing::Test {
protected:
    // Services are installed before the tool starts observing, so every report handled in a test
    // goes to the fake.
    void SetUp() override {
        services_.emplace(&JVToolServices::install, &JVToolServices::current, services);
        token = pf::NotificationCenter::defaultCenter().addObserverForName(
            JVTool::kDownloadCellStateNotification, {}, [this](const pf::Notification& n) {
                cellStates.push_back(n.userInfo()["isUnzipResult"]);
                cellObjects.push_back(n.object().asObject());
            });
        tool = JVTool::toolWithDictionary(json(R"({"toolId":"42","version":"1.0","minClientVer":"x"})"));
        // Starts following download reports for tool "42"; without this call no report would
        // change the tool.
        tool->observerDownloadState();
    }
    void TearDown() override {
        // The observer is removed before the services are uninstalled, so the capture of `this`
        // does not outlive the fixture.
        pf::NotificationCenter::defaultCenter().removeObserver(token.get());
        services_.reset();
    }
    // Posts a download report for a tool id, with "result" naming the phase; extra keys such as
    // "percent" or "unzip" go along with it.
    static void report(const pf::Value& toolId, const char* result, pf::Dictionary extra = {}) {
        extra.set("result", result);
        pf::NotificationCenter::defaultCenter().post(JVTool::kDownloadToolItemNotification, toolId, extra);
    }

    std::shared_ptr<FakeToolServices> services = std::make_shared<FakeToolServices>();
    // Held in an optional so SetUp can install the services and TearDown can undo it at a chosen
    // point.
    std::optional<pftest::Installed> services_;
    pf::Ref<pf::Object> token;
    std::vector<pf::Value> cellStates;
    std::vector<pf::Ref<pf::Object>> cellObjects;
    pf::Ref<JVTool> tool;
};

}  // namespace

TEST(JVToolReading, ServerFieldsAndEscapedAddress) {
    auto t =
        JVTool::toolWithDictionary(json(R"({"toolId":9007199254740993,"name":"N","slug":"S","version":"2","digest":"D",
        "linkUrl":"https://t.example/工具 页.zip?a=1","imageUrl":"i","tag":"3","toolType":2,"toolCode":7,"size":"1.2M",
        "installationCount":99,"description":"long","updateTime":1700000000123,"hasNavigate":true,"loginType":1,
        "lowestVersion":"1.5","offShelf":1,"isMyTool":true,"gameAssistantImageUrl":"k6","refId":"r",
        "imageList":[{"url":"s1"},"bad"]})"));
    // A numeric toolId comes back as its exact digit string.
    EXPECT_EQ(t->toolId(), "9007199254740993");  // a 64-bit id sent as a number, whole
    EXPECT_EQ(t->nameK6Tool(), "S");
    // Non-ASCII characters and the space are percent-encoded as UTF-8, while the scheme, the query
    // and "?", "=" are kept.
    EXPECT_EQ(t->actUrl(), "https://t.example/%E5%B7%A5%E5%85%B7%20%E9%A1%B5.zip?a=1");
    EXPECT_EQ(t->tag(), 3);
    EXPECT_EQ(t->nativeToolCode(), 7);
    EXPECT_EQ(t->description(), "long");
    EXPECT_EQ(t->updateTime(), 1700000000123);
    // "hasNavigate", "offShelf" and "isMyTool" give the nav-bar, offline and installed flags.
    EXPECT_TRUE(t->needShowNavBar() && t->offline() && t->toolInstalled());
    // "lowestVersion" is read as the minimum client version.
    EXPECT_EQ(t->minClientVer(), "1.5");
    // The "bad" entry is skipped.
    EXPECT_EQ(t->images()->size(), 1u);
    EXPECT_EQ(t->localToolState(), 0);
    EXPECT_FALSE(t->hasNewVersion());

    // An empty "imageList" gives no list, while one holding only non-dictionaries gives an empty
    // list.
    EXPECT_EQ(JVTool::toolWithDictionary(json(R"({"imageList":[]})"))->images(), nullptr);
    ASSERT_TRUE(JVTool::toolWithDictionary(json(R"({"imageList":[1]})"))->images());
    EXPECT_TRUE(JVTool::toolWithDictionary(json(R"({"imageList":[1]})"))->images()->empty());
    EXPECT_EQ(JVTool::toolWithDictionary(pf::Value()), nullptr);
}

TEST(JVToolReading, ArchiveKeepsServerFieldsAndStartsDeviceStateAtZero) {
    auto t = JVTool::toolWithDictionary(json(R"({"toolId":"t","name":"N","slug":"S","version":"2","digest":"D",
        "linkUrl":"https://a/b","imageUrl":"i","tag":3,"toolType":2,"toolCode":7,"size":"1M","installationCount":9,
        "description":"long","updateTime":8589934592123,"hasNavigate":true,"loginType":1,"lowestVersion":"1.5",
        "offShelf":true,"isMyTool":true,"gameAssistantImageUrl":"k6","refId":"r","imageList":[{"url":"s"}]})"));
    // Device-side values are set before archiving to show that none of them are stored.
    t->setHasNewVersion(true);
    t->setLocalToolStateNoUpDB(21);
    t->setProgress(0.5f);
    auto back = roundTrip(t);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toolId(), "t");
    EXPECT_EQ(back->name(), "N");
    EXPECT_EQ(back->nameK6Tool(), "S");
    EXPECT_EQ(back->briefDesc(), "D");
    EXPECT_EQ(back->actUrl(), "https://a/b");
    EXPECT_EQ(back->type(), 2);
    EXPECT_EQ(back->nativeToolCode(), 7);
    EXPECT_EQ(back->updateTime(), 8589934592123);
    EXPECT_TRUE(back->needShowNavBar());
    EXPECT_EQ(back->installCount(), 9);
    EXPECT_EQ(back->description(), "long");
    EXPECT_EQ(back->minClientVer(), "1.5");
    EXPECT_EQ(back->imageUrlK6Tool(), "k6");
    EXPECT_EQ(back->refId(), "r");
    // Offline, installed and new-version flags, images, state and progress all come back at their
    // defaults after the archive.
    EXPECT_FALSE(back->offline() || back->toolInstalled() || back->hasNewVersion());
    EXPECT_EQ(back->images(), nullptr);
    EXPECT_EQ(back->localToolState(), 0);
    EXPECT_EQ(back->progress(), 0);

    auto record = JVLocalToolRecord::initWithJVTool(back);
    EXPECT_EQ(record->toolId(), "t");
    EXPECT_EQ(record->version(), "2");
    // The record keeps the tool's id and version and holds the same tool object.
    EXPECT_EQ(record->tool(), back);
}

TEST_F(JVToolTest, PhasesMoveTheState) {
    // Marks cases where a report must not store any state.
    const int32_t kNotStored = -1;
    const struct {
        int32_t before;
        bool upgrade;
        const char* phase;
        double percent;
        bool unzip;
        int32_t after;
        float progress;
        int32_t stored;
    } cases[] = {
        {1, false, "keyOfDownload_Start", 0, false, 2, 0.3f, kNotStored},
        {20, true, "keyOfDownload_Start", 0, false, 21, 0.3f, kNotStored},
        {2, false, "keyOfDownload_Progress", 0.5, false, 2, 0.45f, kNotStored},
        {21, true, "keyOfDownload_Progress", 0.5, false, 21, 0.45f, kNotStored},
        {2, false, "keyOfDownload_unzip", 0, true, 30, 0.9f, kNotStored},
        {2, false, "keyOfDownload_Fail", 0, false, 4, 0.3f, 4},
        {21, true, "keyOfDownload_Fail", 0, false, 23, 0.3f, 23},
        {30, false, "keyOfDownload_Fail", 0, true, 4, 0.0f, 4},
        {2, false, "keyOfDownload_Pause", 0, false, 3, 0.3f, 3},
        {4, false, "keyOfDownload_Pause", 0, false, 3, 0.3f, 3},
        {21, true, "keyOfDownload_Pause", 0, false, 22, 0.3f, 22},
        {1, false, "keyOfDownload_Pause", 0, false, 3, 0.3f, 3},
        {0, false, "keyOfDownload_Pause", 0, false, 0, 0.3f, kNotStored},  // nothing runs
        {0, true, "keyOfDownload_Pause", 0, false, 22, 0.3f, 22},
        {30, false, "keyOfDownload_Pause", 0, false, 3, 0.3f, 3},  // a first download's unpacking
        {30, true, "keyOfDownload_Pause", 0, false, 22, 0.3f, 22},
        {20, true, "keyOfDownload_Pause", 0, false, 22, 0.3f, 22},
        {31, false, "keyOfDownload_Pause", 0, false, 3, 0.3f, 3},
        {21, true, "keyOfUpgrade_Fail", 0, false, 23, 0.3f, 23},
        {30, false, "keyOfSomethingNew", 0, false, 30, 0.3f, kNotStored},
    };
    for (const auto& c : cases) {
        services->stored.clear();
        cellStates.clear();
        tool->setLocalToolStateNoUpdateDB(c.before);
        tool->setHasNewVersion(c.upgrade);
        // Progress is reset to 0.3 each time, so an unchanged 0.3 shows that the phase did not
        // touch progress.
        tool->setProgress(0.3f);
        pf::Dictionary extra;
        extra.set("percent", c.percent);
        extra.set("unzip", c.unzip);
        report(pf::Value("42"), c.phase, extra);
        EXPECT_EQ(tool->localToolState(), c.after) << c.phase << " from " << c.before;
        // A progress report of 0.5 gives 0.45 and unzipping gives 0.9, and a failure while in
        // state 30 with the unzip flag drops progress to 0.
        EXPECT_FLOAT_EQ(tool->progress(), c.progress) << c.phase << " from " << c.before;
        if (c.stored == kNotStored) {
            EXPECT_TRUE(services->stored.empty()) << c.phase;
        } else {
            ASSERT_EQ(services->stored.size(), 1u) << c.phase;
            // Only failures and pauses are stored, and each of those cases stores exactly the new
            // state.
            EXPECT_EQ(services->stored[0], std::make_pair(std::string("42"), c.stored));
        }
        // Every report for this tool, also an unknown one, is answered to the views.
        ASSERT_EQ(cellStates.size(), 1u) << c.phase;
        // The cell notification carries the report's unzip flag and the tool itself as sender.
        EXPECT_EQ(cellStates[0], pf::Value(c.unzip)) << c.phase;
        EXPECT_EQ(cellObjects.back(), tool);
    }
}

TEST_F(JVToolTest, ReportsForOtherToolsAreIgnored) {
    tool->setLocalToolStateNoUpDB(2);
    report(pf::Value("43"), "keyOfDownload_Fail");
    report(pf::Value(), "keyOfDownload_Fail");
    // A different id or no id changes nothing, stores nothing and tells the views nothing.
    EXPECT_EQ(tool->localToolState(), 2);
    EXPECT_TRUE(cellStates.empty());
    EXPECT_TRUE(services->stored.empty());
    report(pf::Value(42), "keyOfDownload_Fail");  // the id as a number matches as text
    EXPECT_EQ(tool->localToolState(), 4);
}

TEST_F(JVToolTest, DoneUpgradeTellsTheManagerAndEndsObservation) {
    tool->setHasNewVersion(true);
    tool->setLocalToolStateNoUpDB(30);
    report(pf::Value("42"), "keyOfDownload_Done");
    // A finished upgrade resets the state to 0, fills progress and clears the new-version flag.
    EXPECT_EQ(tool->localToolState(), 0);
    EXPECT_FLOAT_EQ(tool->progress(), 1.0f);
    EXPECT_FALSE(tool->hasNewVersion());
    ASSERT_EQ(services->finished.size(), 1u);
    EXPECT_EQ(services->finished[0], tool);
    // The upgrade end is handed to the services once and state 0 is stored.
    EXPECT_EQ(services->stored, (std::vector<std::pair<std::string, int32_t>>{{"42", 0}}));

    report(pf::Value("42"), "keyOfDownload_Pause");  // no longer followed
    EXPECT_EQ(tool->localToolState(), 0);
    // After a finished upgrade the tool stops observing, so the pause is ignored and no cell
    // notification is sent.
    EXPECT_EQ(cellStates.size(), 1u);

    // A plain download's end does not talk to the manager.
    tool->observerDownloadState();
    report(pf::Value("42"), "keyOfDownload_Done");
    EXPECT_EQ(services->finished.size(), 1u);
}

TEST_F(JVToolTest, ObservingTwiceRegistersOnce) {
    // Together with SetUp the tool observes three times, yet one report brings a single cell
    // notification.
    tool->observerDownloadState();
    tool->observerDownloadState();
    report(pf::Value("42"), "keyOfDownload_Progress");
    EXPECT_EQ(cellStates.size(), 1u);
}

TEST_F(JVToolTest, UpgradeStartTakesTheNewToolsData) {
    auto newer = JVTool::toolWithDictionary(
        json(R"({"toolId":"42","version":"2.0","linkUrl":"https://new","loginType":2,"offShelf":true})"));
    tool->setActUrl("https://old");
    tool->setMinClientVer("1.1");
    tool->setLoginType(1);
    pf::Dictionary extra;
    extra.set("tool", pf::Value(newer));
    report(pf::Value("42"), "keyOfUpgrade_Start", extra);
    // Starting an upgrade moves to 21 and copies version, address, login type and offline flag
    // from the newer tool.
    EXPECT_EQ(tool->localToolState(), 21);
    EXPECT_EQ(tool->version(), "2.0");
    EXPECT_EQ(tool->actUrl(), "https://new");
    EXPECT_EQ(tool->minClientVer(), "1.1");  // the new tool has none: kept
    EXPECT_EQ(tool->loginType(), 2);
    EXPECT_TRUE(tool->offline());
    // The new state 21 is stored through the services.
    EXPECT_EQ(services->stored.back(), std::make_pair(std::string("42"), 21));
}

TEST_F(JVToolTest, WithoutServicesStatesStillMove) {
    // With services uninstalled for this test, state changes must not depend on them.
    const pftest::Installed none(&JVToolServices::install, &JVToolServices::current, nullptr);
    tool->setLocalToolState(3);
    EXPECT_EQ(tool->localToolState(), 3);
    tool->setHasNewVersion(true);
    report(pf::Value("42"), "keyOfDownload_Done");
    // A finished upgrade still resets the state to 0 with no services installed.
    EXPECT_EQ(tool->localToolState(), 0);
}
