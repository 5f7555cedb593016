#include "share/ShareInstall.h"

#include "share/Messenger/OpenApiServices.h"
#include "share/OpenPlatform/OpenPlatformBridge.h"
#include "share/ShareRegistration.h"

namespace ShareInstall {

void install() {
    OpenPlatformBridge::install();
    OpenApiServices::sharedInstance();
    registerShareClasses();
}

}  // namespace ShareInstall
