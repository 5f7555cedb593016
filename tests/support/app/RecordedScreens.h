// Stands in for every screen the router makes, for the length of one test: each one asked for is
// a RecordedScreen that remembers its class name and parameters, and the list of them tells what
// was opened, in order. Classes registered by the application do not matter here.
//
//   pftest::RecordedScreens screens;
//   router->switchToVCWithType(2, "10001", "", nav);
//   EXPECT_EQ(screens.opened(), (std::vector<std::string>{"JVUserViewController userId=10001"}));
#pragma once

#include <string>
#include <vector>

#include "ZVKits/ZVViewController/ZVViewController.h"
#include "pf/foundation/Value.h"

namespace pftest {

class RecordedScreen : public ZVViewController {
public:
    RecordedScreen(std::string className, pf::Dictionary parameters)
        : className_(std::move(className)), parameters_(std::move(parameters)) {}
    const std::string& className() const { return className_; }
    const pf::Dictionary& parameters() const { return parameters_; }
    // "Class key=value key=value" in the parameters' order.
    std::string summary() const;

private:
    std::string className_;
    pf::Dictionary parameters_;
};

class RecordedScreens {
public:
    RecordedScreens();
    ~RecordedScreens();

    const std::vector<pf::Ref<RecordedScreen>>& screens() const { return screens_; }
    std::vector<std::string> opened() const;
    void clear() { screens_.clear(); }

private:
    std::vector<pf::Ref<RecordedScreen>> screens_;
};

}  // namespace pftest
