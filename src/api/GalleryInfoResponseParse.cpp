/*
 * Opens the reply envelope and returns the ImageItem objects built from the "gallery" entry of its
 * payload. A failed envelope or a payload that is not a dictionary ends early with a failure.
 */
#include "api/GalleryInfoResponseParse.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "api/ResponseBuilding.h"

pf::Ref<ZVTaskResult> GalleryInfoResponseParse::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    // When envelope yields nothing, the result it left in failure is returned as is.
    if (!env) return failure;
    const pf::Value& body = payload(*env);
    // Even a well-formed envelope whose payload is a list or scalar gives the unexpected-reply
    // result.
    if (!body.isDictionary()) return unexpected();
    return ZVTaskResult::successResultWithData(
        pf::Value(ResponseBuilding::objects("ImageItem", JsonAddition::safeObjectForKey(body, "gallery"))));
}
