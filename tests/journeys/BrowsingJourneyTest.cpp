// Browsing as the guest: the news tool's list pulled to refresh and paged further, an info of it
// opened by a tap on its text; the home's banners opened (an article with a picture, a video),
// the video played in the player and closed. Then every kind of info: the news source's page
// lists ten kinds, each opened in the detail screen (the voice item played with its play bar, the
// gallery opened and paged), and the eleventh, a discussion on a player's page, whose topic lists
// more.
#include <gtest/gtest.h>

#include "journeys/support/Journey.h"
#include "journeys/support/Steps.h"
#include "pf/foundation/Value.h"

namespace {

constexpr const char* kColumnInfos = "/tool/getInfoListByToolSection.json";
constexpr const char* kInfoDetail = "/info/getInfoDetail.json";

// The info the detail screen asked the portal for last.
std::string lastInfoAsked(journey::Journey& j) {
    auto asked = j.portalRequests(kInfoDetail);
    return asked.empty() ? std::string() : pf::Value(asked.back().params)["infoId"].stringValue();
}

// The kind of an info, as the portal keeps it.
int32_t kindOf(journey::Journey& j, const std::string& infoId) {
    auto rows = j.query("SELECT info_type FROM infos WHERE info_id=?", {infoId});
    return rows.empty() ? -1 : int32_t(pf::Value(rows[0])["info_type"].intValue());
}

}  // namespace

TEST(Journey, Browsing) {
    journey::Device device("browsing");
    device.start([](journey::Journey& j) {
        journey::passFirstStart(j);
        // The news tool, second in the grid: its first column, a page of 25.
        j.tap(journey::toolIcon(j, 1));
        j.see("JVToolInfoViewController", {"综合", "赛事", "综合：新版本平衡性调整一览。星港每日资讯"}, [&] {
            auto asked = j.portalRequests(kColumnInfos);
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(pf::Value(asked[0].params)["pageSize"].stringValue(), "25");
        });
        // Pulled down past the header and let go: the first page again.
        j.clearPortalLog();
        journey::pullToRefresh(j);
        j.see("JVToolInfoViewController", {"综合：新版本平衡性调整一览。星港每日资讯"}, [&] {
            auto asked = j.portalRequests(kColumnInfos);
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(pf::Value(asked[0].params)["currentPage"].stringValue(), "1");
        });
        // Flung to the end: the second page joins the first, its last info (the thirtieth) at
        // the end of the list.
        j.clearPortalLog();
        for (int fling = 0; fling < 12 && j.portalRequests(kColumnInfos).empty(); ++fling) journey::flingUp(j);
        for (int fling = 0; fling < 4 && !j.visible("综合：城市赛报名通道已开放（第5期）。星港每日资讯"); ++fling)
            journey::flingUp(j);
        j.see("JVToolInfoViewController", {"综合：城市赛报名通道已开放（第5期）。星港每日资讯"}, [&] {
            auto asked = j.portalRequests(kColumnInfos);
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(pf::Value(asked[0].params)["currentPage"].stringValue(), "2");
        });
        // An info of the list, a few rows up, in the detail screen: scrolled until its row stands
        // clear of the column strip, where a finger would meet the strip's tab instead.
        const std::string fourth = "综合：周末双倍积分活动开启（第4期）。星港每日资讯";
        auto clearOfTheStrip = [&] {
            auto text = j.findText(fourth);
            return text && text->convertRect(text->bounds(), nullptr).origin.y > 140;
        };
        for (int scroll = 0; scroll < 8 && !clearOfTheStrip(); ++scroll) journey::scrollUp(j);
        j.tap(fourth);
        j.see("JVInfoViewController", {fourth});
        j.back();
        j.see("JVToolInfoViewController");
        j.back();
        j.see("K6HomeViewController");
        // The first banner: an article with pictures.
        journey::openBanner(j);
        j.see("JVInfoViewController", {"新版本「星海远征」今日上线"});
        j.back();
        // The second banner, a video.
        journey::turnBanner(j);
        journey::openBanner(j);
        j.see("JVInfoViewController", {"城市赛总决赛精彩回放", "总决赛决胜局"});
        // Its video block's play button: the player, playing on the null sink.
        journey::playVideoBlock(j);
        j.waitUntil("the video plays", [&] { return journey::videoPlays(j); });
        j.see("JVPlayerViewController");
        j.tap("完成");
        j.see("JVInfoViewController", {"总决赛决胜局"});
    });
}

