/*
 * Builds Subject objects from the payload's subjectList and Source objects from its sourceList,
 * and answers them as {"subjects", "sources"}. A failed envelope returns its own failure, and a
 * null payload returns no result at all.
 */
#include "api/SearchSAndCResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "api/ResponseBuilding.h"

pf::Ref<ZVTaskResult> SearchSAndCResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    const pf::Value& body = payload(*env);
    if (body.isNull()) return nullptr;
    using JsonAddition::safeObjectForKey;
    pf::Dictionary out;
    out.set("subjects", pf::Value(ResponseBuilding::objects("Subject", safeObjectForKey(body, "subjectList"))));
    out.set("sources", pf::Value(ResponseBuilding::objects("Source", safeObjectForKey(body, "sourceList"))));
    return ZVTaskResult::successResultWithData(pf::Value(std::move(out)));
}
