/*
 * Creates the messenger glue singleton first, then registers the share subsystem's classes.
 */
#include "share/ShareInstall.h"

#include "share/Messenger/OpenApiServices.h"
#include "share/ShareRegistration.h"

namespace ShareInstall {

void install() {
    OpenApiServices::sharedInstance();
    registerShareClasses();
}

}  // namespace ShareInstall
