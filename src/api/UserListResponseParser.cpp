/*
 * Checks the envelope, then turns data/list into JVUser objects keyed by nickname.
 * ResponseBuilding gets the message to log for a user whose nickname is empty.
 */
#include "api/UserListResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "api/ResponseBuilding.h"
#include "model/JVUser.h"

pf::Ref<ZVTaskResult> UserListResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    const pf::Value& body = payload(*env);
    // A payload that is not a dictionary fails, unlike the topic list parser.
    if (!body.isDictionary()) return unexpected();
    return ZVTaskResult::successResultWithData(pf::Value(ResponseBuilding::keyedByName(
        "JVUser", JsonAddition::safeObjectForKey(body, "list"), &JVUser::nickname, "获取好友列表，nickname长度为0")));
}
