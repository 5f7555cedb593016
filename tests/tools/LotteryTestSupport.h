// Shared pieces of the lottery view and screen tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "model/K6LotteryResult.h"
#include "pf/foundation/Json.h"

namespace lotterytest {

// The draw result a reply's JSON builds; a test whose JSON does not parse fails.
inline pf::Ref<K6LotteryResult> resultFrom(const std::string& json) {
    auto value = pf::Json::parse(json);
    EXPECT_TRUE(value) << json;
    return K6LotteryResult::resultWithDictionary(value.value_or(pf::Value()));
}

}  // namespace lotterytest
