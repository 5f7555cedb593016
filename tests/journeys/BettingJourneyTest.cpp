// Betting as a signed-in user: the guess centre from the home's tool grid, a match of it, a bet
// placed; the points fall by the stake, the bet is in my bets and the ranking shows. The same on
// a match's own page.
#include <gtest/gtest.h>

#include "api/RunInfo.h"
#include "journeys/support/Journey.h"
#include "journeys/support/Steps.h"
#include "model/JVUser.h"

TEST(Journey, Betting) {
    journey::Device device("betting");
    device.start([](journey::Journey& j) {
        journey::signInFromFirstStart(j);
        j.tap(journey::toolIcon(j, 0));
        // The rules, once: a web page over the guess centre.
        j.see("JVGameListViewController", {"竞猜说明", "我知道了"});
        j.tap("我知道了");
        j.see("JVGameListViewController", {"星港对决", "幻晶奇谭"});
        j.tap("星港对决");
        j.see("JVGuessListViewController", {"星辰之翼", "银月联盟", "星辰之翼 2.30"});
        j.tap("星辰之翼 2.30");
        j.see("JVGuessListViewController", {"剩余积分:", "1210", "10", "确定投注"});
        j.tap("确定投注");
        j.wait(3);
        j.see("JVGuessListViewController", {}, [&] {
            auto bets = j.query("SELECT * FROM bets WHERE user_id='10001' ORDER BY time DESC");
            ASSERT_FALSE(bets.empty());
            EXPECT_EQ(pf::Value(bets[0])["points"].intValue(), 10);
            EXPECT_EQ(pf::Value(j.query("SELECT points FROM users WHERE user_id='10001'")[0])["points"].intValue(),
                      1200);
        });
        // My bets, then the ranking: the guess centre's tabs.
        j.back();
        j.see("JVGameListViewController");
        journey::tapToolbar(j, "我的竞猜");
        j.see("JVGameListViewController",
              {"1200积分", "[星港对决]", "星辰之翼 VS 银月联盟", "投注星辰之翼", "10 积分"});
        journey::tapToolbar(j, "排行榜");
        j.see("JVGameListViewController", {"小梅同学", "15积分"});
    });
}

// A match's own page: the bet entry under its sides, the bet recorded under the odds.
TEST(Journey, BetOnAMatchPage) {
    journey::Device device("match-page");
    device.start([](journey::Journey& j) {
        journey::signInFromFirstStart(j);
        j.tap(journey::toolIcon(j, 0));
        j.tap("我知道了");
        j.tap("星港对决");
        j.tap("星港公开赛 小组赛");
        j.see("JVGuessDetailViewController", {"星辰之翼 2.30", "视频直播"});
        j.tap("星辰之翼 2.30");
        j.see("JVGuessDetailViewController", {"确定投注"});
        j.tap("确定投注");
        j.wait(3);
        j.see("JVGuessDetailViewController", {"已投注 星辰之翼 10积分"}, [&] {
            EXPECT_EQ(pf::Value(j.query("SELECT points FROM users WHERE user_id='10001'")[0])["points"].intValue(),
                      1200);
        });
    });
}
