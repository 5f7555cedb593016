// What a tool driving k5 (the at-rest benchmark) may ask of it through the host's command
// socket (pf::Host::setCommandHandler): nothing is installed unless the host was given one.
//
//   open <ClassName> <JSON parameters>   opens a screen through the router from the top screen
//   open-url <URL>                       hands a URL over, as the desktop does for a deep link
#pragma once

#include "pf/foundation/Object.h"

class AppDelegate;

namespace RemoteCommands {

void install(const pf::Ref<AppDelegate>& delegate);

}  // namespace RemoteCommands
