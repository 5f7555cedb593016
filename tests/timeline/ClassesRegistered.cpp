// The timeline's rows and screens and what they build on are found by name, as in the application
// after its start.
#include "support/base/BeforeAllTests.h"
#include "timeline/TimelineRegistration.h"

const pftest::BeforeAllTests registered(registerTimelineClasses);
