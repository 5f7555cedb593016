/*
 * Turns the answer to a post into a dictionary of up to three built objects: a discussion summary,
 * a Comment and an info summary. A failed envelope returns its own failure, and a payload that is
 * not a dictionary is logged and answered with unexpected(). Keys whose object cannot be built are
 * left out, so a success may carry an empty dictionary.
 */
#include "api/SendResultResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/ResponseBuilding.h"

pf::Ref<ZVTaskResult> SendResultResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    const pf::Value& body = payload(*env);
    if (!body.isDictionary()) {
        ZVLogInfo("发送信息 返回数据格式不正确");
        return unexpected();
    }
    using JsonAddition::safeObjectForKey;
    pf::Dictionary out;
    if (auto discuss = ResponseBuilding::infoSummary(safeObjectForKey(body, "discuss")))
        out.set("discuss", pf::Value(discuss));
    if (auto comment = ResponseBuilding::object("Comment", safeObjectForKey(body, "comment")))
        out.set("comment", pf::Value(comment));
    if (auto info = ResponseBuilding::infoSummary(safeObjectForKey(body, "info"))) out.set("info", pf::Value(info));
    return ZVTaskResult::successResultWithData(pf::Value(std::move(out)));
}
