// The UI kit's classes and what they build on are found by name, as in the application after its
// start.
#include "support/base/BeforeAllTests.h"
#include "ui/UiKitRegistration.h"

const pftest::BeforeAllTests registered(registerUiKitClasses);
