#include "support/portal/RunningPortal.h"

#include <cstdlib>
#include <stdexcept>

#include "pf/net/HttpConfiguration.h"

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
    setenv("PF_EXTRA_CA_FILE", portal_->caPath().c_str(), 1);  // for clients configured later
    pf::HttpConfiguration::setExtraCaFile(portal_->caPath());
}

RunningPortal::~RunningPortal() { portal_->stop(); }

}  // namespace pftest
