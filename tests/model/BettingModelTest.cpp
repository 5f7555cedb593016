/*
 * Checks how the betting models read a server reply. Non-dictionary entries are skipped, numbers
 * given as strings are parsed, and millisecond times become whole seconds. A match's lists are
 * always present, while infoIds is left null when the key is missing. The active bet item is
 * looked up by a 1-based index that can be set out of range.
 */
#include "ModelTestSupport.h"
#include "model/Bet.h"
#include "model/BetBanner.h"
#include "model/BetCategory.h"
#include "model/BetCompetition.h"
#include "model/BetGame.h"
#include "model/BetItem.h"
#include "model/BetMatch.h"
#include "model/BetRecord.h"
#include "model/BetUser.h"
#include "model/InfoSummary.h"

namespace {
class BettingModelTest : public MeasuredTest {};
}  // namespace

TEST_F(BettingModelTest, MatchReadsOptionsRecordsInfosAndSeconds) {
    // The bare 3 in the item list is skipped, so two items are built. The first item's points
    // value needs more than 32 bits.
    auto m = BetMatch::matchWithDictionary(json(R"({"guessingId":"g1","title":"T","teamA":"A","teamB":"B",
        "guessingItemList":[{"itemId":"i1","rate":"1.85","joinCount":"3","points":8589934592},3,{"itemId":"i2"}],
        "rateType":1,"status":"2","betCount":5,"startTime":1700000000999,"endTime":-1999,"create":999,
        "infoIds":"7,8","minPoints":"10","maxPoints":1000,"sharePoint":true,
        "infoList":[{"infoType":20,"digest":"x"},{"infoType":12}],"recordVOList":[{"voteTeam":"A","point":"25"}]})"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->matchId(), "g1");
    ASSERT_EQ(m->betItems()->size(), 2u);
    EXPECT_EQ(m->betItems()->front()->rate(), "1.85");
    EXPECT_EQ(m->betItems()->front()->points(), 8589934592);
    EXPECT_EQ(m->status(), 2);
    // Times are divided by 1000 and cut toward zero: 1700000000999 gives 1700000000, -1999 gives
    // -1 and 999 gives 0.
    EXPECT_EQ(m->startTime(), 1700000000);
    EXPECT_EQ(m->endTime(), -1);
    EXPECT_EQ(m->createTime(), 0);
    EXPECT_EQ(*m->infoIds(), (std::vector<std::string>{"7", "8"}));
    EXPECT_EQ(m->minPoints(), 10);
    EXPECT_TRUE(m->sharePoints());
    // Only one of the two infoList entries becomes an info.
    ASSERT_EQ(m->infos()->size(), 1u);
    EXPECT_FLOAT_EQ(m->infos()->front()->height(), 14290);  // timeline heights
    EXPECT_EQ(m->betRecords()->front()->betPoints(), 25);
}

TEST_F(BettingModelTest, MatchListsAreNeverNone) {
    // A null item list and missing info and record lists still give empty lists, so callers can
    // index them without a null check.
    auto m = BetMatch::matchWithDictionary(json(R"({"guessingItemList":null})"));
    ASSERT_TRUE(m->betItems() && m->infos() && m->betRecords());
    EXPECT_TRUE(m->betItems()->empty());
    EXPECT_TRUE(m->infos()->empty());
    EXPECT_TRUE(m->betRecords()->empty());
    EXPECT_EQ(m->infoIds(), nullptr);
    // With no items, every index gives no active item, including 1, which counts from one.
    for (int index : {0, 1, -1, 2}) {
        m->setActiveBetItemIndex(index);
        EXPECT_EQ(m->getActiveBetItem(), nullptr) << index;
    }
}

TEST_F(BettingModelTest, InfoIdsSplitAtEveryComma) {
    const struct {
        const char* value;
        std::vector<std::string> ids;
    } cases[] = {
        {R"("a,b")", {"a", "b"}},    {R"("")", {""}}, {R"("a,,b")", {"a", "", "b"}}, {R"("a,")", {"a", ""}},
        {R"("single")", {"single"}},
    };
    for (const auto& c : cases) {
        std::string reply = std::string(R"({"infoIds":)") + c.value + "}";
        auto ids = BetMatch::matchWithDictionary(json(reply.c_str()))->infoIds();
        ASSERT_TRUE(ids) << c.value;
        EXPECT_EQ(*ids, c.ids) << c.value;
    }
    EXPECT_EQ(BetMatch::matchWithDictionary(json(R"({"infoIds":12})"))->infoIds(), nullptr);
}

TEST_F(BettingModelTest, ActiveBetItemCountsFromOne) {
    auto m =
        BetMatch::matchWithDictionary(json(R"({"guessingItemList":[{"itemId":"a"},{"itemId":"b"},{"itemId":"c"}]})"));
    const struct {
        int32_t index;
        const char* item;
    } cases[] = {
        {0, nullptr}, {1, "a"}, {3, "c"}, {4, nullptr}, {-1, nullptr}, {INT32_MIN, nullptr},
    };
    for (const auto& c : cases) {
        m->setActiveBetItemIndex(c.index);
        auto item = m->getActiveBetItem();
        if (c.item) {
            ASSERT_TRUE(item) << c.index;
            EXPECT_EQ(item->itemId(), c.item);
        } else {
            EXPECT_EQ(item, nullptr) << c.index;
        }
    }
}

TEST(BettingModels, SmallModelsReadTheirKeys) {
    auto bet = Bet::betWithDictionary(json(R"({"guessingId":"g","betId":"b","betPoints":"50","voteSide":2,
        "winPoint":-50,"date":1700000000999,"status":1})"));
    EXPECT_EQ(bet->betMatchId(), "g");
    EXPECT_EQ(bet->betPoints(), 50);
    EXPECT_EQ(bet->winPoint(), -50);
    EXPECT_EQ(bet->voteTime(), 1700000000);
    // 999 milliseconds cuts down to 0 seconds.
    EXPECT_EQ(Bet::betWithDictionary(json(R"({"date":999})"))->voteTime(), 0);

    const struct {
        int attr;
        bool vip;
    } vips[] = {{6, true}, {5, false}, {7, false}};
    for (const auto& c : vips) {
        pf::Dictionary d;
        d.set("userAttr", c.attr);
        d.set("integration", int64_t(1) << 40);
        auto user = BetUser::userWithDictionary(pf::Value(d));
        EXPECT_EQ(user->isVIP(), c.vip) << c.attr;
        EXPECT_EQ(user->points(), int64_t(1) << 40);
    }

    auto league = BetCompetition::competitionWithDictionary(json(R"({"leagueId":"L1","leagueName":"LPL"})"));
    // The league's id and name are read into the table-head column fields.
    EXPECT_EQ(league->tableHeadColumnId(), "L1");
    EXPECT_EQ(league->tableHeadColumnName(), "LPL");
    EXPECT_EQ(BetBanner::bannerWithDictionary(json(R"({"actionUrl":"https://a"})"))->activityUrl(), "https://a");
    EXPECT_EQ(BetGame::gameWithDictionary(json(R"({"award":"300"})"))->award(), 300);
    EXPECT_EQ(BetCategory::categoryWithDictionary(json(R"({"style":2,"type":"1"})"))->type(), 1);
    EXPECT_EQ(BetRecord::recordWithDictionary(pf::Value()), nullptr);
}
