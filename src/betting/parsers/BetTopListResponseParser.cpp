/*
 * Turns a leader-board reply into board types, ranked users and the user's rank among friends,
 * after the shared envelope check; entries that fail to parse are skipped and never take a rank.
 */
#include "betting/parsers/BetTopListResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "model/BetCategory.h"
#include "model/BetUser.h"

pf::Ref<ZVTaskResult> BetTopListResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    const pf::Value& body = payload(*env);
    if (!body.isDictionary()) return unexpected();

    pf::Array categories;
    if (const pf::Array* list = JsonAddition::safeObjectForKey(body, "indexList").asArray())
        for (const pf::Value& item : *list)
            if (auto category = BetCategory::categoryWithDictionary(item)) categories.push_back(pf::Value(category));

    pf::Array users;
    pf::Ref<BetUser> previous;
    if (const pf::Array* list = JsonAddition::safeObjectForKey(body, "dataList").asArray()) {
        for (const pf::Value& item : *list) {
            auto user = BetUser::userWithDictionary(item);
            if (!user) continue;
            // A tie is checked against the previous kept user only, so a shared rank needs equal
            // points to sit next to each other in reply order. Any other user's rank is its
            // position, users.size() + 1: points 50, 50, 50, 40 give ranks 1, 1, 1, 4.
            bool tie = previous && previous->points() == user->points();
            user->setRank(tie ? previous->rank() : int32_t(users.size()) + 1);
            users.push_back(pf::Value(user));
            previous = user;
        }
    }

    pf::Dictionary result;
    if (!categories.empty()) result.set("Categories", pf::Value(std::move(categories)));
    if (!users.empty()) result.set("Users", pf::Value(std::move(users)));
    result.set("MyRank", pf::Value(JsonAddition::safeObjectForKey(body, "myRank").longLongValue()));
    return ZVTaskResult::successResultWithData(pf::Value(std::move(result)));
}
