// The statistics facade: argument normalisation, event names and category order, skip rules,
// log lines, and a whole session recorded through it, uploaded and decoded field by field.
#include "TrackerFixture.h"

#include <mutex>
#include <optional>

#include "Quantaflow/JovaStatManager.h"
#include "config/BuildInfo.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/Bundle.h"
#include "pf/runtime/ApplicationNotifications.h"
#include "pf/runtime/NotificationCenter.h"
#include "support/portal/RunningPortal.h"
#include "support/zvkits/ConsoleSink.h"

namespace {

// Captures every log line into lines under a mutex, since statLines reads them while the sink may
// still append.
class FacadeTest : public qftest::TrackerTest {
protected:
    pf::Ref<JovaStatManager> stat;
    std::mutex linesMutex;
    std::vector<std::string> lines;
    std::optional<pftest::ConsoleSink> console_;

    void SetUp() override {
        qftest::TrackerTest::SetUp();
        // The sink is created after the base SetUp and reset before the base TearDown, so capture
        // stops before the base fixture ends.
        console_.emplace(pftest::everyLogLine, [this](std::string_view text) {
            std::lock_guard lock(linesMutex);
            lines.emplace_back(text);
        });
    }

    void TearDown() override {
        console_.reset();
        qftest::TrackerTest::TearDown();
    }

    void makeFacade() {
        // Making the facade starts the tracker; waiting for idle lets the queued work finish
        // before the test reads records.
        stat = std::make_shared<JovaStatManager>(tracker);
        tracker->waitUntilIdle();
    }

    // The "[Stat]" lines written so far.
    std::vector<std::string> statLines() {
        std::lock_guard lock(linesMutex);
        std::vector<std::string> out;
        for (const auto& l : lines) {
            auto p = l.find("[Stat]");
            if (p == std::string::npos) continue;
            std::string s = l.substr(p);
            // Keeps the text from "[Stat]" up to the first CRLF, dropping any prefix and the line
            // ending.
            out.push_back(s.substr(0, s.find("\r\n")));
        }
        return out;
    }

    pf::Value lastRecord() {
        auto r = records();
        // The newest record's JSON, or an empty value when none exists.
        return r.empty() ? pf::Value() : r.back().json;
    }
};

}  // namespace

TEST_F(FacadeTest, StartsTheTrackerWithTheBuildsKeyVersionAndChannel) {
    // The facade configures the tracker from BuildInfo and the bundle, with auto upload on,
    // Wi-Fi-only sending off, and a session opened.
    makeFacade();
    EXPECT_EQ(tracker->appKey(), BuildInfo::getQuantaflowAppKey());
    EXPECT_EQ(tracker->appVersion(), pf::Bundle::main().bundleVersion());
    EXPECT_EQ(tracker->appChannel(), "cc_appstore");
    EXPECT_TRUE(tracker->isAutoUpload());
    EXPECT_FALSE(tracker->sendOnWifi());
    EXPECT_TRUE(tracker->isSessionOpen());
}

