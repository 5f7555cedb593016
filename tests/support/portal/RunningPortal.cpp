/*
 * Starts a portal in its own temporary data folder unless the options name one, throws with the
 * portal's error when start fails, then trusts the portal's CA until destruction stops it.
 */
#include "support/portal/RunningPortal.h"

#include <stdexcept>

namespace pftest {

portal::Options RunningPortal::defaultOptions() {
    portal::Options options;
    options.enableControl = true;
    return options;
}

RunningPortal::RunningPortal(portal::Options options) {
    if (options.dataFolder.empty()) options.dataFolder = data_.path();
    portal_ = std::make_unique<portal::Portal>(std::move(options));
    std::string error;
    if (!portal_->start(&error)) throw std::runtime_error("local portal did not start: " + error);
    trustedCa_.emplace(portal_->caPath());
}

RunningPortal::~RunningPortal() { portal_->stop(); }

}  // namespace pftest
