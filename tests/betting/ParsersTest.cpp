// The three guessing reply parsers on JSON fixtures: envelopes, missing keys, day grouping in the
// local calendar (two time zones, around midnight), times 0, and the leader board's ranks.
#include <gtest/gtest.h>

#include <string>

#include "betting/parsers/BetMatchesResponseParser.h"
#include "betting/parsers/BetTopListResponseParser.h"
#include "betting/parsers/MyBetsResponseParser.h"
#include "model/Bet.h"
#include "model/BetCategory.h"
#include "model/BetCompetition.h"
#include "model/BetMatch.h"
#include "model/BetUser.h"
#include "pf/foundation/DateFormat.h"

namespace {

// Looks the parser up by its registered name and feeds it the raw body; an unknown name fails the
// test and yields null, so callers still guard with ASSERT_TRUE(result).
pf::Ref<ZVTaskResult> parse(const char* parserName, const std::string& json) {
    auto parser = JovaResponseParser::parserWithName(parserName);
    EXPECT_TRUE(parser) << parserName;
    return parser ? parser->parseData(pf::Data::fromString(json)) : nullptr;
}

// Sets the default time zone for one loop iteration, and the destructor resets it even when an
// ASSERT ends the iteration early, so a failing zone cannot leak into later tests.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone) { pf::DateFormat::setDefaultTimeZone(zone); }
    ~ZoneGuard() { pf::DateFormat::setDefaultTimeZone(""); }
};

// 2026-03-01 00:00 local, in seconds, per zone.
struct Zone {
    const char* id;
    int64_t midnight;
};
// The two midnights are 46800 seconds (13 hours) apart, so one fixed instant falls on different
// local days in the two zones, and grouping must follow the zone set by ZoneGuard.
const Zone kZones[] = {{"Asia/Shanghai", 1772294400}, {"America/New_York", 1772341200}};

// Day keys are the local midnight in seconds, written as a decimal string.
std::string key(int64_t seconds) { return std::to_string(seconds); }

}  // namespace

// A failed envelope keeps the server's own code (2002); a reply with no data, null data or a body
// that is not JSON fails with code 999.
TEST(BettingParsers, FailedEnvelopesAndMissingDataFail) {
    const struct {
        const char* body;
        int code;
    } cases[] = {
        {R"({"resCode":2002,"resReason":"竞猜不存在"})", 2002},
        {R"({"resCode":0})", 999},
        {R"({"resCode":0,"data":null})", 999},
        {"not json", 999},
    };
    // Every parser must reject every case the same way, because all three share the envelope
    // handling.
    for (const char* parser : {"BetMatchesResponseParser", "BetTopListResponseParser", "MyBetsResponseParser"}) {
        for (const auto& c : cases) {
            auto result = parse(parser, c.body);
            ASSERT_TRUE(result) << parser;
            EXPECT_TRUE(result->isFail()) << parser << " " << c.body;
            EXPECT_EQ(result->error()->code(), c.code) << parser << " " << c.body;
        }
    }
}

