// The timeline cell actions through the real request hub and the in-process portal: praise and
// unpraise, vote and PK join (also a PK quoted in a discussion), the live reminder with its
// one-time explanation, the live refresh, the gallery, the play rules; and the rows a result
// changes when the list was refreshed or grew while the request ran.
#include <gtest/gtest.h>

#include "api/ApiServices.h"
#include "support/timeline/InfoLists.h"
#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "api/RunInfo.h"
#include "media/SoundPlayerManager.h"
#include "model/DiscussInfoSummary.h"
#include "model/JVUser.h"
#include "model/ModelNotifications.h"
#include "model/PKInfoSummary.h"
#include "model/VoteInfoSummary.h"
#include "model/VoteItem.h"
#include "pf/runtime/Reachability.h"
#include "support/runtime/ManualClockFixture.h"
#include "support/ui/UiDriverAlerts.h"
#include "ui/ScreenServices.h"

using namespace tltest;

namespace {

class CellActionsTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }
    pf::Ref<InfoListScreen> open(std::vector<std::string> ids) {
        return show(pf::make<InfoListScreen>(std::move(ids)));
    }

    // The info as the portal has it now, for the signed-in user.
    pf::Ref<InfoSummary> fromPortal(const std::string& id) {
        pf::Ref<InfoSummary> found;
        auto listener = pf::make<Listener>();
        auto task = dataEngine().requestInfoListWithIds({id}, pf::Action(listener, &Listener::onResult), {});
        runUntilIdle();
        if (listener->result && listener->result->isSuccess() && !listener->result->data().asArray()->empty())
            found = pf::cast<InfoSummary>((*listener->result->data().asArray())[0].asObject());
        return found;
    }
    struct Listener : pf::Object {
        pf::Ref<ZVTaskResult> result;
        void onResult(pf::Ref<ZVTaskResult> r, pf::Value) { result = r; }
    };
    void fail(const std::string& path, int code = 999) {
        portal::Fault fault;
        fault.path = path;
        fault.resCode = code;
        fault.resReason = "出错了";
        portal().get().addFault(fault);
    }
    size_t requestsTo(const std::string& path) {
        size_t n = 0;
        for (const auto& r : portal().get().requestLog()) n += r.apiPath == path;
        return n;
    }

    InstalledRouter routing;
    NotificationLog log{kNotificationMyPraiseChange, kNotificationVoteChange, kNotificationLiveSettingChange,
                        "Notification_MyCommentChange"};
};

TEST_F(CellActionsTest, PraiseOutcomes) {
    enum Outcome { Success, ServerFailure, HudClosed };
    const struct {
        const char* infoId;
        bool praise;
        Outcome outcome;
        int count;  // the row's count afterwards
        bool praised;
    } cases[] = {
        // Counts are the praises listed: the seed's one praise by this user, then none.
        {"2002", true, Success, 1, true},
        {"2101", false, Success, 0, false},
        {"2201", true, ServerFailure, 0, false},
        {"2001", false, HudClosed, 1, true},
    };
    auto screen = open({"2002", "2101", "2201", "2001"});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.infoId) + (c.praise ? " praise " : " unpraise ") + std::to_string(c.outcome));
        log.posts.clear();
        if (c.outcome == ServerFailure) fail("/info/praiseInfo.json");
        auto cell = cellFor(*screen->list, c.infoId);
        ASSERT_TRUE(cell);
        screen->list->praiseInfo(cell, c.praise);
        EXPECT_EQ(hudText(), c.praise ? "称赞中..." : "取消称赞中...");
        if (c.outcome == HudClosed)
            ZVSimpleHUDHandler::sharedInstance()->hudButtonWasPressed(*ZVSimpleHUD::currentHUD());
        runUntilIdle();
        auto row = rowWithId(*screen->list, c.infoId);
        EXPECT_EQ(row->praiseCount(), c.count);
        EXPECT_EQ(row->praised(), c.praised);
        EXPECT_EQ(log.count(kNotificationMyPraiseChange), c.outcome == Success ? 1u : 0u);
        EXPECT_FALSE(screen->list->actions()->praiseInfoTask());
        if (c.outcome == ServerFailure) {
            EXPECT_NE(hudText(), "");
        }
        if (c.outcome != Success) continue;
        // The portal holds what the list shows.
        auto stored = fromPortal(c.infoId);
        EXPECT_EQ(stored->praised(), c.praised);
        EXPECT_EQ(stored->praiseCount(), c.count);
        fastForwardBy(2);
    }
}

