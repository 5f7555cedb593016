// A test HTTPS server standing in for the API server (APIBaseURL() points at it), a manual
// clock, a recording alert presenter and an observer of task results (from tests/support/api),
// for the request task, the request hub and the login engine.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/AlertPresenter.h"
#include "api/ApiServices.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/Text.h"
#include "pf/net/CookieStorage.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/RunLoop.h"
#include "support/api/Recorders.h"
#include "support/api/SessionAsFound.h"
#include "support/base/SettingsAsFound.h"
#include "support/base/ServiceAddress.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"
#include "support/runtime/Idle.h"
#include "support/runtime/ManualClockFixture.h"

namespace apitest {

using pftest::NotificationCounter;
using pftest::RecordingPresenter;
using Observer = pftest::ResultObserver;

inline std::string decrypt(const std::string& hex, const std::string& hexKey) {
    auto cipher = pf::text::hexDecode(hex);
    auto key = pf::text::hexDecode(hexKey);
    if (!cipher || !key) return "<not hex>";
    auto plain = pf::Crypto::aes128EcbDecrypt(*cipher, *key);
    return plain ? plain->toString() : "<does not decrypt>";
}

inline pftest::ScriptedResponse json(const std::string& body, int status = 200) {
    return {.status = status, .body = body, .contentType = "application/json"};
}

class ApiServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        serverCa_.emplace(server.caFile());
        api_.pointServiceAt("APIBaseURL", server.baseUrl());
    }
    void TearDown() override {
        // The cookies the test's server set go with it: they are the host's, whatever the port.
        pf::CookieStorage::shared().deleteCookiesForUrl(server.baseUrl());
        api_.restore();
        serverCa_.reset();
    }
    bool pump(const std::function<bool()>& done) { return pf::RunLoop::main().runUntil(done, 10.0); }
    // Runs until nothing is left in hand, for checks that something did not happen. A task may
    // stay registered on purpose (a forced-update reply keeps its task).
    void settle() { pftest::runUntilIdle({.waitForTasks = false}); }

    pftest::SettingsAsFound settings_;  // the stored accounts and keys a sign-in writes
    pftest::SessionAsFound session_;
    pftest::ManualClockFixture clock;
    pftest::TestHttpServer server;
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    ApiServices::Replacement presenterInPlace{{.alertPresenter = presenter}};
    pf::Ref<Observer> observer = pf::make<Observer>();

private:
    std::optional<pftest::TrustedCa> serverCa_;
    pftest::ScopedConfiguration api_;
};

}  // namespace apitest
