/*
 * Maps the feedback service's reply to a task result: text that decodes to exactly "true" succeeds
 * with resCode 0; anything else, undecodable bytes included, fails with resCode -1.
 */
#include "app/FeedbackResponseParser.h"

#include "api/ErrorUtil.h"
#include "pf/foundation/Text.h"

pf::Ref<ZVTaskResult> FeedbackResponseParser::parseData(const pf::Data& data) {
    auto text = pf::text::gb18030ToUtf8(data.toString());
    if (text && *text == "true")
        return ZVTaskResult::successResultWithData(pf::Dictionary{{"resCode", 0}, {"resReason", ""}});
    return ZVTaskResult::failResultWithError(
        ErrorUtil::errorWithResponseDic(pf::Dictionary{{"resCode", -1}, {"resReason", ""}}));
}
