#include "api/UserListResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/ResponseBuilding.h"
#include "model/JVUser.h"

pf::Ref<ZVTaskResult> UserListResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    const pf::Value& body = payload(*env);
    if (!body.isDictionary()) return unexpected();
    pf::Dictionary byName;
    for (const pf::Value& item : ResponseBuilding::objects("JVUser", JsonAddition::safeObjectForKey(body, "list"))) {
        auto user = pf::cast<JVUser>(item.asObject());
        if (!user) continue;
        if (user->nickname().empty()) {
            ZVLogError("获取好友列表，nickname长度为0");
            continue;
        }
        byName.set(user->nickname(), item);
    }
    return ZVTaskResult::successResultWithData(pf::Value(std::move(byName)));
}
