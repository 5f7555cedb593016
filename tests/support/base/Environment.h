// The test programs replace setenv and unsetenv with forms that background threads' getenv can
// run beside (Environment.cpp). The test main calls this so that every test program links them.
#pragma once

namespace pftest {
void useThreadSafeEnvironment();
}  // namespace pftest
