/*
 * Registers the betting module. It first registers the modules it builds on (its parsers, the
 * detail screens, the account screens), then, once per process, its own block cell and its screen
 * and view classes with their base classes.
 */
#include "betting/BettingRegistration.h"

#include <mutex>

#include "account/AccountRegistration.h"
#include "betting/JVBetsInfoBlockCell.h"
#include "betting/centre/JVGameListViewController.h"
#include "betting/matches/JVDropdownSelectView.h"
#include "betting/matches/JVGroupSelectView.h"
#include "betting/matches/JVGuessDetailViewController.h"
#include "betting/matches/JVGuessListViewController.h"
#include "betting/parsers/BettingParsersRegistration.h"
#include "betting/share/JVBetShareViewController.h"
#include "detail/DetailRegistration.h"
#include "detail/blocks/JVInfoBlockCellFactory.h"
#include "pf/foundation/ClassRegistry.h"

void registerBettingClasses() {
    // These three calls run on every call, outside the once flag, so repeated calls rely on each
    // of them tolerating being called again.
    registerBettingParserClasses();
    registerDetailClasses();
    registerAccountClasses();
    // std::call_once runs the block below a single time, even when several threads call at once.
    static std::once_flag once;
    std::call_once(once, [] {
        // 41 is JVBetsInfoBlockCell::kBlockType, the block type that cellWithBlock and
        // heightWithBlock accept.
        JVInfoBlockCellFactory::add<JVBetsInfoBlockCell>(41);
        pf::ClassRegistry::add<JVGameListViewController, JVBetShareViewController>();
        pf::ClassRegistry::add<JVDropdownSelectView, pf::View>();
        pf::ClassRegistry::add<JVGroupSelectView, pf::View>();
        pf::ClassRegistry::add<JVGuessDetailViewController, JVBetShareViewController>();
        pf::ClassRegistry::add<JVGuessListViewController, JVBetShareViewController>();
        pf::ClassRegistry::add<JVBetShareViewController, JVRichViewController>();
    });
}
