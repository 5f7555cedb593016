// Runs a function once before the program's first test, after every static object is made: a
// test folder registers the classes of the modules it tests this way, as the application does at
// its start.
//
//   const pftest::BeforeAllTests registered(registerModelClasses);   // at namespace scope
#pragma once

#include <gtest/gtest.h>

namespace pftest {

class BeforeAllTests {
public:
    explicit BeforeAllTests(void (*setUp)()) { ::testing::AddGlobalTestEnvironment(new Environment(setUp)); }

private:
    class Environment : public ::testing::Environment {
    public:
        explicit Environment(void (*setUp)()) : setUp_(setUp) {}
        void SetUp() override { setUp_(); }

    private:
        void (*setUp_)();
    };
};

}  // namespace pftest