TEST_F(CellActionsTest, UnpraiseNeverGoesBelowZeroAndTheNotificationNamesTheInfo) {
    auto screen = open({"2101"});
    auto row = rowWithId(*screen->list, "2101");
    row->setPraiseCount(0);
    screen->list->praiseInfo(cellFor(*screen->list, "2101"), false);
    runUntilIdle();
    EXPECT_EQ(row->praiseCount(), 0);
    ASSERT_EQ(log.count(kNotificationMyPraiseChange), 1u);
    const pf::Value info(log.posts[0].userInfo);
    EXPECT_EQ(info[kKeyOfStatus].intValue(), 0);
    EXPECT_EQ(info[kKeyOfOriginalInfoId].stringValue(), "2101");
    EXPECT_EQ(log.posts[0].object.asObject(), pf::Ref<pf::Object>(screen->list));
    // A praise names the praised info and carries the portal's Praise.
    screen->list->praiseInfo(cellFor(*screen->list, "2101"), true);
    runUntilIdle();
    ASSERT_EQ(log.count(kNotificationMyPraiseChange), 2u);
    const pf::Value praised(log.posts[1].userInfo);
    EXPECT_EQ(praised[kKeyOfOriginalInfoId].stringValue(), "2101");
    EXPECT_TRUE(praised[kKeyOfPraise].asObject());
}

TEST_F(CellActionsTest, AGuestIsAskedToLogInAndNothingIsSent) {
    ASSERT_TRUE(pftest::signInAsGuest());
    auto screen = open({"2002", "2801", "2502"});
    portal().get().clearRequestLog();
    screen->list->praiseInfo(cellFor(*screen->list, "2002"), true);
    screen->list->votedInfoItem(cellFor(*screen->list, "2801"), 0);
    screen->list->subscribeLive(rowWithId(*screen->list, "2502"), true);
    runUntilIdle();
    EXPECT_EQ(routing.router->classes(),
              (std::vector<std::string>{"JVLoginViewController", "JVLoginViewController", "JVLoginViewController"}));
    EXPECT_TRUE(portal().get().requestLog().empty());
    EXPECT_EQ(hudText(), "");
}

TEST_F(CellActionsTest, AVoteMergesTheResultAndPostsTheCommentItMade) {
    auto screen = open({"2801"});
    screen->list->votedInfoItem(cellFor(*screen->list, "2801"), 1);
    EXPECT_EQ(hudText(), "投票中...");
    runUntilIdle();
    auto vote = pf::cast<VoteInfoSummary>(rowWithId(*screen->list, "2801"));
    EXPECT_EQ(vote->count(), 21);
    EXPECT_EQ((*vote->voteItems())[1]->count(), 8);
    EXPECT_TRUE((*vote->voteItems())[1]->selected());
    ASSERT_EQ(log.count("Notification_MyCommentChange"), 1u);
    EXPECT_EQ(log.posts[0].name, "Notification_MyCommentChange");  // the comment first, then the vote
    EXPECT_EQ(pf::Value(log.posts[0].userInfo)[kKeyOfOriginalInfoId].stringValue(), "2801");
    EXPECT_EQ(log.count(kNotificationVoteChange), 1u);
    EXPECT_TRUE((*pf::cast<VoteInfoSummary>(fromPortal("2801"))->voteItems())[1]->selected());
    // A second vote is refused by the server; the row stays.
    screen->list->votedInfoItem(cellFor(*screen->list, "2801"), 0);
    runUntilIdle();
    EXPECT_NE(hudText(), "投票中...");
    EXPECT_EQ(vote->count(), 21);
    fastForwardBy(2);  // the error box hides itself
}

