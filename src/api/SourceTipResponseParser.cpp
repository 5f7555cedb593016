#include "api/SourceTipResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/ResponseBuilding.h"
#include "model/Source.h"

pf::Ref<ZVTaskResult> SourceTipResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    const pf::Value& body = payload(*env);
    if (!body.isDictionary()) return unexpected();
    // Keyed by name first: a later source of the same name replaces an earlier one.
    pf::Dictionary byName;
    for (const pf::Value& item : ResponseBuilding::objects("Source", JsonAddition::safeObjectForKey(body, "list"))) {
        auto source = pf::cast<Source>(item.asObject());
        if (!source) continue;
        if (source->sourceName().empty()) {
            ZVLogError("获取@中的订阅源列表，订阅源sourceName长度为0");
            continue;
        }
        byName.set(source->sourceName(), item);
    }
    std::vector<std::pair<std::string, pf::Value>> named;
    for (const auto& [name, source] : byName) named.emplace_back(name, source);
    return ZVTaskResult::successResultWithData(pf::Value(ResponseBuilding::groupedBySectionLetter(std::move(named))));
}
