// The assembled application in a process of its own, as every real start is: the test forks, the
// child launches AppDelegate headless (the main run loop turning on the real clock) against the
// portal the parent runs, does what the test asks and exits; the parent waits for it. Starts of
// one test share the application home, so a second start finds what the first one stored.
// Start nothing in the parent but the portal: threads do not follow a fork.
//
//   pftest::RunningPortal portal;
//   const auto pointed = pftest::pointApplicationAt(portal.get());
//   EXPECT_TRUE(pftest::runApplication([](pftest::StartedApplication& app) {
//       ASSERT_TRUE(app.waitForHome());
//       EXPECT_EQ(app.home()->bannerItems().size(), 4u);
//   }));
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/delegate/AppDelegate.h"
#include "app/screens/K6HomeViewController.h"
#include "portal/Portal.h"

namespace pftest {

// Environment variables set for the programs this process starts, until the scope ends: then
// each holds what it held before, so the tests after it in this process find it as it was.
class [[nodiscard]] ProgramEnvironment {
public:
    ProgramEnvironment() = default;
    ~ProgramEnvironment();
    ProgramEnvironment(ProgramEnvironment&& other) noexcept;
    ProgramEnvironment& operator=(ProgramEnvironment&&) = delete;
    ProgramEnvironment(const ProgramEnvironment&) = delete;
    ProgramEnvironment& operator=(const ProgramEnvironment&) = delete;

    void set(const std::string& name, const std::string& value);

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> before_;
};

// Every origin of the application at the portal (API, push, feedback, recommended apps, images,
// deep-link host, statistics), through the environment the children inherit: a program started
// as a process of its own reads its addresses there, as under scripts/run.
[[nodiscard]] ProgramEnvironment pointApplicationAt(portal::Portal& portal);

class StartedApplication {
public:
    // Launches with the options (a launch push, a launch URL).
    explicit StartedApplication(const pf::Dictionary& launchOptions = {});
    ~StartedApplication();

    AppDelegate& delegate() { return *delegate_; }
    // Turns the main run loop until `done` (real time, generous for a busy machine); false on
    // time-out.
    bool waitFor(const std::function<bool()>& done, double seconds = 60.0);
    // The home screen once entered, and its first home request answered.
    bool waitForHome(double seconds = 60.0);
    pf::Ref<K6HomeViewController> home() const;
    // The screen on top of the root navigation stack.
    pf::Ref<pf::ViewController> topScreen() const;
    // A tap at a screen point, given to the topmost window there.
    void tap(pf::Point screenPoint);
    // A quick one-finger swipe between two screen points, given to the topmost window at the first.
    void swipe(pf::Point from, pf::Point to);
    std::vector<int> exits;

private:
    pf::Ref<AppDelegate> delegate_;
};

// Forks; the child runs `body` and exits with 0 when it recorded no test failure. True when the
// child ended so.
bool runInChild(const std::function<void()>& body);
// The same with an application started in the child.
bool runApplication(const std::function<void(StartedApplication&)>& body, const pf::Dictionary& launchOptions = {});

}  // namespace pftest
