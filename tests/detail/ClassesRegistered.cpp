// The info screen, its block cells and what they build on are found by name, as in the application
// after its start.
#include "detail/DetailRegistration.h"
#include "support/base/BeforeAllTests.h"

const pftest::BeforeAllTests registered(registerDetailClasses);
