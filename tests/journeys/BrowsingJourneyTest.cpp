// Browsing as the guest: the news tool's list pulled to refresh and paged further, an info of it
// opened by a tap on its text; the home's banners opened (an article with a picture, a video),
// the video played in the player and closed. Then every kind of info: the news source's page
// lists ten kinds, each opened in the detail screen (the voice item played with its play bar, the
// gallery opened and paged), and the eleventh, a discussion on a player's page, whose topic lists
// more.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "app/screens/K6HomeViewController.h"
#include "detail/JVInfoViewController.h"
#include "detail/rows/JVInfoGalleryCell.h"
#include "detail/blocks/JVMediaInfoBlockCells.h"
#include "model/Info.h"
#include "model/InfoSummary.h"
#include "people/sources/JVSourceViewController.h"
#include "timeline/InfoSummaryBaseCell.h"
#include "ui/CreateRichAttributeLabelFrowString.h"
#include "ui/JVPlayBarView.h"
#include "ui/JVSoundPlayer.h"
#include "ui/RichAttributedLabel.h"
#include "media/JVPlayerViewController.h"
#include "pf/media/MoviePlayerController.h"
#include "journeys/support/Journey.h"
#include "journeys/support/Steps.h"
#include "timeline/lists/JVTimelineHandler.h"
#include "tools/native/JVToolInfoViewController.h"

namespace {

constexpr const char* kColumnInfos = "/tool/getInfoListByToolSection.json";

int32_t rowsOf(journey::Journey& j) {
    auto list = j.top<JVToolInfoViewController>();
    auto handler = list ? list->getHandlerWithTag(list->currentTag()) : nullptr;
    return handler ? int32_t(handler->dataSource().size()) : -1;
}

// Taps a rich text's link to `url`, found by probing the label as a finger would.
void tapLinkTo(journey::Journey& j, const std::string& url) {
    for (const auto& label : j.findAll<RichAttributedLabel>()) {
        const pf::Rect b = label->bounds();
        for (float y = 2; y < b.size.height; y += 4)
            for (float x = 2; x < b.size.width; x += 4)
                if (auto link = label->linkAtPoint({x, y}); link && link->url == url) return j.tapIn(*label, {x, y});
    }
    j.check("the text links " + url, false);
}

}  // namespace

