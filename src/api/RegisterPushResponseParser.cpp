/*
 * Succeeds with the whole decoded reply only when its "resCode" reads 200; any other code is
 * logged and turned into a failure built from the reply, which is a null value when the data did
 * not decode.
 */
#include "api/RegisterPushResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/ErrorUtil.h"
#include "api/JSON.h"

pf::Ref<ZVTaskResult> RegisterPushResponseParser::parseData(const pf::Data& data) {
    std::optional<pf::Value> decoded = JSON::objectFromJSONData(data);
    pf::Value reply = decoded ? *decoded : pf::Value();
    int32_t code = JsonAddition::safeObjectForKey(reply, "resCode").intValue();
    if (code == 200) return ZVTaskResult::successResultWithData(reply);
    ZVLogError("远程通知注册失败, code = %d", code);
    return ZVTaskResult::failResultWithError(ErrorUtil::errorWithResponseDic(reply));
}
