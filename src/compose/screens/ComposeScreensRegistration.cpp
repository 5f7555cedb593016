#include "compose/screens/ComposeScreensRegistration.h"

#include <mutex>

#include "compose/screens/JVATViewController.h"
#include "compose/screens/JVPhotoFilterController.h"
#include "compose/screens/JVSpecialStrFilterViewController.h"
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
    });
}
