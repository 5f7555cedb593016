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
#include "support/api/ApiServerFixture.h"
#include "support/api/Recorders.h"
#include "support/base/ServiceAddress.h"

namespace apptest {

using pftest::RecordingPresenter;
using pftest::ResultObserver;

// The API fixture with the outside services (feedback, push) at the same test server.
class ServiceTest : public apitest::ApiServerTest {
protected:
    void SetUp() override {
        ApiServerTest::SetUp();
        outside_.pointServiceAt("FeedbackServiceURL", server.baseUrl());
        outside_.pointServiceAt("PushServiceURL", server.baseUrl());
    }
    void TearDown() override {
        outside_.restore();
        ApiServerTest::TearDown();
    }

private:
    pftest::ScopedConfiguration outside_;
};

inline std::string gb(const std::string& utf8) { return pf::text::utf8ToGb18030(utf8).value_or(""); }

}  // namespace apptest
