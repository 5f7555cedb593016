/*
 * Registers the compose screens' classes with ClassRegistry, so the router can create them by
 * class, and installs the drafts-list maker, which builds a JVTable_Draft in the given frame. The
 * timeline and media registrations it depends on are called on every call, outside the
 * std::call_once guard; the compose part runs only once.
 */
#include "compose/screens/ComposeScreensRegistration.h"

#include <mutex>

#include "compose/DraftsListMaker.h"
#include "compose/screens/JVATViewController.h"
#include "compose/screens/JVPhotoFilterController.h"
#include "compose/screens/JVSpecialStrFilterViewController.h"
#include "compose/screens/JVTable_Draft.h"
#include "compose/screens/JVWriteViewController.h"
#include "media/MediaRegistration.h"
#include "pf/foundation/ClassRegistry.h"
#include "timeline/TimelineRegistration.h"

void registerComposeScreenClasses() {
    registerTimelineClasses();
    registerMediaClasses();
    static std::once_flag once;
    std::call_once(once, [] {
        pf::ClassRegistry::add<JVATViewController, pf::Object>();
        pf::ClassRegistry::add<JVPhotoFilterController, pf::Object>();
        pf::ClassRegistry::add<JVSpecialStrFilterViewController, pf::Object>();
        pf::ClassRegistry::add<JVWriteViewController, pf::Object>();
        // Other subsystems' pages (the own home page's drafts tab) make the drafts list this way.
        DraftsListMaker::install(
            [](const pf::Rect& frame) -> pf::Ref<pf::Object> { return JVTable_Base::create<JVTable_Draft>(frame); });
    });
}