TEST_F(FacadeTest, OperationsRecordTheirNamesAndValuesInOrder) {
    makeFacade();
    using A = JovaStatManager::Arg;
    // A missing argument. Like an empty string, it comes out as "0" in most slots, as the first
    // case shows, but logSpecialView leaves thirdId as "" for it.
    const A none = std::nullopt;
    const struct {
        std::function<void(JovaStatManager&)> call;
        const char* json;
        int cost;
    } cases[] = {
        {[&](auto& s) { s.logSubjectView(none, A("")); }, R"({"eventId":"查看主题","primeId":"0","primeLabel":"0"})",
         0},
        {[](auto& s) { s.logSourceSubscribe("s1", "主题", "src", "源"); },
         R"({"eventId":"订阅资讯源","primeId":"s1","primeLabel":"主题","subId":"src","subLabel":"源"})", 0},
        {[](auto& s) { s.logSourceUnsubscribe("1", "2", "3", "4"); },
         R"({"eventId":"取消订阅资讯源","primeId":"1","primeLabel":"2","subId":"3","subLabel":"4"})", 0},
        {[](auto& s) { s.logVideoPlayCostTime("i", "n", "v", "u", 42); },
         R"({"eventId":"播放视频时长","primeId":"i","primeLabel":"n","subId":"v","subLabel":"u"})", 42},
        {[](auto& s) { s.logNewsView("s", "sn", "n", "nn", 9); },
         R"({"eventId":"查看新闻","primeId":"s","primeLabel":"sn","subId":"n","subLabel":"nn"})", 9},
        {[](auto& s) { s.logNewsPraise("s", "sn", "", "nn"); },
         R"({"eventId":"赞新闻","primeId":"s","primeLabel":"sn","subId":"0","subLabel":"nn"})", 0},
        {[](auto& s) { s.logNewsSNSShare("s", "sn", "n", "nn", 9, true); },
         R"({"eventId":"分享新闻","primeId":"s","primeLabel":"sn","subId":"n","subLabel":"nn","thirdId":"微信朋友圈","thirdLabel":"成功"})",
         0},
        {[](auto& s) { s.logNewsSNSShare("s", "sn", "n", "nn", 20, false); },
         R"({"eventId":"分享新闻","primeId":"s","primeLabel":"sn","subId":"n","subLabel":"nn","thirdId":"其它渠道","thirdLabel":"失败"})",
         0},
        {[](auto& s) { s.logPictureView("s", "sn", "p", "u", 2, "c9"); },
         R"({"eventId":"查看单张图片","primeId":"s","primeLabel":"sn","subId":"p","subLabel":"u","thirdId":"评论id","thirdLabel":"c9"})",
         0},
        {[&](auto& s) { s.logSpecialView("s", "sn", "p", "u", 7, none); },
         R"({"eventId":"查看专题","primeId":"s","primeLabel":"sn","subId":"p","subLabel":"u","thirdId":"","thirdLabel":"0"})",
         0},
        {[](auto& s) { s.logRecommendUserFollow("u1", 3); },
         R"({"eventId":"关注推荐用户","primeId":"u1","primeLabel":"3"})", 0},
        {[](auto& s) { s.logHomeBannerClick("i", 26, "标题", 3); },
         R"j({"eventId":"点击首页banner(3)","primeId":"i","primeLabel":"26","subId":"标题","subLabel":"3"})j", 0},
        {[](auto& s) { s.logHomeBannerClick("i", 26, "标题", 6); },
         R"({"eventId":"点击首页其它banner","primeId":"i","primeLabel":"26","subId":"标题","subLabel":"6"})", 0},
        {[](auto& s) {
             // The platforms are joined with commas into primeId.
             s.logShareRankWithPlatforms({"微博", "微信"});
         },
         R"({"eventId":"分享排行榜","primeId":"微博,微信"})", 0},
        {[](auto& s) { s.logShareBetWithMatchId("m1", {"QQ"}); },
         R"({"eventId":"分享投注","primeId":"m1","primeLabel":"QQ"})", 0},
        {[](auto& s) { s.logFriendInvite("f", "fn", 4, true); },
         R"({"eventId":"邀请好友","primeId":"f","primeLabel":"fn","subId":"微信好友","subLabel":"成功"})", 0},
        {[](auto& s) { s.logDIYCardShare(1, false); },
         R"({"eventId":"DIY卡牌分享","primeId":"新浪微博","primeLabel":"失败"})", 0},
        {[](auto& s) { s.logToolsPageScroll(2); }, R"({"eventId":"工具列表翻页","primeId":"2"})", 0},
        {[](auto& s) { s.logToolOpen("t", "工具"); }, R"({"eventId":"打开工具","primeId":"t","primeLabel":"工具"})", 0},
        {[](auto& s) { s.logEvent("自定义"); }, R"({"eventId":"自定义"})", 0},
    };
    // Every operation is recorded as da_multi_cat, with its own name inside attributes. Only
    // logVideoPlayCostTime and logNewsView carry their number into costTime; share type 9 and 20,
    // and banner positions 3 and 6, pick different names.
    for (const auto& c : cases) {
        c.call(*stat);
        pf::Value r = lastRecord();
        EXPECT_EQ(r["eventId"].stringValue(), "da_multi_cat");
        EXPECT_EQ(pf::Json::write(r["attributes"]), c.json);
        EXPECT_EQ(r["costTime"].intValue(), c.cost) << c.json;
    }
}

