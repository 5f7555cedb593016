// The account screens and what they build on are found by name, as in the application after its
// start.
#include "account/AccountRegistration.h"
#include "support/base/BeforeAllTests.h"

const pftest::BeforeAllTests registered(registerAccountClasses);
