// Signs a demo account of the portal's seed in through the real login engine, as the loading
// screen does, so the screens under test act as that user (or as the guest with type 5).
//
//   ASSERT_TRUE(pftest::signIn(0, "yunzhong", "k5demo123"));   // 云中漫步, user 10001
#pragma once

#include <cstdint>
#include <string>

namespace pftest {

bool signIn(uint32_t loginType, const std::string& username = "", const std::string& password = "");
inline bool signInAsDemoUser() { return signIn(0, "yunzhong", "k5demo123"); }
inline bool signInAsGuest() { return signIn(5); }

}  // namespace pftest