TEST_F(CellActionsTest, APKQuotedInADiscussionVotesOnThePKAndEveryCopyFollows) {
    // 1109 quotes the PK 2901; the second list shows the PK itself.
    auto screen = open({"1109"});
    auto other = JVTable_Base::create<JVTable_InfoList>(pf::Rect(0, 0, 320, 400));
    other->setDataSource({pf::Value(pf::Ref<pf::Object>(fromPortal("2901")))});
    portal().get().clearRequestLog();
    screen->list->votedInfoItem(cellFor(*screen->list, "1109"), 1);
    runUntilIdle();
    auto requests = portal().get().requestLog();
    ASSERT_EQ(requests.size(), 1u);
    const pf::Value params(requests[0].params);
    EXPECT_EQ(params["infoId"].stringValue(), "2901");
    EXPECT_EQ(params["resId"].stringValue(), "pk1");
    EXPECT_EQ(params["itemId"].stringValue(), "pk1b");
    auto quoted = pf::cast<PKInfoSummary>(pf::cast<DiscussInfoSummary>(rowWithId(*screen->list, "1109"))->originInfo());
    EXPECT_EQ((*quoted->pkItems())[1]->count(), 6);
    EXPECT_TRUE((*quoted->pkItems())[1]->selected());
    auto elsewhere = pf::cast<PKInfoSummary>(rowWithId(*other, "2901"));
    EXPECT_EQ((*elsewhere->pkItems())[1]->count(), 6);
    EXPECT_EQ(pf::Value(log.posts.back().userInfo)[kKeyOfOriginalInfoId].stringValue(), "1109");
}

TEST_F(CellActionsTest, AJoinWithNothingToVoteOnEndsAtOnce) {
    auto screen = open({"1004", "2801"});
    portal().get().clearRequestLog();
    screen->list->votedInfoItem(cellFor(*screen->list, "1004"), 0);  // a discussion without a vote
    EXPECT_EQ(hudText(), "投票失败，请稍后再试");
    screen->list->votedInfoItem(cellFor(*screen->list, "2801"), 7);  // beyond the options
    EXPECT_EQ(hudText(), "投票失败，请稍后再试");
    runUntilIdle();
    EXPECT_TRUE(portal().get().requestLog().empty());
    EXPECT_FALSE(screen->list->actions()->joinInfoTask());
    fastForwardBy(2);  // the error box hides itself
}

TEST_F(CellActionsTest, TheLiveReminderExplainsItselfOncePerUserAcrossARestart) {
    auto screen = open({"2502", "2503"});
    auto& settings = ZVUserDefaults::sharedInstance();
    settings.removeValueForKey(kKeyOfHadRemindedLive);
    screen->list->subscribeLive(rowWithId(*screen->list, "2502"), true);
    EXPECT_EQ(hudText(), "设置提醒中...");
    runUntilIdle();
    ASSERT_TRUE(pftest::visibleAlert());
    EXPECT_EQ(pftest::visibleAlert()->title(), "提醒设置成功，你将在直播开始前5分钟收到提醒");
    ASSERT_TRUE(pftest::pressAlertButton(ui(), "确定"));
    EXPECT_TRUE(rowWithId(*screen->list, "2502")->isSubscribed());
    ASSERT_EQ(log.count(kNotificationLiveSettingChange), 1u);
    EXPECT_TRUE(pf::Value(log.posts[0].userInfo).has(kKeyOfInfoSummary));
    EXPECT_TRUE(fromPortal("2502")->isSubscribed());

    // The store of the user is opened again, as after a restart: no second explanation.
    settings.prepareWithUser(std::string("10002"));
    settings.prepareWithUser(ApiServices::currentRunInfo().user()->userId());
    screen->list->subscribeLive(rowWithId(*screen->list, "2503"), true);
    runUntilIdle();
    EXPECT_FALSE(pftest::visibleAlert());

    // Clearing it: no alert, the "status" 0 form.
    screen->list->subscribeLive(rowWithId(*screen->list, "2502"), false);
    EXPECT_EQ(hudText(), "取消设置提醒中...");
    runUntilIdle();
    EXPECT_FALSE(rowWithId(*screen->list, "2502")->isSubscribed());
    EXPECT_EQ(pf::Value(log.posts.back().userInfo)[kKeyOfStatus].intValue(), 0);
    EXPECT_FALSE(fromPortal("2502")->isSubscribed());

    // Another user on the device sees the explanation once more.
    settings.prepareWithUser(std::string("10002"));
    EXPECT_FALSE(settings.boolForKey(kKeyOfHadRemindedLive));
    settings.prepareWithUser(ApiServices::currentRunInfo().user()->userId());
}

