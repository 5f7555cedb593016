// Shared helpers of the application shell's tests: a test HTTPS server standing in for the API
// server and the outside services, a manual clock and a recording alert presenter.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/AlertPresenter.h"
#include "pf/foundation/Text.h"
#include "pf/net/HttpConfiguration.h"
#include "pf/runtime/RunLoop.h"
#include "support/api/Recorders.h"
#include "support/net/TestHttpServer.h"
#include "support/runtime/Idle.h"
#include "support/runtime/ManualClockFixture.h"

namespace apptest {

using pftest::RecordingPresenter;
using pftest::ResultObserver;

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::HttpConfiguration::setExtraCaFile(server.caFile());
        setenv("K5_API_BASE_URL", server.baseUrl().c_str(), 1);
        setenv("K5_FEEDBACK_URL", server.baseUrl().c_str(), 1);
        setenv("K5_PUSH_URL", server.baseUrl().c_str(), 1);
        AlertPresenter::setShared(presenter);
    }
    void TearDown() override {
        AlertPresenter::setShared(nullptr);
        pf::HttpConfiguration::setExtraCaFile("");
    }
    bool pump(const std::function<bool()>& done) { return pf::RunLoop::main().runUntil(done, 10.0); }
    // Runs until nothing is left in hand, for checks that something did not happen.
    void settle() { pftest::runUntilIdle({.waitForTasks = false}); }

    pftest::ManualClockFixture clock;
    pftest::TestHttpServer server;
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
};

inline std::string gb(const std::string& utf8) { return pf::text::utf8ToGb18030(utf8).value_or(""); }

}  // namespace apptest
