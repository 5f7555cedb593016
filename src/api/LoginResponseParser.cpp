/*
 * Unwraps the envelope and builds a JVUser from the payload. A null payload gives a null result,
 * and a user that fails to build gives a success carrying null data.
 */
#include "api/LoginResponseParser.h"

#include "model/JVUser.h"

pf::Ref<ZVTaskResult> LoginResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    const pf::Value& body = payload(*env);
    if (body.isNull()) return nullptr;
    auto user = JVUser::userWithDictionary(body);
    return ZVTaskResult::successResultWithData(user ? pf::Value(user) : pf::Value());
}
