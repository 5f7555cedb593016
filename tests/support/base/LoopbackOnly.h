// The test programs resolve only loopback names (LoopbackOnly.cpp): a lookup of any other host
// fails the running test. The test main calls this so that every test program links the guard.
#pragma once

namespace pftest {
void resolveLoopbackOnly();
}  // namespace pftest
