#include "app/delegate/AppRegistration.h"

#include "account/AccountRegistration.h"
#include "api/ApiRegistration.h"
#include "app/AppCoreRegistration.h"
#include "app/screens/AppScreensRegistration.h"
#include "betting/BettingRegistration.h"
#include "betting/parsers/BettingParsersRegistration.h"
#include "compose/screens/ComposeScreensRegistration.h"
#include "detail/DetailRegistration.h"
#include "media/MediaRegistration.h"
#include "model/ModelRegistration.h"
#include "people/PeopleRegistration.h"
#include "people/PeopleScreensRegistration.h"
#include "share/ShareRegistration.h"
#include "timeline/TimelineRegistration.h"
#include "tools/ToolsRegistration.h"
#include "ui/UiKitRegistration.h"

void registerApplicationClasses() {
    // Lowest first; each also registers what it builds on, so the order only reads well.
    registerModelClasses();
    registerApiClasses();
    registerBettingParserClasses();
    registerUiKitClasses();
    registerAppCoreClasses();
    registerShareClasses();
    registerMediaClasses();
    registerPeopleClasses();
    registerTimelineClasses();
    registerAccountClasses();
    registerComposeScreenClasses();
    registerDetailClasses();
    registerBettingClasses();
    registerToolsClasses();
    registerPeopleScreenClasses();
    registerAppScreenClasses();
}
