/*
 * Parses the hot-topic list. Each item of data/list becomes a Topic; an item that fails to build
 * is logged and skipped. A payload without a list array succeeds with an empty array.
 */
#include "api/TopicListParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/JSON.h"
#include "api/ResponseBuilding.h"

pf::Ref<ZVTaskResult> TopicListParser::parseData(const pf::Data& data) {
    // Only writes a console note for data that is not JSON; the envelope check below still decides
    // the failure.
    if (!JSON::objectFromJSONData(data)) ZVConsole::write("格式-----------错误？？？？？？？");
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    pf::Array topics;
    if (const pf::Array* items = JsonAddition::safeObjectForKey(payload(*env), "list").asArray()) {
        for (const pf::Value& item : *items) {
            if (auto topic = ResponseBuilding::object("Topic", item)) topics.push_back(pf::Value(topic));
            else ZVLogWarning("列表项解析结果为空");
        }
    }
    return ZVTaskResult::successResultWithData(pf::Value(std::move(topics)));
}
