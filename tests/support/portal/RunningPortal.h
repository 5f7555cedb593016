// A local portal serving on a free loopback port for the life of the object, with its own data
// folder (fresh certificates and a freshly seeded database). It makes the portal's CA the HTTP
// client's extra trusted CA, so TLS verification stays on, and puts back the one it found when it
// goes. The latest RunningPortal's CA is the one trusted.
//
//     pftest::RunningPortal portal;               // control endpoint on
//     auto url = portal->baseUrl() + "/login/id_key_get.json";
//     portal::Fault fault;
//     fault.path = "/login/login.json";
//     fault.resCode = 14;
//     portal->addFault(fault);
#pragma once

#include <memory>
#include <optional>

#include "portal/Portal.h"
#include "support/base/TempDir.h"
#include "support/net/TrustedCa.h"

namespace pftest {

class RunningPortal {
public:
    explicit RunningPortal(portal::Options options = defaultOptions());
    ~RunningPortal();

    portal::Portal* operator->() { return portal_.get(); }
    portal::Portal& get() { return *portal_; }
    const std::string& dataFolder() const { return data_.path(); }

    static portal::Options defaultOptions();  // control endpoint enabled, everything else default

private:
    TempDir data_{"pfportal"};
    std::unique_ptr<portal::Portal> portal_;
    std::optional<TrustedCa> trustedCa_;
};

}  // namespace pftest
