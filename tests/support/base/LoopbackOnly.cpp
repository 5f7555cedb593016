// The test programs' getaddrinfo: only this machine's loopback names resolve; and the services'
// addresses at a closed port of this machine until a test gives its own.
//
// A test talks to its own servers on 127.0.0.1 (the test HTTPS server, the in-process portal);
// a host name of the outside world in a test (a picture URL of a sample reply, a service's
// default address) would send the test to the network, to wait on a resolver and depend on
// what is out there. Such a lookup fails the running test, naming the host, and answers that the
// name is unknown without asking anyone.
#include <dlfcn.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/base/LoopbackOnly.h"

namespace {

using GetAddrInfo = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);

bool isLoopbackName(const char* node) {
    if (!node) return true;  // a listening socket's own address
    const std::string name(node);
    if (name == "localhost" || name == "ip6-localhost" || name == "::1" || name.ends_with(".localhost")) return true;
    // Dotted IPv4 of 127.0.0.0/8.
    if (name.starts_with("127.") && name.find_first_not_of("0123456789.") == std::string::npos) return true;
    return false;
}

}  // namespace

namespace pftest {

void resolveLoopbackOnly() {}

void pointServicesAtNoServer() {
    constexpr const char* kNoServer = "https://127.0.0.1:9";
    const struct {
        const char* variable;
        const char* path;
    } services[] = {
        {"K5_API_BASE_URL", ""},
        {"K5_IMAGE_HOST", "/"},
        {"K5_OBJECT_STORAGE_IMAGE_HOST", "/"},
        {"K5_RESIZING_CDN_PREFIX", "/i/"},
        {"K5_MORE_APPS_URL", ""},
        {"K5_PUSH_URL", ""},
        {"K5_FEEDBACK_URL", ""},
        {"QUANTAFLOW_RECEIVER_URL", "/receiver"},
        {"QUANTAFLOW_ACTIVATION_URL", "/receiver"},
    };
    for (const auto& s : services) setenv(s.variable, (std::string(kNoServer) + s.path).c_str(), 0);
}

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
