// The people and messages classes and what they build on are found by name, as in the application
// after its start.
#include "people/screens/PeopleScreensRegistration.h"
#include "support/base/BeforeAllTests.h"

const pftest::BeforeAllTests registered(registerPeopleScreenClasses);
