/*
 * Builds Trend objects from "dynamicList" and pairs them with "dynamicIds". It fails only when
 * there are neither ids nor any trend.
 */
#include "api/JovaTrendsResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "api/ErrorUtil.h"
#include "api/ResponseBuilding.h"

pf::Ref<ZVTaskResult> JovaTrendsResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    const pf::Value& body = payload(*env);
    pf::Array trends = ResponseBuilding::objects("Trend", JsonAddition::safeObjectForKey(body, "dynamicList"));
    const pf::Value& ids = JsonAddition::safeObjectForKey(body, "dynamicIds");
    pf::Dictionary out;
    // When ids are present, "trends" is set even if it is empty; without ids, only a nonempty list
    // counts as a success.
    if (!ids.isNull()) {
        out.set("trendIds", ids);
        out.set("trends", pf::Value(std::move(trends)));
    } else if (!trends.empty()) {
        out.set("trends", pf::Value(std::move(trends)));
    } else {
        // Nothing to show: the error of the (successful) envelope, code 0 with its reason.
        return ZVTaskResult::failResultWithError(ErrorUtil::errorWithResponseDic(pf::Value(*env)));
    }
    return ZVTaskResult::successResultWithData(pf::Value(std::move(out)));
}