TEST_F(FacadeTest, SkipRulesRecordAndLogNothing) {
    makeFacade();
    size_t before = records().size();
    size_t linesBefore = statLines().size();
    using A = JovaStatManager::Arg;
    // A missing subId skips the record here, while an empty one was recorded as "0" in the
    // previous test.
    stat->logNewsPraise("s", "sn", std::nullopt, "nn");
    stat->logNewsView(std::nullopt, "sn", "n", "nn", 3);
    // Banner position 0, a whitespace-only keyword, an empty event name and empty platform lists
    // are the other skip rules.
    stat->logHomeBannerClick("i", 1, "t", 0);
    stat->logSearch(A("  \t "), "info");
    stat->logEvent(A(""));
    stat->logShareRankWithPlatforms({});
    stat->logShareBetWithMatchId("m", {});
    EXPECT_EQ(records().size(), before);
    EXPECT_EQ(statLines().size(), linesBefore);
}

TEST_F(FacadeTest, LogLinesAndUserOperations) {
    makeFacade();
    stat->logUserLogin(std::nullopt, "游客");
    stat->logSourceUnsubscribe("1", "2", "3", "4");
    stat->logSearch("  卡牌 ", std::nullopt);
    stat->logUserLogout("0", "游客");
    stat->logNewsSNSShare("s", "sn", "n", "nn", 3, true);
    stat->logSpecialView("s", "sn", "p", "u", 1, "i");
    stat->logHomeBannerClick("i", 26, "t", 2);
    // Waiting for idle makes sure every line is written before the comparison, which follows call
    // order.
    tracker->waitUntilIdle();
    EXPECT_EQ(statLines(),
              (std::vector<std::string>{
                  "[Stat] UserLogin: 0 - 游客",
                  "[Stat] SourceUnUnsubscribe: 1 - 2; 3 - 4",
                  "[Stat] logSearch: 卡牌 in 0;",
                  "[Stat] UserLogout: 0 - 游客",
                  "[Stat] NewsSNSShare: s - sn; n - nn; QQ空间",
                  "[Stat] SpecialView: s - sn; p - u; 1 - i;",
                  "[Stat] logHomeBannerClick: 点击首页banner(2) - infoId = i; infoType = 26; bannerTitle = t",
              }));
    // Login and logout each add two records, a user event and a da_multi_cat one, after a record
    // from the start at index 0. So the unsubscribe is at 3 and the search at 4.
    auto r = records();
    std::vector<std::string> ids;
    for (const auto& rec : r) ids.push_back(rec.json["eventId"].stringValue() + "/" + rec.json["userId"].stringValue());
    ASSERT_GE(ids.size(), 7u);
    EXPECT_EQ(ids[1], "da_u_login/0");  // a missing id is the user "0"
    EXPECT_EQ(ids[2], "da_multi_cat/0");
    EXPECT_EQ(r[4].json["eventId"].stringValue(), "da_search");
    // The keyword is trimmed, and a missing search type becomes "0".
    EXPECT_EQ(pf::Json::write(r[4].json["attributes"]), R"({"keyword":"卡牌","searchType":"0"})");
    EXPECT_EQ(ids[5], "da_u_logout/0");
    EXPECT_EQ(ids[6], "da_multi_cat/");
}

TEST_F(FacadeTest, LinesNamingAUserAreDebugOnly) {
    makeFacade();
    {
        // At this level only the subject view, which names no user, writes a line. The level holds
        // until after the wait for idle, so every line is filtered under it.
        const pftest::LogLevel info(6);
        stat->logUserLogin("u7", "小明");
        stat->logRecommendUserFollow("u8", 1);
        stat->logFriendInvite("u9", "小红", 4, true);
        stat->logUserLogout("u7", "小明");
        stat->logVideoPlay("u6", "小刚", "v1", "https://v.example/1.mp4");
        stat->logSourceView("u5", "卡牌资讯", "", "");
        stat->logSubjectView("s1", "炉石");
        tracker->waitUntilIdle();
    }
    EXPECT_EQ(statLines(), (std::vector<std::string>{"[Stat] SubjectView: s1 - 炉石"}));
    // The events themselves are recorded all the same.
    EXPECT_GE(records().size(), 5u);
}