TEST(Journey, Browsing) {
    journey::Device device("browsing");
    device.start([](journey::Journey& j) {
        journey::passFirstStart(j);
        // The news tool, second in the grid: its first column, a page of 25.
        j.tap(journey::toolIcon(j, 1));
        j.see("JVToolInfoViewController", {"综合", "赛事", "综合：新版本平衡性调整一览。星港每日资讯"}, [&] {
            EXPECT_EQ(rowsOf(j), 25);
            EXPECT_EQ(j.portalRequests(kColumnInfos).size(), 1u);
        });
        // Pulled down past the header and let go: the first page again.
        j.clearPortalLog();
        j.drag({160, 220}, {160, 480}, 0.6, 12);
        j.see("JVToolInfoViewController", {}, [&] {
            auto asked = j.portalRequests(kColumnInfos);
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(pf::Value(asked[0].params)["currentPage"].stringValue(), "1");
            EXPECT_EQ(rowsOf(j), 25);
        });
        // Flung to the end: the second page joins the first.
        j.clearPortalLog();
        for (int fling = 0; fling < 12 && rowsOf(j) == 25; ++fling) j.drag({160, 520}, {160, 120}, 0.15, 4);
        j.see("JVToolInfoViewController", {}, [&] {
            auto asked = j.portalRequests(kColumnInfos);
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(pf::Value(asked[0].params)["currentPage"].stringValue(), "2");
            EXPECT_EQ(rowsOf(j), 30);
        });
        // An info of the list, in the detail screen.
        j.tap("综合：周末双倍积分活动开启（第4期）。星港每日资讯");
        j.see("JVInfoViewController", {"综合：周末双倍积分活动开启（第4期）。星港每日资讯"});
        j.back();
        j.see("JVToolInfoViewController");
        j.back();
        j.see("K6HomeViewController");
        // The first banner: an article with pictures.
        journey::openBanner(j);
        j.see("JVInfoViewController", {"新版本「星海远征」今日上线"});
        j.back();
        // The second banner, a video.
        j.drag({280, 64 + 60}, {40, 64 + 60});
        journey::openBanner(j);
        j.see("JVInfoViewController", {"城市赛总决赛精彩回放", "总决赛决胜局"});
        // Its video block's play button: the player, playing on the null sink.
        journey::playVideoBlock(j);
        auto player = j.top<JVPlayerViewController>();
        j.check("the player is on top", player != nullptr);
        j.waitUntil("the video plays", [&] {
            return player->moviePlayer()->playbackState() == pf::MoviePlayerController::PlaybackStatePlaying;
        });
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
        j.see("JVSourceViewController", {"星港资讯"}, [&] {
            auto page = j.top<JVSourceViewController>();
            ASSERT_TRUE(page && page->table());
            std::set<int32_t> kinds;
            for (const auto& row : page->table()->dataSource())
                if (auto info = pf::cast<InfoSummary>(row.asObject())) kinds.insert(info->infoType());
            EXPECT_EQ(kinds, (std::set<int32_t>{20, 21, 22, 23, 24, 25, 26, 27, 28, 29}));
        });
        // Each kind in list order, opened by a tap on its row's head and seen in the detail.
        for (int32_t type : {29, 20, 21, 22, 23, 24, 25, 26, 27, 28}) {
            auto row = journey::rowOfKind(j, type);
            const std::string infoId = row->infoSummary()->infoId();
            j.see("JVSourceViewController");
            journey::tapRowItself(j, *row);
            j.see("JVInfoViewController", {}, [&] {
                auto detail = j.top<JVInfoViewController>();
                ASSERT_TRUE(detail && detail->info());
                EXPECT_EQ(detail->info()->infoId(), infoId);
                EXPECT_EQ(detail->info()->type(), type);
            });
            if (type == 22) {
                // The voice clip, played on the null sink, and the play bar over the screen.
                auto clip = j.find<JVAudioInfoBlockCell>();
                j.check("the voice block shows", clip != nullptr);
                j.setStreaming(true);
                j.tap(clip->recordButton());
                auto detail = j.top<JVInfoViewController>();
                auto state = [] { return JVSoundPlayer::shared()->getPlayerState(); };
                j.waitUntil("the voice plays", [&] { return state() == JVSoundPlayer::Playing; });
                // The navigation bar's play icon slides the play bar in.
                j.check("the play icon shows while it plays", detail->playButton() != nullptr);
                j.tap(detail->playButton());
                j.see("JVInfoViewController", {"正在播放来自 星港资讯 的语音"});
                j.tap(detail->playBar()->stopButton());
                j.waitUntil("the voice stops", [&] { return state() == JVSoundPlayer::Stopped; });
                j.setStreaming(false);
                j.see("JVInfoViewController", {}, [&] { EXPECT_FALSE(detail->playButton()); });
            }
            if (type == 26) {
                // The gallery, full screen, turned to its second picture and closed.
                auto pictures = j.find<JVInfoGalleryCell>();
                j.check("the gallery's pictures show", pictures != nullptr);
                j.tap(pictures);
                j.see("ZVGalleryViewController", {"1/4", "外景 1"});
                j.drag({280, 300}, {40, 300}, 0.3);
                j.see("ZVGalleryViewController", {"2/4", "外景 2"});
                j.tap("关闭");
                j.see("JVInfoViewController");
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
        j.see("JVInfoViewController", {}, [&] {
            auto detail = j.top<JVInfoViewController>();
            ASSERT_TRUE(detail && detail->info());
            EXPECT_EQ(detail->info()->infoId(), "1001");
            EXPECT_EQ(detail->info()->type(), 10);
        });
        // Its topic link: the topic's list of discussions.
        tapLinkTo(j, TopicLinkURL);
        j.see("JVSquareHotTopic_InfoListViewController", {"#周末开黑#"}, [&] {
            EXPECT_FALSE(j.findAll<InfoSummaryBaseCell>().empty());
            for (const auto& row : j.findAll<InfoSummaryBaseCell>()) EXPECT_EQ(row->infoSummary()->infoType(), 10);
        });
    });
}
