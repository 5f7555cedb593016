// The check around every test that it leaves the process as it found it
// (support/base/ProcessState.h, run by the test main): each setting a test can leave behind is
// named with its value before and after, and a leaking test fails by its own name, in a child of
// the forking runner and in one process alike. This program links the platform, the kit and the
// API layer, so every layer's watches are on here.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "api/ApiServices.h"
#include "api/DeviceInitIdRefetcher.h"
#include "api/RunInfo.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/net/HttpConfiguration.h"
#include "pf/runtime/Reachability.h"
#include "support/api/Recorders.h"
#include "support/api/SessionAsFound.h"
#include "support/base/Installed.h"
#include "support/base/ProcessState.h"
#include "support/base/ServiceAddress.h"
#include "support/net/TrustedCa.h"
#include "support/zvkits/ConsoleSink.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
namespace state = pftest::ProcessState;

// A process-wide service with a static setter and getter, as the program's seams have.
std::shared_ptr<int>& checkedServiceSlot() {
    static auto* service = new std::shared_ptr<int>;
    return *service;
}
void setCheckedService(std::shared_ptr<int> service) { checkedServiceSlot() = std::move(service); }
std::shared_ptr<int> checkedService() { return checkedServiceSlot(); }

RunInfo& session() { return ApiServices::currentRunInfo(); }

// A test's fault: `leave` changes one thing and does not put it back (a scope kept by something
// that outlives the test, or a bare setter), and answers how to put it back afterwards.
struct Leak {
    const char* fault;
    std::vector<std::string> named;  // what the difference says
    std::function<std::function<void()>()> leave;
};

// Ends a scope the fault kept alive.
template <class Scope>
std::function<void()> ending(Scope* scope) {
    return [scope] { delete scope; };
}

// The session changed under a scope of the session kept alive.
std::function<void()> inSession(const std::function<void(RunInfo&)>& change) {
    auto* kept = new pftest::SessionAsFound;
    change(session());
    return ending(kept);
}

