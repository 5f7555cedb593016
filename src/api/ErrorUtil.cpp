/*
 * Turns server replies into pf::Error values in the kJovaResponseErrorDomain domain.
 * errorWithResponseDic reads "resCode" and "resReason" from a dictionary reply and maps known
 * codes to fixed texts through descriptionWithCode. A reply that is no dictionary goes to
 * errorWithUnexpectedResponse instead. errorWithoutResult and isWithoutResult make and recognize
 * the code-998 error, which carries no user info.
 */
#include "api/ErrorUtil.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"

namespace {
constexpr const char* kFailureReasonKey = "NSLocalizedFailureReason";
}

// Codes 13, 16 and 999 share one fixed text. Any code not listed returns the server's reason
// unchanged, even when that reason is empty.
std::string ErrorUtil::descriptionWithCode(int64_t code, const std::string& reason) {
    switch (code) {
        case 13:
        case 16:
        case 999: return "网络请求失败";
        case 104: return "用户名或密码错误";
        case 105: return "该用户已被锁定";
        case 111: return "这名字太逆天";
        case 1002: return "内容不河蟹";
        case 2004: return "未激活竞猜功能";
        default: return reason;
    }
}

pf::Error ErrorUtil::errorWithResponseDic(const pf::Value& response) {
    const pf::Dictionary* envelope = response.asDictionary();
    if (!envelope) return errorWithUnexpectedResponse();
    const pf::Value& reason = JsonAddition::safeObjectForKey(*envelope, "resReason");
    const pf::Value& resCode = JsonAddition::safeObjectForKey(*envelope, "resCode");

    // Without a "resCode" the error keeps code 999 and the fixed network-failure text, and any
    // "resReason" is ignored.
    int64_t code = kUnexpectedResponseCode;
    std::string description = "网络请求失败";
    if (!resCode.isNull()) {
        code = resCode.longLongValue();
        description = descriptionWithCode(code, reason.stringValue());
    }
    pf::Dictionary info;
    info.set(pf::Error::kLocalizedDescriptionKey, description);
    // Both keys get the same mapped text, so a reader of either key sees the same message.
    info.set(kFailureReasonKey, description);
    // Only code 15 also copies "data"/"updateUrl" into the info, and only when it is present.
    // HTTPRequestTask reads that value for its force-update alert.
    if (code == 15) {
        const pf::Value& url =
            JsonAddition::safeObjectForKey(JsonAddition::safeObjectForKey(*envelope, "data"), "updateUrl");
        if (!url.isNull()) info.set("updateUrl", url);
    }
    return pf::Error(kJovaResponseErrorDomain, code, std::move(info));
}

pf::Error ErrorUtil::errorWithUnexpectedResponse() {
    pf::Dictionary info;
    info.set(pf::Error::kLocalizedDescriptionKey, "网络请求失败");
    info.set(kFailureReasonKey, "服务器返回数据格式错误");
    return pf::Error(kJovaResponseErrorDomain, kUnexpectedResponseCode, std::move(info));
}

pf::Error ErrorUtil::errorWithoutResult() { return pf::Error(kJovaResponseErrorDomain, kNoResultCode); }

bool ErrorUtil::isWithoutResult(const std::optional<pf::Error>& error) {
    // The error must match both the domain and code 998. An empty optional gives false.
    return error && error->is(kJovaResponseErrorDomain, kNoResultCode);
}
