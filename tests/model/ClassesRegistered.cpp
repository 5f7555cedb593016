// The model classes are found by name, as in the application after its start.
#include "model/ModelRegistration.h"
#include "support/base/BeforeAllTests.h"

const pftest::BeforeAllTests registered(registerModelClasses);
