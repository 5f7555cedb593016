#include "api/SourceTipResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "api/ResponseBuilding.h"
#include "model/Source.h"

pf::Ref<ZVTaskResult> SourceTipResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    const pf::Value& body = payload(*env);
    if (!body.isDictionary()) return unexpected();
    // Keyed by name first: a later source of the same name replaces an earlier one.
    pf::Dictionary byName =
        ResponseBuilding::keyedByName("Source", JsonAddition::safeObjectForKey(body, "list"), &Source::sourceName,
                                      "获取@中的订阅源列表，订阅源sourceName长度为0");
    return ZVTaskResult::successResultWithData(pf::Value(ResponseBuilding::groupedBySectionLetter(byName)));
}