// The non-object league entry "bad" is skipped, leaving one competition, and the match with
// endTime 0 is dropped, so only two days remain.
TEST(BettingParsers, MatchesGroupByTheLocalDayOfTheirEndTime) {
    for (const Zone& zone : kZones) {
        ZoneGuard guard(zone.id);
        const int64_t m = zone.midnight;
        // For Shanghai, m is 1772294400; "late" ends at (m-1)*1000 ms, one second before midnight,
        // and lands under key "1772208000" (m - 86400). "second" ends at m + 86399, the last
        // second of day m.
        std::string body = R"({"resCode":0,"data":{"leagueList":[{"leagueId":"L1","leagueName":"春季赛"},"bad"],
            "guessingList":[
              {"guessingId":"late","endTime":)" +
                           std::to_string((m - 1) * 1000) + R"(},
              {"guessingId":"first","endTime":)" +
                           std::to_string(m * 1000) + R"(},
              {"guessingId":"none","endTime":0},
              {"guessingId":"second","endTime":)" +
                           std::to_string((m + 86399) * 1000) + R"(}]}})";
        auto result = parse("BetMatchesResponseParser", body);
        ASSERT_TRUE(result && result->isSuccess()) << zone.id;
        const pf::Value& data = result->data();
        ASSERT_EQ(data["BetCompetitions"].asArray()->size(), 1u);
        EXPECT_EQ(data["BetCompetitions"][0].as<BetCompetition>()->competitionId(), "L1");
        const pf::Dictionary& days = *data["BetMatches"].asDictionary();
        ASSERT_EQ(days.size(), 2u) << zone.id;
        EXPECT_EQ(days[key(m - 86400)][0].as<BetMatch>()->matchId(), "late") << zone.id;
        ASSERT_EQ(days[key(m)].asArray()->size(), 2u) << zone.id;
        EXPECT_EQ(days[key(m)][0].as<BetMatch>()->matchId(), "first");
        EXPECT_EQ(days[key(m)][1].as<BetMatch>()->matchId(), "second");
    }
}

// An empty data object still gives a BetMatches dictionary, which is empty, but it adds no
// BetCompetitions key at all.
TEST(BettingParsers, MatchesWithoutListsGiveAnEmptyDayDictionary) {
    auto result = parse("BetMatchesResponseParser", R"({"resCode":0,"data":{}})");
    ASSERT_TRUE(result && result->isSuccess());
    EXPECT_FALSE(result->data().asDictionary()->has("BetCompetitions"));
    ASSERT_TRUE(result->data()["BetMatches"].isDictionary());
    EXPECT_TRUE(result->data()["BetMatches"].asDictionary()->empty());
}

// Count is 5 because it counts every element, including "c" (date 0) and "d" (no date), even
// though only "a", "b" and "e" are grouped into days.
TEST(BettingParsers, BetsGroupByDayAndCountEveryElement) {
    for (const Zone& zone : kZones) {
        ZoneGuard guard(zone.id);
        const int64_t m = zone.midnight;
        std::string body = R"({"resCode":0,"data":{"betList":[
              {"betId":"a","date":)" +
                           std::to_string((m + 10) * 1000) + R"(},
              {"betId":"b","date":)" +
                           std::to_string((m - 10) * 1000) + R"(},
              {"betId":"c","date":0},
              {"betId":"d"},
              {"betId":"e","date":)" +
                           std::to_string((m + 5) * 1000) + R"(}]}})";
        auto result = parse("MyBetsResponseParser", body);
        ASSERT_TRUE(result && result->isSuccess());
        EXPECT_EQ(result->data()["Count"].intValue(), 5) << zone.id;
        const pf::Dictionary& days = *result->data()["Bets"].asDictionary();
        ASSERT_EQ(days.size(), 2u) << zone.id;
        ASSERT_EQ(days[key(m)].asArray()->size(), 2u) << zone.id;
        // Within a day the input order is kept rather than time order: "a" (m+10) stays ahead of
        // "e" (m+5).
        EXPECT_EQ(days[key(m)][0].as<Bet>()->betId(), "a");
        EXPECT_EQ(days[key(m)][1].as<Bet>()->betId(), "e");
        EXPECT_EQ(days[key(m - 86400)][0].as<Bet>()->betId(), "b");
        // A zero timestamp yields no day key, which is why "c" appears under no day.
        EXPECT_EQ(MyBetsResponseParser::dayTimeStampWithTimestamp(0), "");
    }
}

// With no betList, Count is 0 and Bets is an empty dictionary.
TEST(BettingParsers, BetsWithoutAListCountZero) {
    auto result = parse("MyBetsResponseParser", R"({"resCode":0,"data":{}})");
    ASSERT_TRUE(result && result->isSuccess());
    EXPECT_EQ(result->data()["Count"].intValue(), 0);
    EXPECT_TRUE(result->data()["Bets"].asDictionary()->empty());
}

// Ranks skip after a tie: 90 gets 1, both 80s get 2, and 70 gets 4, its position plus one. The
// second category has no type or style and is still parsed.
TEST(BettingParsers, EqualPointsShareARankAndTheNextScoreSkips) {
    auto result = parse("BetTopListResponseParser", R"({"resCode":0,"data":{
        "indexList":[{"title":"总积分榜","type":1,"style":1},{"title":"好友榜"}],
        "dataList":[{"userId":"1","integration":90},{"userId":"2","integration":80},
                    {"userId":"3","integration":80},{"userId":"4","integration":70}],
        "myRank":12}})");
    ASSERT_TRUE(result && result->isSuccess());
    const pf::Value& data = result->data();
    ASSERT_EQ(data["Categories"].asArray()->size(), 2u);
    EXPECT_EQ(data["Categories"][1].as<BetCategory>()->title(), "好友榜");
    const int ranks[] = {1, 2, 2, 4};
    ASSERT_EQ(data["Users"].asArray()->size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(data["Users"][i].as<BetUser>()->rank(), ranks[i]) << i;
    EXPECT_EQ(data["MyRank"].longLongValue(), 12);
}

// Empty arrays add no Categories or Users keys, and a missing myRank still yields MyRank as the
// number 0.
TEST(BettingParsers, AnEmptyBoardHasOnlyItsRank) {
    auto result = parse("BetTopListResponseParser", R"({"resCode":0,"data":{"indexList":[],"dataList":[]}})");
    ASSERT_TRUE(result && result->isSuccess());
    EXPECT_FALSE(result->data().asDictionary()->has("Categories"));
    EXPECT_FALSE(result->data().asDictionary()->has("Users"));
    EXPECT_EQ(result->data()["MyRank"].longLongValue(), 0);
    EXPECT_TRUE(result->data()["MyRank"].isNumber());
}
