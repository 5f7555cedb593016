/*
 * Turns a match-list reply into the game's competitions and its matches grouped by the local day
 * of their end time. After the shared envelope check, entries that fail to parse are dropped, and
 * the rest keep reply order within their lists.
 */
#include "betting/parsers/BetMatchesResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "betting/parsers/BetDayKey.h"
#include "model/BetCompetition.h"
#include "model/BetMatch.h"

std::string BetMatchesResponseParser::dayTimeStampWithTimestamp(int64_t seconds) {
    return BetDayKey::dayKeyWithTimestamp(seconds);
}

pf::Ref<ZVTaskResult> BetMatchesResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    const pf::Value& body = payload(*env);
    if (!body.isDictionary()) return unexpected();

    pf::Array competitions;
    if (const pf::Array* leagues = JsonAddition::safeObjectForKey(body, "leagueList").asArray())
        for (const pf::Value& item : *leagues)
            if (auto competition = BetCompetition::competitionWithDictionary(item))
                competitions.push_back(pf::Value(competition));

    pf::Dictionary matches;
    if (const pf::Array* list = JsonAddition::safeObjectForKey(body, "guessingList").asArray()) {
        for (const pf::Value& item : *list) {
            auto match = BetMatch::matchWithDictionary(item);
            if (!match) continue;
            // A match whose end time is 0 gets the empty key and is left out of every day.
            std::string key = dayTimeStampWithTimestamp(match->endTime());
            if (key.empty()) continue;
            pf::Value& day = matches.at(key);
            // The first match of a day starts that day's array.
            if (!day.isArray()) day = pf::Value(pf::Array());
            day.asArray()->push_back(pf::Value(match));
        }
    }

    pf::Dictionary result;
    if (!competitions.empty()) result.set("BetCompetitions", pf::Value(std::move(competitions)));
    result.set("BetMatches", pf::Value(std::move(matches)));
    return ZVTaskResult::successResultWithData(pf::Value(std::move(result)));
}
