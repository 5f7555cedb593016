#include "share/ShareInstall.h"

#include "pf/foundation/ClassRegistry.h"
#include "share/Messenger/OpenApiServices.h"
#include "share/OpenPlatform/OpenPlatformServices.h"
#include "share/screens/JVShareListView.h"
#include "share/screens/JVShareToSNSViewController.h"

namespace ShareInstall {

void install() {
    OpenPlatformServices::install();
    OpenApiServices::sharedInstance();
    // Naming the classes links their registrations into the program.
    static const bool linked = pf::ClassRegistry::isRegistered(pf::demangledName(typeid(JVShareListView))) &&
                               pf::ClassRegistry::isRegistered(pf::demangledName(typeid(JVShareToSNSViewController)));
    (void)linked;
}

}  // namespace ShareInstall
