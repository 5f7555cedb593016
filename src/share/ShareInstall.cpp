#include "share/ShareInstall.h"

#include "share/Messenger/OpenApiServices.h"
#include "share/OpenPlatform/OpenPlatformServices.h"
#include "share/ShareRegistration.h"

namespace ShareInstall {

void install() {
    OpenPlatformServices::install();
    OpenApiServices::sharedInstance();
    registerShareClasses();
}

}  // namespace ShareInstall
