// The error of a failed server reply: domain "kJovaResponseErrorDomain", the reply's result
// code, and a description that is a fixed text for the codes that have one, otherwise the
// server's own reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pf/foundation/Error.h"
#include "pf/foundation/Value.h"

class ErrorUtil {
public:
    static constexpr const char* kJovaResponseErrorDomain = "kJovaResponseErrorDomain";
    static constexpr int64_t kUnexpectedResponseCode = 999;

    static std::string descriptionWithCode(int64_t code, const std::string& reason);
    // Any decoded reply (or nothing); a value that is not an envelope gives the malformed-reply error.
    static pf::Error errorWithResponseDic(const pf::Value& response);
    static pf::Error errorWithUnexpectedResponse();
    // A request that ends with no result to give (its account was refused after a silent
    // re-login): a failure its observer shows no message for.
    static constexpr int64_t kNoResultCode = 998;
    static pf::Error errorWithoutResult();
    static bool isWithoutResult(const std::optional<pf::Error>& error);
};
