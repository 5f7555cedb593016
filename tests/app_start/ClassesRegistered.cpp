// Every class of the application is found by name, as after the application's start.
#include "app/delegate/AppRegistration.h"
#include "support/base/BeforeAllTests.h"

const pftest::BeforeAllTests registered(registerApplicationClasses);