TEST(Journey, BrowsingEveryKind) {
    journey::Device device("browsing-kinds");
    device.start([](journey::Journey& j) {
        journey::passFirstStart(j);
        // The first banner's info is the news source's; its name opens the source's page.
        journey::openBanner(j);
        j.see("JVInfoViewController", {"新版本「星海远征」今日上线", "星港资讯"});
        j.tap("星港资讯");
        j.see("JVSourceViewController", {"星港资讯"});
        // Each kind in list order, opened by a tap on its row's head and seen in the detail.
        for (int32_t type : {29, 20, 21, 22, 23, 24, 25, 26, 27, 28}) {
            // The vote opened is the one whose blocks end with a match's bets.
            auto row = journey::rowOfKind(j, type, type == 28 ? "8024" : "");
            j.see("JVSourceViewController");
            journey::tapRowItself(j, *row);
            j.see("JVInfoViewController", {}, [&] {
                EXPECT_EQ(kindOf(j, lastInfoAsked(j)), type) << "the detail of the row's kind";
                if (type == 28) {
                    EXPECT_EQ(lastInfoAsked(j), "8024");
                }
            });
            if (type == 22) {
                // The voice clip, played on the null sink, and the play bar over the screen.
                j.setStreaming(true);
                journey::playVoiceBlock(j);
                // The navigation bar's play icon shows while it plays, and slides the play bar in.
                j.waitUntil("the voice plays", [&] { return journey::playIconShows(j); });
                journey::openPlayBar(j);
                j.see("JVInfoViewController", {"正在播放来自 星港资讯 的语音"});
                journey::stopPlayBar(j);
                j.waitUntil("the voice stops", [&] { return !journey::playIconShows(j); });
                j.setStreaming(false);
                j.see("JVInfoViewController");
            }
            if (type == 26) {
                // The gallery, full screen, turned to its second picture and closed.
                journey::openGalleryRow(j);
                j.see("ZVGalleryViewController", {"1/4", "外景 1"});
                journey::turnPicture(j);
                j.see("ZVGalleryViewController", {"2/4", "外景 2"});
                j.tap("关闭");
                j.see("JVInfoViewController");
            }
            if (type == 28) {
                // The bets block's match opens in the guess detail.
                for (int i = 0; i < 8 && !j.visible("星辰之翼 VS 苍穹之刃"); ++i) journey::scrollDown(j);
                j.tap("星辰之翼 VS 苍穹之刃");
                j.see("JVGuessDetailViewController", {"星辰之翼", "苍穹之刃"});
                j.back();
                j.see("JVInfoViewController", {"相关竞猜"});
            }
            j.back();
        }
        j.see("JVSourceViewController");
        j.back();
        j.back();
        // The eleventh kind, a discussion: a player found by the search, one of her page's.
        j.see("K6HomeViewController");
        journey::openSearch(j);
        j.see("JVGlobalSearchViewController", {"资讯", "用户"});
        j.tap("用户");
        j.tap("搜索资讯/人");
        j.type("小梅");
        j.pressReturn();
        j.see("JVGlobalSearchViewController", {"小梅同学"},
              [&] { EXPECT_EQ(j.portalRequests("/square/person_list.json").size(), 1u); });
        j.tap("小梅同学");
        j.see("JVUserViewController", {"小梅同学"});
        auto discussion = journey::rowOfKind(j, 10, "1001");
        journey::tapRowItself(j, *discussion);
        j.see("JVInfoViewController", {}, [&] { EXPECT_EQ(lastInfoAsked(j), "1001"); });
        // Its topic link: the topic's list of discussions.
        journey::tapLink(j, "#周末开黑#");
        j.see("JVSquareHotTopic_InfoListViewController", {"#周末开黑#"}, [&] {
            auto asked = j.portalRequests("/square/topic_info_list.json");
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(pf::Value(asked[0].params)["topicname"].stringValue(), "周末开黑");
        });
    });
}
