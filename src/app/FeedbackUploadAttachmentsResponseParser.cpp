/*
 * Turns the upload reply into a task result. The GB 18030 text, parsed as JSON, must be an object
 * with a non-empty string "fileId", which becomes the success data; anything else fails with an
 * error built from a null response.
 */
#include "app/FeedbackUploadAttachmentsResponseParser.h"

#include "api/ErrorUtil.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/Text.h"

pf::Ref<ZVTaskResult> FeedbackUploadAttachmentsResponseParser::parseData(const pf::Data& data) {
    auto text = pf::text::gb18030ToUtf8(data.toString());
    std::optional<pf::Value> reply = text ? pf::Json::parse(*text) : std::nullopt;
    const pf::Value& fileId = reply ? (*reply)["fileId"] : pf::Value::null();
    if (!reply || !reply->isDictionary() || !fileId.isString() || fileId.stringValue().empty())
        return ZVTaskResult::failResultWithError(ErrorUtil::errorWithResponseDic(pf::Value()));
    return ZVTaskResult::successResultWithData(fileId);
}
