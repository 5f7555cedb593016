// What the application delegate installs of the share subsystem at start, beside the share
// library (OpenPlatformServices, which the composition root puts behind the API layer's
// ShareLibraryServices): the messenger glue (registered with both clients), and the share board
// and compose screen in the class registry for the router. The delegate then hands every
// opened URL to OpenApiServices::sharedInstance().handleOpenURL.
#pragma once

namespace ShareInstall {

void install();

}  // namespace ShareInstall
