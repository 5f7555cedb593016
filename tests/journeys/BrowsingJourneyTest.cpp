// Browsing as the guest: the news tool's list pulled to refresh and paged further, an info of it
// opened by a tap on its text; the home's banners opened (an article with a picture, a video),
// the video played in the player and closed.
#include <gtest/gtest.h>

#include "app/screens/K6HomeViewController.h"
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
        j.tapAt({160, 64 + 60});
        j.see("JVInfoViewController", {"新版本「星海远征」今日上线"});
        j.back();
        // The second banner, a video.
        j.drag({280, 64 + 60}, {40, 64 + 60});
        j.tapAt({160, 64 + 60});
        j.see("JVInfoViewController", {"城市赛总决赛精彩回放", "总决赛决胜局"});
        // Its video block's play button: the player, playing on the null sink.
        j.tapAt({160, 313});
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
