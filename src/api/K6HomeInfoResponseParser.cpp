/*
 * Turns the home-info payload into a dictionary of three model arrays. ResponseBuilding::objects
 * builds each one from the reply's banner, recommended-info and tool lists.
 */
#include "api/K6HomeInfoResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "api/ResponseBuilding.h"

pf::Ref<ZVTaskResult> K6HomeInfoResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    const pf::Value& body = payload(*env);
    // With no payload there is nothing to build, so the reply counts as unexpected rather than as
    // an empty success.
    if (body.isNull()) return unexpected();
    using JsonAddition::safeObjectForKey;
    pf::Dictionary out;
    out.set("banners", pf::Value(ResponseBuilding::objects("InfoBanner", safeObjectForKey(body, "bannerList"))));
    out.set("news",
            pf::Value(ResponseBuilding::objects("RecommendInfoSummary", safeObjectForKey(body, "recommendInfoList"))));
    out.set("tools", pf::Value(ResponseBuilding::objects("JVTool", safeObjectForKey(body, "toolList"))));
    return ZVTaskResult::successResultWithData(pf::Value(std::move(out)));
}
