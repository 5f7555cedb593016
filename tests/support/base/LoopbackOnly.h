// The test programs resolve only loopback names (LoopbackOnly.cpp): a lookup of any other host
// fails the running test. The test main calls these, so that every test program links the guard.
#pragma once

namespace pftest {
void resolveLoopbackOnly();
// Points every service address of the application (the API, pictures, statistics, the
// recommended apps, push registration, feedback) at a closed port of this machine, through the
// environment, unless the variable is set already. A test's own server takes its place through
// pftest::pointServiceAt (ServiceAddress.h), whose override wins over the environment. A picture
// a widget shows, a statistics upload started by the way, never goes to a built-in address of the
// outside world.
void pointServicesAtNoServer();
}  // namespace pftest
