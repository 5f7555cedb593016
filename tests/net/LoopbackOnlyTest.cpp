// The test programs resolve only loopback names: a request a test sends to a host of the outside
// world fails that test, naming the host, and leaves no packet on the network.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <netdb.h>

#include "pf/net/HttpConnection.h"
#include "support/net/ConnectionRecorder.h"

TEST(LoopbackOnly, OutsideHostNamesFailTheTestAndResolveToNothing) {
    for (const char* host : {"img.example", "www.example.com", "10.0.0.1"}) {
        addrinfo* found = nullptr;
        int result = 0;
        EXPECT_NONFATAL_FAILURE(result = getaddrinfo(host, "443", nullptr, &found), host);
        EXPECT_EQ(result, EAI_NONAME) << host;
        EXPECT_FALSE(found);
    }
}

TEST(LoopbackOnly, LoopbackNamesResolve) {
    for (const char* host : {"127.0.0.1", "localhost"}) {
        addrinfo* found = nullptr;
        ASSERT_EQ(getaddrinfo(host, "443", nullptr, &found), 0) << host;
        EXPECT_TRUE(found);
        freeaddrinfo(found);
    }
}

// The HTTP client resolves on a thread of its own: the lookup is caught there too.
TEST(LoopbackOnly, TheHttpClientsLookupFailsTheTest) {
    std::shared_ptr<pftest::ConnectionRecorder> rec;
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
        rec = pftest::ConnectionRecorder::run(pf::HttpRequest("https://img.example/a.jpg")), "img.example");
    ASSERT_TRUE(rec);
    EXPECT_FALSE(rec->finished);
    EXPECT_TRUE(rec->error);
}
