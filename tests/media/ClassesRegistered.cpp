// The media screens and what they build on are found by name, as in the application after its
// start.
#include "media/MediaRegistration.h"
#include "support/base/BeforeAllTests.h"

const pftest::BeforeAllTests registered(registerMediaClasses);
