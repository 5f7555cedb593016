/*
 * Answers the payload's list as the success data, unchanged. A reply that is not JSON is only
 * noted on the console; the envelope alone decides failure.
 */
#include "api/SnycUpSNSAccountParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "api/JSON.h"

pf::Ref<ZVTaskResult> SnycUpSNSAccountParser::parseData(const pf::Data& data) {
    if (!JSON::objectFromJSONData(data)) ZVConsole::write("格式-----------错误？？？？？？？");
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    return ZVTaskResult::successResultWithData(JsonAddition::safeObjectForKey(payload(*env), "list"));
}
