// The bet entry row: the stepper and confirm rules by the user's points, typing into the stake
// field, and a bet on the scripted server (the stake sent is the one deducted and announced, no
// cancel once sent, 2004 asking for the grant, the notification's payload).
#include <gtest/gtest.h>

#include <limits>

#include "BettingTestSupport.h"
#include "api/AlertPresenter.h"
#include "api/ApiServices.h"
#include "betting/BettingNotifications.h"
#include "betting/matches/JVCell_Bet.h"
#include "model/BetItem.h"
#include "model/BetMatch.h"
#include "pf/foundation/Json.h"
#include "pf/runtime/NotificationCenter.h"
#include "support/api/Recorders.h"

using namespace bettest;

namespace {

// Fixture for the bet entry cell against the scripted server: each test scripts its own replies by
// path, and every cell is bound to one two-item match whose second item is active.
class BetEntryCellTest : public BettingScreenTest {
protected:
    BetEntryCellTest() : BettingScreenTest(pftest::ScreenServer::Scripted) {}
    void SetUp() override {
        BettingScreenTest::SetUp();
        match = BetMatch::matchWithDictionary(*pf::Json::parse(
            R"({"guessingId":"m1","teamA":"烈焰战队","teamB":"寒霜军团","rateType":2,"status":2,"betCount":4,
                "guessingItemList":[{"itemId":"i1","title":"烈焰战队","rate":"1.60","joinCount":3,"points":100},
                                    {"itemId":"i2","title":"寒霜军团","rate":"2.40","joinCount":1,"points":50}]})"));
        // Index 1 makes the second item the one bet on, which is why the success notification
        // carries a chosen index of 1.
        match->setActiveBetItemIndex(1);
    }
    // Each call replaces the current user, so the cell's stepper, confirm checks and resetStake
    // all read the points given here. Callers remove the cell between cases so that only one cell
    // sits in the window.
    pf::Ref<JVCell_Bet> cellFor(int64_t points) {
        auto user = pf::make<JVUser>();
        user->setUserId("10001");
        user->setLoginType(0);
        user->setPoints(points);
        ApiServices::currentRunInfo().setUser(user);
        auto cell = JVCell_Bet::create();
        cell->setBetMatch(match);
        // The starting stake the tests expect is ten, or the points when they are fewer: 35 points
        // start at "10" and 6 points start at "6".
        cell->resetStake();
        cell->setFrame(pf::Rect(0, 100, 320, 128));
        ui().window().addSubview(cell);
        return cell;
    }
    // The stake is read as the field's text, so these checks see what the user sees, including an
    // empty field.
    std::string stake(const pf::Ref<JVCell_Bet>& cell) { return cell->scoreDevote()->text(); }
    pf::Ref<BetMatch> match;
    std::shared_ptr<pftest::RecordingPresenter> presenter = std::make_shared<pftest::RecordingPresenter>();
    // The alert presenter is replaced so that alerts are collected in presenter->alerts rather
    // than shown.
    ScreenServices::Replacement alerts{{.alertPresenter = presenter}};
};

// Each press moves the stake by ten, clamped to the range from ten up to the points. With 35
// points the stake goes 10, 20, 30, then 35 at the cap, and stays 35 on the next press. Going down
// it reads 25, 15, then 10 at the floor. With 6 points, below ten, both buttons leave the stake at
// 6.
TEST_F(BetEntryCellTest, TheStepperStaysBetweenTenAndThePoints) {
    const struct {
        int64_t points;
        const char* start;
        std::vector<std::pair<char, const char*>> steps;  // '+' or '-' and the stake after it
    } cases[] = {
        {35,
         "10",
         {{'+', "20"}, {'+', "30"}, {'+', "35"}, {'+', "35"}, {'-', "25"}, {'-', "15"}, {'-', "10"}, {'-', "10"}}},
        {6, "6", {{'-', "6"}, {'+', "6"}}},
    };
    for (const auto& c : cases) {
        auto cell = cellFor(c.points);
        EXPECT_EQ(stake(cell), c.start) << c.points;
        for (const auto& [button, after] : c.steps) {
            if (button == '+') cell->addBtnClick();
            else cell->minusBtnClick();
            EXPECT_EQ(stake(cell), after) << c.points << " " << button;
        }
        // Removing the cell keeps the next case's cell alone in the window.
        cell->removeFromSuperview();
    }
}

// Three stakes are refused with a HUD message: an empty field, a stake under ten, and a stake over
// the points. A user with only 6 points gets an alert and no HUD. No case sends a request, which
// the final check confirms.
TEST_F(BetEntryCellTest, ConfirmRefusesWhatCannotBeBet) {
    const struct {
        int64_t points;
        const char* stake;
        const char* hud;
        bool alert;
    } cases[] = {
        {100, "", "请填写投注积分数", false},
        {100, "5", "投注数不能小于10", false},
        {100, "120", "没有更多的剩余积分了", false},
        {6, "6", "", true},
    };
    for (const auto& c : cases) {
        presenter->alerts.clear();
        // Hiding any HUD first stops the previous case's message from showing up in hudText.
        ZVSimpleHUD::hideAnimated(false);
        auto cell = cellFor(c.points);
        cell->scoreDevote()->setText(c.stake);
        cell->okBtnClick();
        EXPECT_EQ(hudText(), c.hud) << c.stake;
        EXPECT_EQ(presenter->alerts.size(), c.alert ? 1u : 0u) << c.stake;
        EXPECT_FALSE(cell->isSending());
        cell->removeFromSuperview();
    }
    EXPECT_TRUE(server().requests().empty());
}

// The check works on the text as it would read after the edit. A value over the points is refused,
// and the field is set to the points instead.
TEST_F(BetEntryCellTest, TypingReplacesAtItsRangeAndClampsToThePoints) {
    auto cell = cellFor(500);
    auto& field = *cell->scoreDevote();
    field.setText("15");
    // A digit typed between the two makes 135, within the points.
    EXPECT_TRUE(cell->textFieldShouldChangeCharacters(field, pf::Range(1, 0), "3"));
    // Over a selection: "15" with "1" replaced by "9" is 95.
    EXPECT_TRUE(cell->textFieldShouldChangeCharacters(field, pf::Range(0, 1), "9"));
    // A 25-digit paste reads as more than the points, without overflowing.
    EXPECT_FALSE(cell->textFieldShouldChangeCharacters(field, pf::Range(0, 2), "1234567890123456789012345"));
    // The refused paste still leaves the field clamped to the user's 500 points.
    EXPECT_EQ(field.text(), "500");
    EXPECT_FALSE(cell->textFieldShouldChangeCharacters(field, pf::Range(0, 0), "a"));
    EXPECT_EQ(hudText(), "只能输入数字");
    // Digits beyond the int64 range saturate at the maximum instead of wrapping around.
    EXPECT_EQ(JVCell_Bet::stakeOfText("99999999999999999999999"), std::numeric_limits<int64_t>::max());
}

TEST_F(BetEntryCellTest, AnAcceptedBetDeductsAndAnnouncesTheStakeSent) {
    server().respond("/guessing/betting.json", pftest::ScriptedResponse{.status = 200,
                                                                        .body = R"({"resCode":0,"data":{"firstBet":true,
        "guessingItemList":[{"itemId":"i1","rate":"1.50","joinCount":4,"points":120},{"itemId":"i2","rate":"2.70"}]}})",
                                                                        .contentType = "application/json"});
    pf::Dictionary announced;
    // The observer copies the notification's userInfo into announced, so the payload can be
    // checked after the run loop settles.
    auto token = pf::NotificationCenter::defaultCenter().addObserverForName(
        kNotificationDoneBetSuccess, {}, [&](const pf::Notification& n) { announced = n.userInfo(); });
    auto cell = cellFor(100);
    cell->scoreDevote()->setText("20");
    cell->okBtnClick();
    ASSERT_TRUE(cell->isSending());
    EXPECT_EQ(hudText(), "投注中...");
    EXPECT_FALSE(ZVSimpleHUD::currentHUD()->showButton());  // a sent bet cannot be taken back
    // Changing the text after sending must not change the stake. The deduction of 100 - 20 = 80
    // and the announced 20 both come from the stake that was sent.
    cell->scoreDevote()->setText("90");                     // edited while the request runs
    runUntilIdle();
    EXPECT_EQ(ApiServices::currentRunInfo().user()->points(), 80);
    // Item i1 takes the server's joinCount and points, and the match's bet count goes from 4 to 5.
    EXPECT_EQ((*match->betItems())[0]->joinCount(), 4);
    EXPECT_EQ((*match->betItems())[0]->points(), 120);
    EXPECT_EQ(match->betCount(), 5);
    pf::Value info(announced);
    EXPECT_EQ(info[kKeyOfBetMatchId].stringValue(), "m1");
    EXPECT_EQ(info[kKeyOfBetPoint].longLongValue(), 20);
    EXPECT_EQ(info[kKeyOfChoosedBetIndex].intValue(), 1);
    EXPECT_TRUE(info[kKeyOfIsDynamicRate].boolValue());
    EXPECT_TRUE(info[kKeyOfIsFirstBetToday].boolValue());
    EXPECT_EQ(info[kKeyOfBetItems].asArray()->size(), 2u);
    EXPECT_EQ(cell->actionTag(), JVCell_Bet::kBetPlaced);
    auto sent = server().requests().back();
    EXPECT_NE(sent.query.find("points=20"), std::string::npos);
}

// When the bet gets code 2004, the cell asks for the grant exactly once. The bet is reported as
// failed, and neither the user's points nor the match's bet count change.
TEST_F(BetEntryCellTest, Code2004AsksForTheGrantOnce) {
    server().respond("/guessing/betting.json", pftest::ScriptedResponse{.status = 200,
                                                                        .body = R"({"resCode":2004,"resReason":"x"})",
                                                                        .contentType = "application/json"});
    server().respond("/guessing/givePoints.json",
                     pftest::ScriptedResponse{.status = 200,
                                              .body = R"({"resCode":0,"data":{"points":100,"givePoints":0}})",
                                              .contentType = "application/json"});
    auto cell = cellFor(100);
    cell->okBtnClick();
    runUntilIdle();
    EXPECT_EQ(hudText(), "投注失败");
    size_t grants = 0;
    for (const auto& r : server().requests())
        if (r.path.find("/guessing/givePoints.json") != std::string::npos) ++grants;
    EXPECT_EQ(grants, 1u);
    EXPECT_EQ(ApiServices::currentRunInfo().user()->points(), 100);
    EXPECT_EQ(match->betCount(), 4);
}

}  // namespace
