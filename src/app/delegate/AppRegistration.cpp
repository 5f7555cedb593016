#include "app/delegate/AppRegistration.h"

#include <condition_variable>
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
#include "people/screens/PeopleScreensRegistration.h"
#include "share/ShareRegistration.h"
#include "timeline/TimelineRegistration.h"
#include "tools/ToolsRegistration.h"
#include "ui/UiKitRegistration.h"

namespace {

// The background registration's state: the main thread waits for its work, not for its thread,
// whose ending (its heap and stack handed back) is a few milliseconds more of a start.
std::mutex backgroundLock;
std::condition_variable backgroundDone;
bool backgroundStarted = false;
bool backgroundRunning = false;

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
        std::unique_lock lock(backgroundLock);
        backgroundDone.wait(lock, [] { return !backgroundRunning; });
    }
    registerEveryModule();
}

void registerApplicationClassesInBackground() {
    std::lock_guard guard(backgroundLock);
    if (backgroundStarted) return;
    backgroundStarted = backgroundRunning = true;
    std::thread([] {
        registerEveryModule();
        // Told under the lock: once a waiter has it, this thread touches nothing of the program's.
        std::lock_guard done(backgroundLock);
        backgroundRunning = false;
        backgroundDone.notify_all();
    }).detach();
}