const std::vector<Leak>& leaks() {
    static const std::vector<Leak> cases = {
        {"a CA left trusted",
         {"the CA the HTTP client trusts (pftest::TrustedCa): before \"\", after \"/nowhere/ca.pem\""},
         [] { return ending(new pftest::TrustedCa("/nowhere/ca.pem")); }},
        {"a proxy left set",
         {"the HTTP client's proxy: before \"\", after \"http://127.0.0.1:9\""},
         [] {
             pf::HttpConfiguration::setProxy("http://127.0.0.1:9");
             return std::function<void()>([] { pf::HttpConfiguration::setProxy(""); });
         }},
        {"a console sink left in place",
         {"the console's sink (pftest::ConsoleSink): before standard error, after a function ("},
         [] { return ending(new pftest::ConsoleSink([](std::string_view) {})); }},
        {"a log level left set",
         {"the log's level (pftest::LogLevel): before 7, after 3"},
         [] { return ending(new pftest::LogLevel(3)); }},
        {"another network left in place",
         {"the network's status (pf::Reachability): before "},
         [] {
             auto& network = pf::Reachability::shared();
             const auto found = network.currentStatus();
             network.setStatus(found == pf::Reachability::ReachableViaWWAN ? pf::Reachability::ReachableViaWiFi
                                                                           : pf::Reachability::ReachableViaWWAN);
             return std::function<void()>([found] { pf::Reachability::shared().setStatus(found); });
         }},
        {"a setting left stored",
         {"the settings store's key \"ProcessStateCheckKey\": before (absent), after \"留下\""},
         [] {
             pf::UserDefaults::standard().setObject(pf::Value("留下"), "ProcessStateCheckKey");
             return std::function<void()>(
                 [] { pf::UserDefaults::standard().removeObjectForKey("ProcessStateCheckKey"); });
         }},
        {"a configuration value left overridden",
         {"the configuration's override of \"ProcessStateCheckKey\": before (absent), after \"https://127.0.0.1:9\""},
         [] {
             auto* configuration = new pftest::ScopedConfiguration;
             configuration->pointServiceAt("ProcessStateCheckKey", "https://127.0.0.1:9");
             return ending(configuration);
         }},
        {"an environment variable of the configuration left set",
         {"the environment's variable K5_PROCESS_STATE_CHECK: before (absent), after \"1\""},
         [] {
             setenv("K5_PROCESS_STATE_CHECK", "1", 1);
             return std::function<void()>([] { unsetenv("K5_PROCESS_STATE_CHECK"); });
         }},
        {"an installed service's scope kept alive",
         {"the pftest::Installed scopes alive: before none, after 1, made at tests/api/ProcessStateCheckTest.cpp:",
          "before none, after the object at"},
         [] { return ending(new pftest::Installed(&setCheckedService, &checkedService, std::make_shared<int>(1))); }},
        {"a service replaced again by the code after its scope ended",
         {"before none, after the object at"},
         [] {
             { const pftest::Installed asFound(&setCheckedService, &checkedService); }
             setCheckedService(std::make_shared<int>(2));
             return std::function<void()>([] { setCheckedService(nullptr); });
         }},
        {"a replacement of the shared services kept alive",
         {"the replacements of shared services in place (ScreenServices, ApiServices, pf::PlatformServices): before "
          "0, after 1"},
         [] {
             return ending(
                 new ApiServices::Replacement({.alertPresenter = std::make_shared<pftest::RecordingPresenter>()}));
         }},
        {"a user left signed in",
         {"the session's (RunInfo) user: before none, after user \"10001\""},
         [] {
             return inSession([](RunInfo& info) {
                 auto user = pf::make<JVUser>();
                 user->setUserId("10001");
                 info.setUser(user);
             });
         }},
        {"accounts left on the device",
         {"the session's (RunInfo) accounts: before none, after [\"10002\"]"},
         [] {
             return inSession([](RunInfo& info) {
                 auto user = pf::make<JVUser>();
                 user->setUserId("10002");
                 info.setUsers(std::make_shared<std::vector<pf::Ref<JVUser>>>(1, user));
             });
         }},
        {"a device key left",
         {"the session's (RunInfo) device key: before none, after set (#"},
         [] { return inSession([](RunInfo& info) { info.setEncryptedKey("0123456789abcdef"); }); }},
        {"the forced login's reason left",
         {"the session's (RunInfo) forced login's reason: before \"\", after \"被踢下线\""},
         [] { return inSession([](RunInfo& info) { info.setForceLoginReason("被踢下线"); }); }},
        {"an unread counter left",
         {"the session's (RunInfo) unread count mentionDiscuss: before 0, after 4"},
         [] { return inSession([](RunInfo& info) { info.setUnreadMentionDiscussCount(4); }); }},
        {"a flag of the session left",
         {"the session's (RunInfo) cellularNetworkPlayAllowed: before true, after false"},
         [] {
             session().setCellularNetworkPlayAllowed(false);
             return std::function<void()>([] { session().setCellularNetworkPlayAllowed(true); });
         }},
        {"the device key's refetcher left made",
         {"the device key's refetcher (DeviceInitIdRefetcher): before not made, after made"},
         [] {
             DeviceInitIdRefetcher::sharedInstance();
             return std::function<void()>([] { DeviceInitIdRefetcher::resetSharedInstance(); });
         }},
    };
    return cases;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

TEST(ProcessStateCheck, NamesEachSettingATestLeavesWithItsValueBeforeAndAfter) {
    for (const auto& leak : leaks()) {
        SCOPED_TRACE(leak.fault);
        const state::Snapshot before = state::take();
        const auto putBack = leak.leave();
        const auto left = state::differences(before, state::take());
        putBack();
        for (const auto& words : leak.named) EXPECT_THAT(left, Contains(HasSubstr(words))) << joined(left);
        EXPECT_EQ(joined(state::differences(before, state::take())), "") << "put back";
    }
}

TEST(ProcessStateCheck, ASettingChangedAndPutBackIsNoDifference) {
    const state::Snapshot before = state::take();
    {
        const pftest::LogLevel level(2);
        const pftest::TrustedCa ca("/nowhere/ca.pem");
        const pftest::SessionAsFound kept;
        session().setUnreadMessageCount(9);
        pf::UserDefaults::standard().setObject(pf::Value(1), "ProcessStateCheckKey");
        pf::UserDefaults::standard().removeObjectForKey("ProcessStateCheckKey");
    }
    EXPECT_EQ(joined(state::differences(before, state::take())), "");
}

// A sign-in adds its account to the session's list in place: the scope of the session keeps the
// accounts as they were, not the list.
TEST(ProcessStateCheck, TheSessionsScopeKeepsTheAccountsAListChangedInPlaceHeld) {
    const pftest::SessionAsFound outer;
    auto account = [](const char* id) {
        auto user = pf::make<JVUser>();
        user->setUserId(id);
        return user;
    };
    session().setUsers(std::make_shared<std::vector<pf::Ref<JVUser>>>(1, account("10001")));
    const state::Snapshot before = state::take();
    {
        const pftest::SessionAsFound kept;
        session().users()->insert(session().users()->begin(), account("10002"));
    }
    EXPECT_EQ(joined(state::differences(before, state::take())), "");
}

// Runs this program as a child with `arguments`, answering its exit status and everything it wrote.
std::pair<int, std::string> runThisProgram(const std::string& arguments) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "PF_PROCESS_STATE_LEAKER=1 '" + self + "' " + arguments + " 2>&1";
    FILE* child = popen(command.c_str(), "r");
    if (!child) return {-1, "popen failed"};
    std::string output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, child)) output.append(buffer, n);
    const int status = pclose(child);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(ProcessStateCheck, ALeakingTestFailsByItsOwnNameInEitherRunner) {
    for (const char* runner : {"--gtest_filter=ProcessStateLeaker.LeavesTheLogLevelAndAnUnreadCount",
                               "--pf_each=ProcessStateLeaker.LeavesTheLogLevelAndAnUnreadCount"}) {
        SCOPED_TRACE(runner);
        const auto [status, output] = runThisProgram(runner);
        EXPECT_NE(status, 0);
        EXPECT_THAT(output, HasSubstr("[  FAILED  ] ProcessStateLeaker.LeavesTheLogLevelAndAnUnreadCount"));
        EXPECT_THAT(output, HasSubstr("the log's level (pftest::LogLevel): before 7, after 1"));
        EXPECT_THAT(output, HasSubstr("the pftest::Installed scopes alive: before none, after 1, made at "
                                      "tests/api/ProcessStateCheckTest.cpp:"));
        EXPECT_THAT(output, HasSubstr("the session's (RunInfo) unread count message: before 0, after 5"));
    }
}

// The fault ALeakingTestFailsByItsOwnNameInEitherRunner runs in a child: a level set by a scope
// nothing ends, and a counter of the session set bare.
TEST(ProcessStateLeaker, LeavesTheLogLevelAndAnUnreadCount) {
    if (!std::getenv("PF_PROCESS_STATE_LEAKER")) GTEST_SKIP() << "a fault for the check's own test to run in a child";
    new pftest::LogLevel(1);
    session().setUnreadMessageCount(5);
}

}  // namespace
