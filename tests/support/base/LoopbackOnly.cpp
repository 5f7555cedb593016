// The test programs' getaddrinfo: only this machine's loopback names resolve.
//
// A test talks to its own servers on 127.0.0.1 (the test HTTPS server, the in-process portal);
// a host name of the outside world in a test (a picture URL of a sample reply, a service's
// default address) would send the test to the network, to wait on a resolver and depend on
// what is out there. Such a lookup fails the running test, naming the host, and answers that the
// name is unknown without asking anyone.
#include <dlfcn.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/base/LoopbackOnly.h"

namespace {

using GetAddrInfo = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);

bool isLoopbackName(const char* node) {
    if (!node) return true;   // a listening socket's own address
    const std::string name(node);
    if (name == "localhost" || name == "ip6-localhost" || name == "::1" || name.ends_with(".localhost")) return true;
    // Dotted IPv4 of 127.0.0.0/8.
    if (name.starts_with("127.") && name.find_first_not_of("0123456789.") == std::string::npos) return true;
    return false;
}

}  // namespace

namespace pftest {

void resolveLoopbackOnly() {}

}  // namespace pftest

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** res) {
    if (!isLoopbackName(node)) {
        ADD_FAILURE() << "the test looked up the host name \"" << node
                      << "\": tests reach only their own servers on 127.0.0.1 (TestHttpServer, the portal)";
        return EAI_NONAME;
    }
    static const auto real = reinterpret_cast<GetAddrInfo>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real(node, service, hints, res);
}
