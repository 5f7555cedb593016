// The share classes and what they build on are found by name, as in the application after its
// start.
#include "share/ShareRegistration.h"
#include "support/base/BeforeAllTests.h"

const pftest::BeforeAllTests registered(registerShareClasses);