// The writer's own escapes (an apostrophe, a vertical tab) are no JSON; the receiver reads them
// as the record formats give them, so such an upload is taken like any other.
TEST_F(FacadeTest, AnEventNameWithTheWritersOwnEscapesIsTakenByTheReceiver) {
    pftest::RunningPortal portal;
    // The portal's receiver decodes the upload and reports any parse error, which must be empty.
    receiver.pointServiceAt("QuantaflowReceiverURL", portal->receiverUrl());
    makeFacade();
    stat->logNewsPraise("src1", "It's\v官方", "n1", "新闻");
    tracker->waitUntilIdle();
    // The upload is queued after the record settles and then waited for, so the portal holds the
    // request when statUploads is read.
    tracker->upload();
    tracker->waitUntilIdle();
    auto uploads = portal->statUploads();
    ASSERT_FALSE(uploads.empty());
    EXPECT_EQ(uploads.back().error, "");
    EXPECT_TRUE(uploads.back().accepted());
    bool found = false;
    for (const auto& record : uploads.back().records)
        if (record["attributes"]["primeLabel"].stringValue() == "It's\v官方") found = true;
    EXPECT_TRUE(found);
}

TEST_F(FacadeTest, ShareChannelNames) {
    const char* names[] = {"星港微博", "新浪微博", "腾讯微博", "QQ空间",     "微信好友", "人人",
                           "邮件",     "短信",     "QQ好友",   "微信朋友圈", "知遇好友", "知遇朋友圈"};
    // Types 0 to 11 map to fixed names; 12 and -1 fall outside the table and get the catch-all
    // name.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(JovaStatManager::shareMapTypeToName(i), names[i]);
    EXPECT_EQ(JovaStatManager::shareMapTypeToName(12), "其它渠道");
    EXPECT_EQ(JovaStatManager::shareMapTypeToName(-1), "其它渠道");
}

