// A test points one of the program's services at its own server through the environment
// variable the program reads (K5_API_BASE_URL, K5_IMAGE_HOST, K5_FEEDBACK_URL, a share
// platform's K5_SHARE_...APIBASE ...), as scripts/run points the program at the local portal.
// Tests set these addresses only here, so that every test gives one back the same way.
//
//   pftest::pointServiceAt("K5_API_BASE_URL", server.baseUrl());   // SetUp
//   pftest::restoreServiceAddress("K5_API_BASE_URL");               // TearDown
#pragma once

#include <string>

namespace pftest {

void pointServiceAt(const std::string& variable, const std::string& address);
// Puts back what the variable held before this process first pointed it anywhere: the closed
// port of this machine that every service starts at in a test (LoopbackOnly.h), or nothing.
void restoreServiceAddress(const std::string& variable);

}  // namespace pftest
