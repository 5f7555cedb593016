// Process-wide settings of the HTTP client. Certificates and host names are always verified;
// the only knob is an extra CA file trusted in addition to the system's (the local portal's CA).
// The environment variable PF_EXTRA_CA_FILE sets it at start-up. No proxy is taken from the
// environment; one is used only when set here.
#pragma once

#include <string>

namespace pf {

class HttpConfiguration {
public:
    static void setExtraCaFile(const std::string& path);  // "" trusts the system's CAs only
    static std::string extraCaFile();
    static void setProxy(const std::string& proxyUrl);  // "" for a direct connection
    static std::string proxy();
};

}  // namespace pf
