// The HTTP configuration as one transfer sees it, taken when the transfer starts. Internal.
#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace pf::net {

struct ConfigSnapshot {
    std::string extraCaPem;  // the extra CA file's contents, "" when none
    std::string proxy;
    // The verification store (system CAs plus the extra one), built by the first TLS connection
    // that needs it and shared by every later one: loading the system bundle takes milliseconds.
    mutable std::mutex trustStoreMutex;
    mutable std::shared_ptr<void> trustStore;
};

std::shared_ptr<const ConfigSnapshot> configSnapshot();

}  // namespace pf::net
