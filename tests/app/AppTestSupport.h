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
#include "support/net/TestHttpServer.h"
#include "support/runtime/ManualClockFixture.h"

namespace apptest {

class RecordingPresenter : public AlertPresenter {
public:
    struct Alert {
        std::string title, message, cancel;
        std::vector<std::string> others;
        std::function<void(int)> clicked;
    };
    void showAlert(const std::string& title, const std::string& message, const std::string& cancel,
                   const std::vector<std::string>& others, std::function<void(int)> clicked) override {
        alerts.push_back({title, message, cancel, others, std::move(clicked)});
    }
    void openURL(const std::string& url) override { opened.push_back(url); }
    void exitProcess(int) override {}

    std::vector<Alert> alerts;
    std::vector<std::string> opened;
};

class ResultObserver : public pf::Object {
public:
    void onResult(pf::Ref<ZVTaskResult> result, pf::Value context) {
        results.push_back(result);
        contexts.push_back(context);
    }
    std::vector<pf::Ref<ZVTaskResult>> results;
    std::vector<pf::Value> contexts;
};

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
    // A moment of real time on the main loop, for checks that something did not happen.
    void settle(double seconds = 0.3) { pf::RunLoop::main().runUntil([] { return false; }, seconds); }

    pftest::ManualClockFixture clock;
    pftest::TestHttpServer server;
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
};

inline std::string gb(const std::string& utf8) { return pf::text::utf8ToGb18030(utf8).value_or(""); }

}  // namespace apptest
