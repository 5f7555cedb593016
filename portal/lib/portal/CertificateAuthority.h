// The portal's own small certificate authority: on first start it makes a CA and a server
// certificate for 127.0.0.1 and localhost (subjectAltName) in the data folder, and reuses them
// afterwards. Clients trust the portal by adding "ca.pem" to their trusted roots (the application
// reads it from PF_EXTRA_CA_FILE); no client ever switches verification off for it.
#pragma once

#include <string>

namespace portal {

class CertificateAuthority {
public:
    struct Paths {
        std::string caCertificate;      // "ca.pem", what clients trust
        std::string serverCertificate;  // "server.pem"
        std::string serverKey;          // "server-key.pem", readable by the owner only
    };

    // Makes the CA and the server certificate in the folder unless usable ones are already
    // there; false with a reason when the folder cannot be written or OpenSSL fails.
    static bool ensure(const std::string& folder, Paths& paths, std::string* error);
};

}  // namespace portal
