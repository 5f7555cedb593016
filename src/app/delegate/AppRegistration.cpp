#include "app/delegate/AppRegistration.h"

#include <mutex>
#include <thread>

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

namespace {

std::mutex backgroundLock;
std::thread background;

void registerEveryModule() {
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

}  // namespace

void registerApplicationClasses() {
    {
        // The registrations never run on two threads at once: some modules' tables take no lock.
        std::lock_guard guard(backgroundLock);
        if (background.joinable()) background.join();
    }
    registerEveryModule();
}

void registerApplicationClassesInBackground() {
    std::lock_guard guard(backgroundLock);
    if (!background.joinable()) background = std::thread(registerEveryModule);
}
