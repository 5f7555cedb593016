// The HTTP configuration as one transfer sees it, taken when the transfer starts. Internal.
#pragma once

#include <memory>
#include <string>

namespace pf::net {

struct ConfigSnapshot {
    std::string extraCaPem;   // the extra CA file's contents, "" when none
    std::string proxy;
};

std::shared_ptr<const ConfigSnapshot> configSnapshot();

}  // namespace pf::net