// A session recorded through the facade, uploaded to the local portal's receiver and decoded
// there; a receiver that does not confirm leaves the batches for the next upload.
TEST_F(FacadeTest, EndToEndUploadDecodedFieldByField) {
    pftest::RunningPortal portal;  // takes uploads for the application's own app key
    receiver.pointServiceAt("QuantaflowReceiverURL", portal->receiverUrl());
    // The start's upload gets 500, and the next one an answer the tracker does not take as
    // confirmation, so both leave their batches queued. Later uploads get the portal's own answer,
    // which the test expects to be accepted.
    answerNextUpload(portal.get(), 500, "busy");
    answerNextUpload(portal.get(), 200, R"({"code":"200"})");

    makeFacade();  // start: open the session, upload it (refused)
    EXPECT_EQ(portal->statUploads().size(), 1u);
    // The session UUID must match in the open, event and close records.
    std::string uuid = *tracker->sessionUUID();

    // The clock moves from 1400000000 to 1400000030.6, which the records write as 1400000031.
    clock.advance(30.6);
    stat->logUserLogin("u7", "小明");
    stat->logNewsPraise("src1", "官方", "n1", "新闻 \"一\"\n");
    stat->logVideoPlayCostTime("i2", "视频", "v2", "https://v.example/2.mp4", 95);
    tracker->waitUntilIdle();
    tracker->upload();  // answered {"code":"200"}: not confirmed
    tracker->waitUntilIdle();

    clock.advance(10);
    stat->logUserLogout("u7", "小明");
    tracker->waitUntilIdle();
    // Going to the background closes the session and uploads. This third request is confirmed and
    // carries all three queued batches.
    pf::NotificationCenter::defaultCenter().post(pf::ApplicationDidEnterBackgroundNotification);
    tracker->waitUntilIdle();

    auto requests = portal->statUploads();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.header("Hashed-APPKEY"), pf::Crypto::sha1Hex(BuildInfo::getQuantaflowAppKey()));
        EXPECT_EQ(request.header("SDK-Ver"), "1.4");
        EXPECT_EQ(request.error, "");
    }
    EXPECT_FALSE(requests[1].accepted());
    EXPECT_TRUE(requests[2].accepted());
    const auto& v = requests[2].records;
    // Ten records: the two unconfirmed batches and the logout batch, each header first.
    ASSERT_EQ(v.size(), 10u);

    // Batch 1: the session open.
    EXPECT_EQ(v[0]["dataType"].stringValue(), "h");
    EXPECT_EQ(v[0]["uploadNum"].intValue(), 1);
    EXPECT_EQ(v[0]["uploadTime"].intValue(), 1400000000);
    EXPECT_EQ(v[0]["appKey"].stringValue(), BuildInfo::getQuantaflowAppKey());
    EXPECT_EQ(v[0]["appChannel"].stringValue(), "cc_appstore");
    EXPECT_EQ(v[1]["dataType"].stringValue(), "s");
    EXPECT_EQ(v[1]["sessionUuid"].stringValue(), uuid);
    EXPECT_EQ(v[1]["sessionNum"].intValue(), 1);

    // Batch 2: login and two actions.
    EXPECT_EQ(v[2]["uploadNum"].intValue(), 2);
    EXPECT_EQ(v[2]["uploadTime"].intValue(), 1400000031);
    EXPECT_EQ(v[3]["eventId"].stringValue(), "da_u_login");
    EXPECT_EQ(v[3]["userId"].stringValue(), "u7");
    EXPECT_EQ(v[3]["occurTime"].intValue(), 1400000031);
    EXPECT_EQ(v[4]["attributes"]["eventId"].stringValue(), "用户登录");
    EXPECT_EQ(v[4]["attributes"]["primeLabel"].stringValue(), "小明");
    EXPECT_EQ(v[5]["attributes"]["eventId"].stringValue(), "赞新闻");
    EXPECT_EQ(v[5]["attributes"]["subLabel"].stringValue(), "新闻 \"一\"\n");
    EXPECT_EQ(v[5]["sessionUuid"].stringValue(), uuid);
    EXPECT_EQ(v[6]["attributes"]["eventId"].stringValue(), "播放视频时长");
    EXPECT_EQ(v[6]["costTime"].intValue(), 95);
    EXPECT_EQ(v[6]["attributes"]["subLabel"].stringValue(), "https://v.example/2.mp4");

    // Batch 3: the logout. The close of the session at going to the background is parked
    // until the next session opens, so it is not in this upload.
    EXPECT_EQ(v[7]["uploadNum"].intValue(), 3);
    EXPECT_EQ(v[8]["eventId"].stringValue(), "da_u_logout");
    EXPECT_EQ(v[8]["userId"].stringValue(), "u7");
    EXPECT_EQ(v[9]["attributes"]["eventId"].stringValue(), "用户注销");
    // The logout's attribute record has an empty userId, while its user event has u7.
    EXPECT_EQ(v[9]["userId"].stringValue(), "");
    // A confirmed upload removes every batch.
    EXPECT_EQ(tracker->database()->metricsCount(), 0);

    // Back after 20 s: the parked close record and the new session's open go out together.
    clock.advance(20);
    // The clock is now 1400000060.6. The close time 1400000041 is the rounded 1400000040.6, giving
    // length 41, and the interval 61 is the rounded 60.6 s since the first session began.
    pf::NotificationCenter::defaultCenter().post(pf::ApplicationWillEnterForegroundNotification);
    tracker->waitUntilIdle();
    requests = portal->statUploads();
    ASSERT_EQ(requests.size(), 4u);
    auto next = &requests[3].records;
    ASSERT_EQ(next->size(), 3u);
    const pf::Value& c = (*next)[1];
    EXPECT_EQ((*next)[0]["uploadNum"].intValue(), 4);
    EXPECT_EQ(c["dataType"].stringValue(), "c");
    EXPECT_EQ(c["sessionUuid"].stringValue(), uuid);
    EXPECT_EQ(c["sessionStartTime"].intValue(), 1400000000);
    EXPECT_EQ(c["sessionCloseTime"].intValue(), 1400000041);
    EXPECT_EQ(c["sessionTotalLength"].intValue(), 41);
    EXPECT_EQ(c["userId"].stringValue(), "");
    EXPECT_EQ((*next)[2]["dataType"].stringValue(), "s");
    EXPECT_EQ((*next)[2]["sessionNum"].intValue(), 2);
    EXPECT_EQ((*next)[2]["sessionInterval"].intValue(), 61);

    EXPECT_EQ(tracker->database()->metricsCount(), 0);
    // Nothing stays queued once the fourth upload is confirmed.
    EXPECT_EQ(tracker->database()->eventCount(), 0);
}
