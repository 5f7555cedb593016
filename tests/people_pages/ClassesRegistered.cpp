// The people and messages screens, and the compose screens they open by name, are found by name
// as in the application after its start.
#include "compose/screens/ComposeScreensRegistration.h"
#include "people/screens/PeopleScreensRegistration.h"
#include "support/base/BeforeAllTests.h"

const pftest::BeforeAllTests registered([] {
    registerPeopleScreenClasses();
    registerComposeScreenClasses();
});
