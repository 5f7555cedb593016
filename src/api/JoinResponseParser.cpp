/*
 * Builds a Vote from the payload's "res" and fails when none builds; a Comment is added when one
 * builds.
 */
#include "api/JoinResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/ResponseBuilding.h"

pf::Ref<ZVTaskResult> JoinResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    const pf::Value& body = payload(*env);
    // A payload that is not a dictionary skips building and fails the same way as a "res" that
    // builds no Vote.
    pf::Ref<pf::Object> vote =
        body.isDictionary() ? ResponseBuilding::object("Vote", JsonAddition::safeObjectForKey(body, "res")) : nullptr;
    if (!vote) {
        ZVLogInfo("JoinResponseParser 返回数据格式不正确");
        return unexpected();
    }
    pf::Dictionary out;
    out.set("res", pf::Value(vote));
    // A missing or unbuildable "comment" is simply left out; it does not fail the reply.
    if (auto comment = ResponseBuilding::object("Comment", JsonAddition::safeObjectForKey(body, "comment")))
        out.set("comment", pf::Value(comment));
    return ZVTaskResult::successResultWithData(pf::Value(std::move(out)));
}
