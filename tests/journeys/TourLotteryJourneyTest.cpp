// The lottery tool of the home grid as a signed-in user meets it: the notice, a draw that hits the
// card back, the result screen's form filled and submitted (the portal holds the details), back to
// the machine; the prizes list, the rules page.
#include <gtest/gtest.h>

#include "journeys/support/Journey.h"
#include "journeys/support/Steps.h"
#include "pf/foundation/Json.h"
#include "tools/grid/K6ToolView.h"
#include "tools/lottery/K6AddressPrizeView.h"
#include "tools/lottery/K6LotteryToolView.h"
#include "tools/lottery/K6ToolLotteryResultViewController.h"
#include "tools/lottery/K6ToolLotteryViewController.h"

namespace {

constexpr const char* kLotteryTool = "t12";
constexpr const char* kAccount = "player.one@xinggang.com";
constexpr const char* kPhone = "13800138000";

}  // namespace

TEST(Tour, Lottery) {
    journey::Device device("tour-lottery");
    device.start([](journey::Journey& j) {
        journey::signInFromFirstStart(j);
        j.tap(journey::toolIconWithId(j, kLotteryTool));
        // The notice, once, over the machine.
        j.see("K6ToolLotteryViewController", {"我知道了"});
        j.tap("我知道了");
        auto lottery = j.top<K6ToolLotteryViewController>();
        j.check("the lottery is on top", lottery != nullptr);
        j.see("K6ToolLotteryViewController", {}, [&] {
            EXPECT_TRUE(j.portalCalled("/guessing/homepage.json"));
            EXPECT_EQ(lottery->buttonState(), K6ToolLotteryViewController::Ready);
        });

        // A draw: the wheels stop on three of one picture, the lamps light, the result follows.
        j.tap(lottery->startButton());
        j.wait(9);  // the wheels turn and stop
        j.waitUntil("the result shows", [&] { return j.top<K6ToolLotteryResultViewController>() != nullptr; });
        j.check("the wheels stopped on three card backs, the lamps lit", [&] {
            for (int i = 0; i < 3; ++i)
                if (lottery->lotteryToolView()->shownPicture(i) != 1) return false;
            for (size_t i = 0; i < 4; ++i)
                if (!lottery->lampLit(i)) return false;
            return true;
        }());
        auto result = j.top<K6ToolLotteryResultViewController>();
        j.see("K6ToolLotteryResultViewController", {"摇奖结果", "恭喜获得限定卡背", "游戏账号:", "手机号码:", "提交"});

        // The form: each entry tapped and typed into, then submitted.
        auto form = std::dynamic_pointer_cast<K6AddressPrizeView>(result->prizeView());
        j.check("the prize asks for details", form && form->entries().size() == 2);
        j.tap(form->entries()[0]);
        j.type(kAccount);
        j.tap(form->entries()[1]);
        j.type(kPhone);
        j.see("K6ToolLotteryResultViewController", {kAccount, kPhone});
        j.tap("提交");
        j.waitUntil("the details are taken", [&] { return result->successView() != nullptr; });
        j.see("K6ToolLotteryResultViewController", {"已成功提交"}, [&] {
            auto stored = j.query(
                "SELECT awarded, addresses FROM lottery_awards "
                "WHERE user_id='10001' AND prize_id='m2'");
            ASSERT_EQ(stored.size(), 1u);
            EXPECT_EQ(pf::Value(stored[0])["awarded"].intValue(), 1);
            EXPECT_EQ(pf::Json::parse(pf::Value(stored[0])["addresses"].stringValue()),
                      pf::Json::parse(std::string(R"([{"type":2,"addressName":"游戏账号","content":")") + kAccount +
                                      R"("},{"type":1,"addressName":"手机号码","content":")" + kPhone + R"("}])"));
        });
        j.wait(2);  // the toast
        j.tap("返回");
        j.see("K6ToolLotteryViewController", {}, [&] {
            EXPECT_EQ(lottery->info()->remainCount(), 2);
            EXPECT_EQ(lottery->buttonState(), K6ToolLotteryViewController::Ready);
        });

        // The prizes: the one just won above the seed's two (the phone card by its number).
        j.tap(lottery->recordButton());
        j.see("K6ToolLotteryRecordViewController", {"我的奖品", "限定卡背", "HF2026-0815", "星港抱枕", "领奖"});
        j.tap("返回");
        j.see("K6ToolLotteryViewController");

        // The rules page.
        j.tap(lottery->ruleButton());
        j.see("K6ToolLotteryRuleViewController", {"摇奖规则"});
        j.tap("返回");
        j.see("K6ToolLotteryViewController");
    });
}
