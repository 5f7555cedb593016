/*
 * Turns the reply to the user's bets into a dictionary of Bets grouped by day key. The envelope is
 * checked first. Each entry of "betList" is then built as a Bet, and its voteTime picks the day
 * array it joins. The count is taken from the raw list.
 */
#include "betting/parsers/MyBetsResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "betting/parsers/BetDayKey.h"
#include "model/Bet.h"

std::string MyBetsResponseParser::dayTimeStampWithTimestamp(int64_t seconds) {
    return BetDayKey::dayKeyWithTimestamp(seconds);
}

pf::Ref<ZVTaskResult> MyBetsResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    // envelope fills failure when the reply cannot be opened, and that result is returned
    // unchanged.
    if (!env) return failure;
    const pf::Value& body = payload(*env);
    if (!body.isDictionary()) return unexpected();

    pf::Dictionary days;
    int64_t count = 0;
    if (const pf::Array* list = JsonAddition::safeObjectForKey(body, "betList").asArray()) {
        // The count is the raw list length, so entries that fail to parse or get no day key are
        // still counted.
        count = int64_t(list->size());
        for (const pf::Value& item : *list) {
            auto bet = Bet::betWithDictionary(item);
            if (!bet) continue;
            std::string key = dayTimeStampWithTimestamp(bet->voteTime());
            if (key.empty()) continue;
            pf::Value& day = days.at(key);
            // The first time a day key is seen, its slot is not yet an array, so it is set to an
            // empty array before the first push.
            if (!day.isArray()) day = pf::Value(pf::Array());
            day.asArray()->push_back(pf::Value(bet));
        }
    }

    pf::Dictionary result;
    result.set("Count", pf::Value(count));
    result.set("Bets", pf::Value(std::move(days)));
    return ZVTaskResult::successResultWithData(pf::Value(std::move(result)));
}
