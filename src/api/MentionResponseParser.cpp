/*
 * Resolves a mention reply to one model object. It is a Source when the payload has "source",
 * otherwise a JVUser from "user", and the unexpected-reply result when there is neither. A null
 * payload gives no result.
 */
#include "api/MentionResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "api/ResponseBuilding.h"

pf::Ref<ZVTaskResult> MentionResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    const pf::Value& body = payload(*env);
    if (body.isNull()) return nullptr;
    const pf::Value& source = JsonAddition::safeObjectForKey(body, "source");
    // When both keys are present, "source" takes precedence.
    if (!source.isNull())
        return ZVTaskResult::successResultWithData(pf::Value(ResponseBuilding::object("Source", source)));
    const pf::Value& user = JsonAddition::safeObjectForKey(body, "user");
    if (!user.isNull()) return ZVTaskResult::successResultWithData(pf::Value(ResponseBuilding::object("JVUser", user)));
    return unexpected();
}
