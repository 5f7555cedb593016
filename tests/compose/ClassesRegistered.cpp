// The reply parsers and model classes the compose layer asks for are found by name, as in the
// application after its start.
#include "api/ApiRegistration.h"
#include "support/base/BeforeAllTests.h"

const pftest::BeforeAllTests registered(registerApiClasses);
