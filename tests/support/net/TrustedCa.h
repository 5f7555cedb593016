// The CA the HTTP client trusts besides the system's (pf::HttpConfiguration's extra CA file), set
// by a test for as long as a scope lives: its server's (the run's test CA, a portal's), or none.
// It is the whole process's: when the scope ends, the file it found goes back, however the test
// ended (a failed ASSERT returns early). Tests set it only through this; the layer check refuses
// pf::HttpConfiguration::setExtraCaFile in tests/ outside tests/support/.
//
//   pftest::TestHttpServer server;
//   const pftest::TrustedCa trusted(server.caFile());
//
//   std::optional<pftest::TrustedCa> trusted_;      // a fixture's member,
//   trusted_.emplace(server.caFile());              // made in SetUp
//
//   const pftest::TrustedCa systemOnly("");          // the system's CAs alone
#pragma once

#include <source_location>
#include <string>

#include "pf/net/HttpConfiguration.h"
#include "support/base/Installed.h"

namespace pftest {

class [[nodiscard]] TrustedCa {
public:
    explicit TrustedCa(const std::string& caFile, std::source_location where = std::source_location::current())
        : trusted_(&pf::HttpConfiguration::setExtraCaFile, &pf::HttpConfiguration::extraCaFile, caFile, where) {}

private:
    Installed trusted_;
};

}  // namespace pftest
