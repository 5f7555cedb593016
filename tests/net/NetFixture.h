// Shared set-up of the net tests: an HTTPS test server whose CA the client trusts through
// configuration, an empty cookie jar and a fresh cache in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "pf/net/CookieStorage.h"
#include "pf/net/UrlCache.h"
#include "pf/ui/PlatformServices.h"
#include "support/runtime/ManualClockFixture.h"
#include "support/base/TempDir.h"
#include "support/net/ConnectionRecorder.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"

namespace pftest {

class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        trusted_.emplace(server.caFile());
        pf::CookieStorage::shared().deleteAll();
    }
    void TearDown() override {
        server.stop();
        trusted_.reset();
    }

    TempDir cacheDir{"pfcache"};
    pf::PlatformServices::Replacement cacheInPlace{
        {.urlCache = pf::make<pf::UrlCache>(1 << 20, 8 << 20, cacheDir.path())}};
    TestHttpServer server;
    std::optional<TrustedCa> trusted_;
};

}  // namespace pftest
