/*
 * Checks the envelope and requires the payload to be a dictionary, then succeeds with its url
 * value, whatever its type.
 */
#include "api/UploadResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "ZVKits/ZVFoundation/ZVLog.h"

pf::Ref<ZVTaskResult> UploadResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    const pf::Value& body = payload(*env);
    // A payload that is not a dictionary is logged and reported as unexpected rather than as an
    // empty success.
    if (!body.isDictionary()) {
        ZVLogInfo("上传附件 返回数据格式不正确");
        return unexpected();
    }
    return ZVTaskResult::successResultWithData(JsonAddition::safeObjectForKey(body, "url"));
}
