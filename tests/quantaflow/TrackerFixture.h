// A fresh tracker and queue file for each test, a manual clock, readers of the records the
// queue holds, and scripted answers of the local portal's statistics receiver.
#pragma once

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "Quantaflow/DAConfiguration.h"
#include "Quantaflow/DADatabase.h"
#include "Quantaflow/DATracker.h"
#include "pf/foundation/Json.h"
#include "portal/Portal.h"
#include "support/base/ServiceAddress.h"
#include "support/runtime/ManualClockFixture.h"

namespace qftest {

struct StoredRecord {
    int64_t eventId;
    std::optional<int64_t> metricsId;
    std::string text;
    pf::Value json;
};

class TrackerTest : public ::testing::Test {
protected:
    pftest::ManualClockFixture clock{pf::Date(1400000000.0)};
    pf::Ref<DATracker> tracker;
    // The statistics receiver's address, as the test points it.
    pftest::ScopedConfiguration receiver;

    void SetUp() override {
        DATracker::selfDestroy();
        DADatabase::selfDestroy();
        tracker = DATracker::sharedTracker();
        // Nothing leaves the machine: an upload a test does not script is refused at once.
        receiver.pointServiceAt("QuantaflowReceiverURL", "https://127.0.0.1:1/receiver");
    }

    void TearDown() override {
        if (tracker) tracker->waitUntilIdle();
        tracker.reset();
        DATracker::selfDestroy();
        DADatabase::selfDestroy();
        receiver.restore();
    }

    void start(const std::string& key = "QF-0000-000000000001", bool autoUpload = false, bool wifiOnly = false) {
        tracker->startTrackerWithAppKey(key, std::string("4.2.0"), std::string("cc_test"), autoUpload, wifiOnly);
        tracker->waitUntilIdle();
    }

    // A new tracker over the same queue file, as a new process would have.
    void restartTracker() {
        tracker->waitUntilIdle();
        tracker.reset();
        DATracker::selfDestroy();
        tracker = DATracker::sharedTracker();
    }

    std::vector<StoredRecord> records() {
        tracker->waitUntilIdle();
        std::vector<StoredRecord> out;
        sqlite3* db = nullptr;
        sqlite3_open(DADatabase::defaultFilePath().c_str(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT event_id, metrics_id, json_str FROM events ORDER BY event_id", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            StoredRecord r;
            r.eventId = sqlite3_column_int64(s, 0);
            if (sqlite3_column_type(s, 1) != SQLITE_NULL) r.metricsId = sqlite3_column_int64(s, 1);
            r.text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
            auto parsed = pf::Json::parse(std::string_view(r.text).substr(0, r.text.size() - 1));
            EXPECT_TRUE(parsed && r.text.back() == '\n') << r.text;
            if (parsed) r.json = *parsed;
            out.push_back(std::move(r));
        }
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    }

    // The local portal's receiver answers the next upload with this status and body (a body that
    // is not JSON becomes a malformed reply), whatever it made of the upload.
    static void answerNextUpload(portal::Portal& portal, int status, const std::string& body) {
        portal::Fault fault;
        fault.path = "/receiver";
        fault.httpStatus = status;
        if (auto json = pf::Json::parse(body)) fault.data = *json;
        else fault.malformed = true;
        portal.addFault(fault);
    }

    // "s", "c", or the event id of each stored record.
    std::vector<std::string> kinds() {
        std::vector<std::string> out;
        for (const auto& r : records()) {
            std::string type = r.json["dataType"].stringValue();
            out.push_back(type == "e" ? r.json["eventId"].stringValue() : type);
        }
        return out;
    }
};

}  // namespace qftest
