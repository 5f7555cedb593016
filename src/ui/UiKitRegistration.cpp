/*
 * Registers the API layer's classes on every call. It then adds three UI kit classes to
 * pf::ClassRegistry under their base classes, once per process through std::call_once.
 */
#include "ui/UiKitRegistration.h"

#include <mutex>

#include "api/ApiRegistration.h"
#include "pf/foundation/ClassRegistry.h"
#include "ui/JVPlayBarView.h"
#include "ui/JVSubscribeCellView.h"
#include "ui/JovaBaseViewController.h"

void registerUiKitClasses() {
    registerApiClasses();
    static std::once_flag once;
    std::call_once(once, [] {
        pf::ClassRegistry::add<JVPlayBarView, pf::View>();
        pf::ClassRegistry::add<JVSubscribeCellView, pf::TableViewCell>();
        pf::ClassRegistry::add<JovaBaseViewController, ZVViewController>();
    });
}
