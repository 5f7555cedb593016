/*
 * Checks the envelope and hands on the raw bytes; the static helper rebuilds the summary from
 * those bytes later.
 */
#include "api/InfoSummaryDataResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "api/ResponseBuilding.h"

pf::Ref<ZVTaskResult> InfoSummaryDataResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    if (!envelope(data, failure)) return failure;
    // The success carries the bytes, not parsed objects, so nothing in the payload is checked
    // here.
    return ZVTaskResult::successResultWithData(pf::Value(data));
}

pf::Ref<pf::Object> InfoSummaryDataResponseParser::infoSummaryWithData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return nullptr;
    const pf::Array* list = JsonAddition::safeObjectForKey(payload(*env), "list").asArray();
    // Zero elements, several elements, or no list at all give null, the same as a failed envelope.
    if (!list || list->size() != 1) return nullptr;
    return ResponseBuilding::infoSummary((*list)[0]);
}
