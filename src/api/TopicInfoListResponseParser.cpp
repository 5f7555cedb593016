/*
 * Checks the reply envelope, fails on a missing payload, then builds summaries from data/list. The
 * Topic entry is added only when ResponseBuilding yields an object, so a reply without a topic
 * still succeeds with just "Infos".
 */
#include "api/TopicInfoListResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "api/ResponseBuilding.h"

pf::Ref<ZVTaskResult> TopicInfoListResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    const pf::Value& body = payload(*env);
    if (body.isNull()) return unexpected();
    pf::Dictionary out;
    out.set("Infos", pf::Value(ResponseBuilding::infoSummaries(JsonAddition::safeObjectForKey(body, "list"))));
    if (auto topic = ResponseBuilding::object("Topic", JsonAddition::safeObjectForKey(body, "topic")))
        out.set("Topic", pf::Value(topic));
    return ZVTaskResult::successResultWithData(pf::Value(std::move(out)));
}