TEST_F(CellActionsTest, ALiveRefreshReplacesTheRowOfThatInfo) {
    // On a device that never explained the reminder (an earlier test may have).
    ZVUserDefaults::sharedInstance().removeValueForKey(kKeyOfHadRemindedLive);
    auto screen = open({"2001", "2503"});
    auto before = rowWithId(*screen->list, "2503");
    auto newcomer = fromPortal("2002");
    auto cell = cellFor(*screen->list, "2503");
    screen->list->requestCurrentCellData(cell);
    EXPECT_EQ(hudText(), "获取最新直播信息中...");
    // The list grows at the top meanwhile: the reply still finds its row.
    pf::Array rows = screen->list->dataSource();
    rows.insert(0, pf::Value(pf::Ref<pf::Object>(newcomer)));
    screen->list->setDataSource(rows);
    runUntilIdle();
    auto after = rowWithId(*screen->list, "2503");
    EXPECT_NE(after, before);
    EXPECT_EQ(rowIndexOf(*screen->list, "2503"), 2);
    EXPECT_EQ(rowWithId(*screen->list, "2001")->infoType(), 20);
    // The refreshed live is still to come, so the tap goes on as on its fresh state: the
    // reminder is set and explained, and the explanation is closed here rather than left over
    // the next test's screen.
    EXPECT_TRUE(after->isSubscribed());
    ASSERT_TRUE(pftest::visibleAlert());
    EXPECT_EQ(pftest::visibleAlert()->title(), "提醒设置成功，你将在直播开始前5分钟收到提醒");
    EXPECT_TRUE(pftest::pressAlertButton(ui(), "确定"));
}

TEST_F(CellActionsTest, TheGalleryOpensOnceAtTheTappedPicture) {
    const struct {
        int32_t index;
        int64_t opensAt;
    } cases[] = {{2, 2}, {0, 0}, {9, 0}};
    auto screen = open({"2601"});
    for (const auto& c : cases) {
        routing.router->opened.clear();
        // A fresh list forgets the picture of an earlier tap.
        auto list = JVTable_Base::create<JVTable_InfoList>(pf::Rect(0, 0, 320, 400));
        list->setNavigationController(screen->navigationController());
        list->setDataSource(screen->list->dataSource());
        auto info = rowWithId(*list, "2601");
        list->galleryPressed(info, c.index);
        EXPECT_EQ(hudText(), "正在获取图集...");
        list->galleryPressed(info, c.index);  // a second tap replaces the first request
        runUntilIdle();
        ASSERT_EQ(routing.router->opened.size(), 1u) << c.index;
        EXPECT_EQ(routing.router->opened[0].className, "ZVGalleryViewController");
        EXPECT_EQ(pf::Value(routing.router->opened[0].parameters)["currentIndex"].longLongValue(), c.opensAt);
        ASSERT_TRUE(list->actions()->currentGallery());
        EXPECT_EQ(list->actions()->currentGallery()->numberOfPhotosInGallery(*screen), 4u);
    }
}

