// The host's command socket ($PF_HOST_CONTROL_FD), for programs driven by a tool: see
// Host::setCommandHandler. Internal to the host.
#pragma once

#include <functional>
#include <string>

namespace pf::hostcommands {

// Starts reading commands on the main run loop when the variable names a descriptor.
void start();
void setHandler(std::function<std::string(const std::string&)> handler);

}  // namespace pf::hostcommands
