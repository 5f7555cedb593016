/*
 * Registers the play bar, the video player and the gallery screen by class name, after the UI kit
 * classes, exactly once no matter how often it is called.
 */
#include "media/MediaRegistration.h"

#include <mutex>

#include "media/JVPlayBar.h"
#include "media/JVPlayerViewController.h"
#include "media/ZVGalleryViewController.h"
#include "pf/foundation/ClassRegistry.h"
#include "ui/UiKitRegistration.h"

void registerMediaClasses() {
    registerUiKitClasses();
    static std::once_flag once;
    std::call_once(once, [] {
        pf::ClassRegistry::add<JVPlayBar, JVPlayBarView>();
        pf::ClassRegistry::add<JVPlayerViewController, pf::ViewController>();
        pf::ClassRegistry::add<ZVGalleryViewController, pf::ViewController>();
    });
}
