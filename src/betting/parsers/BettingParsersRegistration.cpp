/*
 * Registers the three betting reply parsers as subclasses of JovaResponseParser in
 * pf::ClassRegistry, after the API layer's classes; std::call_once runs the betting additions only
 * once, from any number of calls or threads.
 */
#include "betting/parsers/BettingParsersRegistration.h"

#include <mutex>

#include "api/ApiRegistration.h"
#include "betting/parsers/BetMatchesResponseParser.h"
#include "betting/parsers/BetTopListResponseParser.h"
#include "betting/parsers/MyBetsResponseParser.h"
#include "pf/foundation/ClassRegistry.h"

void registerBettingParserClasses() {
    // This call sits outside the once-guard, so it runs on every call, not only the first.
    registerApiClasses();
    static std::once_flag once;
    std::call_once(once, [] {
        pf::ClassRegistry::add<BetMatchesResponseParser, JovaResponseParser>();
        pf::ClassRegistry::add<BetTopListResponseParser, JovaResponseParser>();
        pf::ClassRegistry::add<MyBetsResponseParser, JovaResponseParser>();
    });
}
