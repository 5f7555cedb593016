/*
 * Decodes the reply envelope and fails as the envelope check reports, or as unexpected when the
 * payload is not a dictionary; otherwise it delivers the JVUser objects built from the payload's
 * "list".
 */
#include "api/PopUserListResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "api/ResponseBuilding.h"

pf::Ref<ZVTaskResult> PopUserListResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    const pf::Value& body = payload(*env);
    if (!body.isDictionary()) return unexpected();
    return ZVTaskResult::successResultWithData(
        pf::Value(ResponseBuilding::objects("JVUser", JsonAddition::safeObjectForKey(body, "list"))));
}
