// Shared pieces of the tool manager tests: a manager against the test HTTPS server under a
// manual clock, a recorder of "Notification_DownloadToolItem" and tool and row builders.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

#include "pf/foundation/FileManager.h"
#include "model/JVToolServices.h"
#include "pf/runtime/Notification.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Reachability.h"
#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Thread.h"
#include "support/base/Installed.h"
#include "support/base/NetworkStatus.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"
#include "support/runtime/ManualClockFixture.h"
#include "support/tools/ZipBuilder.h"
#include "tools/JVDB_Tool.h"
#include "tools/JVToolManager.h"

namespace tooltest {

struct Event {
    std::string phase;
    std::string object;
    bool onMain = false;
    double percent = -1;
    bool unzip = false;
    bool hasItem = false;
    bool hasTool = false;
};

inline pf::Ref<JVTool> makeTool(const std::string& id, const std::string& version, const std::string& url,
                                int32_t type = 2) {
    auto t = pf::make<JVTool>();
    t->setToolId(id);
    t->setName("tool " + id);
    t->setVersion(version);
    t->setActUrl(url);
    t->setType(type);
    return t;
}

inline void storeRow(const pf::Ref<JVTool>& tool, const std::string& installedVersion, int32_t state,
                     const std::string& path = "", int32_t order = 0) {
    auto row = JVLocalToolRecord::initWithJVTool(tool);
    row->setVersion(installedVersion);
    row->setPath(path);
    row->setOrder(order);
    tool->setLocalToolStateNoUpdateDB(state);
    ASSERT_TRUE(JVDB_Tool::instance()->insertToolRecord({row}));
}

class ToolManagerTest : public ::testing::Test {
    // The tools' services as they were: the manager installs its own when it is made.
    const pftest::Installed toolServices_{&JVToolServices::install, &JVToolServices::current};
    // The network the tests suspend and resume downloads on.
    const pftest::NetworkStatus network_;

protected:
    void SetUp() override {
        pf::Reachability::shared().setStatus(pf::Reachability::ReachableViaWiFi);
        // The tool store is the device's, shared by every test of the process: each starts
        // without stored tools and leaves none.
        JVDB_Tool::instance()->deleteAllToolRecord();
        manager = JVToolManager::instance();
        pf::Reachability::shared().stopMonitoring();
        manager->setUpgradeRecorder([this](const std::string& id, const std::string&) { upgradeEvents.push_back(id); });
        manager->setPromptPresenter([this](std::function<void(int)> clicked) {
            ++prompts;
            promptAnswer = std::move(clicked);
        });
        observer = pf::NotificationCenter::defaultCenter().addObserverForName(
            JVTool::kDownloadToolItemNotification, {}, [this](const pf::Notification& n) {
                const auto& info = n.userInfo();
                events.push_back({info["result"].stringValue(), n.object().stringValue(), pf::Thread::isMainThread(),
                                  info.has("percent") ? info["percent"].doubleValue() : -1.0, info["unzip"].boolValue(),
                                  info.has("item"), info.has("tool")});
            });
    }
    void TearDown() override {
        release();
        pf::NotificationCenter::defaultCenter().removeObserver(observer.get());
        JVToolManager::releaseInstance();
        // What the released manager still reports (the pauses of the downloads it stopped, posted
        // to the main loop) reaches no one here rather than the next test's recorder.
        pftest::drainRunLoop();
        JVDB_Tool::instance()->deleteAllToolRecord();
        server.stop();
    }

    // Answers `path` with `body`, each request held until release() while `hold` is set.
    void serve(const std::string& path, std::string body, bool hold = false) {
        auto gate = gate_;
        server.respond(path, [body = std::move(body), hold, gate](const pftest::RecordedRequest&) {
            if (hold) gate.wait();
            return pftest::ScriptedResponse{.status = 200, .body = body, .contentType = "application/zip"};
        });
    }
    void release() {
        if (!released_) {
            released_ = true;
            gatePromise_.set_value();
        }
    }

    size_t count(const std::string& phase, const std::string& object = "") const {
        size_t n = 0;
        for (const auto& e : events) n += e.phase == phase && (object.empty() || e.object == object);
        return n;
    }
    bool runUntilPhase(const std::string& phase, const std::string& object, size_t times = 1, double seconds = 30) {
        return pftest::runUntil([&] { return count(phase, object) >= times; }, seconds);
    }
    // The phases of one tool in order, progress reports folded into one.
    std::vector<std::string> phasesOf(const std::string& object) const {
        std::vector<std::string> out;
        for (const auto& e : events) {
            if (e.object != object) continue;
            if (!out.empty() && out.back() == e.phase && e.phase == JVToolManager::kKeyOfDownloadProgress) continue;
            out.push_back(e.phase);
        }
        return out;
    }

    pftest::ManualClockFixture clock;
    pftest::TestHttpServer server;
    const pftest::TrustedCa trusted_{server.caFile()};
    pf::Ref<JVToolManager> manager;
    pf::Ref<pf::Object> observer;
    std::vector<Event> events;
    std::vector<std::string> upgradeEvents;
    int prompts = 0;
    std::function<void(int)> promptAnswer;

private:
    std::promise<void> gatePromise_;
    std::shared_future<void> gate_ = gatePromise_.get_future().share();
    bool released_ = false;
};

}  // namespace tooltest
