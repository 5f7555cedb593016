// Every parser the request table names, the betting calls' included, is found by name, as in the
// application after its start.
#include "api/ApiRegistration.h"
#include "betting/parsers/BettingParsersRegistration.h"
#include "support/base/BeforeAllTests.h"

const pftest::BeforeAllTests registered([] {
    registerApiClasses();
    registerBettingParserClasses();
});