// The application's player on the device-less output, fetching the portal's clip and station: the
// manual clock stands still, so a sound plays until the test acts.
TEST_F(CellActionsTest, PlayRules) {
    pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWiFi);
    auto player = SoundPlayerManager::sharedInstance();
    ScreenServices::Replacement playing({.soundPlayer = player});
    struct Stop {
        pf::Ref<SoundPlayerManager> player;
        ~Stop() {
            player->stopPlay();
            pftest::runUntil([&] { return !player->audioPlayer() && !player->radioPlayer(); });
        }
    } stop{player};
    auto reaches = [&](int32_t state) {
        bool reached = pftest::runUntil([&] { return player->getPlayerState() == state; }, 20);
        pftest::drainRunLoop();
        return reached;
    };
    auto screen = open({"2201", "2301", "2401", "2505"});
    auto& list = *screen->list;
    // Rows are fetched where they are used: scrolling one into view may reuse another's cell.
    auto audio = [&] { return cellFor(list, "2201"); };
    auto radio = [&] { return cellFor(list, "2301"); };

    // The clip of the row, under the author's name; the row follows the player.
    list.audioPlay(audio(), true);
    ASSERT_TRUE(reaches(SoundPlayerManager::Playing));
    EXPECT_EQ(player->getPlayType(), SoundPlayerManager::Audio);
    EXPECT_TRUE(player->getPlayingUrl().ends_with("/static/media/voice.amr")) << player->getPlayingUrl();
    EXPECT_EQ(player->playerSource(), rowWithId(list, "2201")->user()->nickname());
    EXPECT_TRUE(audio()->playing());
    // Stopping the row that plays pauses it; playing it again goes on with the same clip.
    auto engine = player->audioPlayer();
    list.audioPlay(audio(), false);
    ASSERT_TRUE(reaches(SoundPlayerManager::Paused));
    EXPECT_FALSE(audio()->playing());
    list.audioPlay(audio(), true);
    ASSERT_TRUE(reaches(SoundPlayerManager::Playing));
    EXPECT_EQ(player->audioPlayer(), engine);
    // A station asked to play while the clip plays: the clip's row stops showing it at once, and
    // the station replaces the clip.
    auto station = radio();
    auto clipRow = audio();  // both rows on screen
    ASSERT_TRUE(list.tableView()->indexPathForCell(*station));
    ASSERT_TRUE(clipRow->playing());
    list.radioPlay(station, true);
    EXPECT_FALSE(clipRow->playing());
    EXPECT_EQ(player->getPlayType(), SoundPlayerManager::Radio);
    EXPECT_TRUE(player->getPlayingUrl().ends_with("/static/media/radio.m4a")) << player->getPlayingUrl();
    EXPECT_FALSE(player->audioPlayer());
    ASSERT_TRUE(reaches(SoundPlayerManager::Playing));
    EXPECT_TRUE(player->radioPlayer());
    // A stop from another row stops whatever plays.
    list.audioPlay(audio(), false);
    ASSERT_TRUE(reaches(SoundPlayerManager::Stopped));
    EXPECT_FALSE(player->radioPlayer());
    EXPECT_EQ(player->getPlayingUrl(), "");
    // The station again, stopped from its own row.
    list.radioPlay(radio(), true);
    ASSERT_TRUE(reaches(SoundPlayerManager::Playing));
    list.radioPlay(radio(), false);
    ASSERT_TRUE(reaches(SoundPlayerManager::Stopped));
    EXPECT_FALSE(player->radioPlayer());

    // A recorded live plays its recording; a video its clip.
    list.videoPlay(rowWithId(list, "2505"));
    EXPECT_EQ(screen->currentVideoType(), 2);
    list.videoPlay(rowWithId(list, "2401"));
    EXPECT_EQ(screen->currentVideoType(), 0);
    EXPECT_NE(screen->currentVideoURL().absoluteString().find("clip.mp4"), std::string::npos);
}

// A praise, a vote and a reminder run while the list is refreshed and grows: each reply changes
// the info it was started for, wherever its row is now.
TEST_F(CellActionsTest, RepliesFindTheirInfoAfterTheRowsChanged) {
    auto screen = open({"2002", "2801", "2502"});
    auto& list = *screen->list;
    // The fresh copies a refresh brings, in another order with a new row on top.
    pf::Array refreshed{
        pf::Value(pf::Ref<pf::Object>(fromPortal("2001"))), pf::Value(pf::Ref<pf::Object>(fromPortal("2502"))),
        pf::Value(pf::Ref<pf::Object>(fromPortal("2801"))), pf::Value(pf::Ref<pf::Object>(fromPortal("2002")))};
    list.praiseInfo(cellFor(list, "2002"), true);
    list.votedInfoItem(cellFor(list, "2801"), 0);
    list.subscribeLive(rowWithId(list, "2502"), true);
    list.setDataSource(refreshed);
    runUntilIdle();
    if (pftest::visibleAlert()) pftest::pressAlertButton(ui(), "确定");
    EXPECT_EQ(rowWithId(list, "2001")->praiseCount(), 1);
    EXPECT_TRUE(rowWithId(list, "2001")->praised());
    EXPECT_EQ(rowWithId(list, "2002")->praiseCount(), 1);
    EXPECT_TRUE(rowWithId(list, "2002")->praised());
    EXPECT_EQ((*pf::cast<VoteInfoSummary>(rowWithId(list, "2801"))->voteItems())[0]->count(), 9);
    EXPECT_TRUE(rowWithId(list, "2502")->isSubscribed());
    EXPECT_FALSE(rowWithId(list, "2001")->isSubscribed());
}

}  // namespace
