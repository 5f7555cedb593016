// The tools and the betting screens they open, and what they build on, are found by name, as in the
// application after its start.
#include "betting/BettingRegistration.h"
#include "support/base/BeforeAllTests.h"
#include "tools/ToolsRegistration.h"

const pftest::BeforeAllTests registered([] {
    registerToolsClasses();
    registerBettingClasses();
});
