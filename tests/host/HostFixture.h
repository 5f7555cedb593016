// Every host test runs against its own Xvfb with GTK initialised and the main run loop on GLib.
#pragma once

#include <gtest/gtest.h>

#include "pf/host/Host.h"
#include "support/host/HostAtRest.h"
#include "support/host/XvfbDisplay.h"

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        display = pftest::XvfbDisplay::shared();
        ASSERT_TRUE(display->ok()) << display->failure();
        ASSERT_TRUE(pf::Host::initializeGtk());
    }
    // What the host owes the test (its pages' web processes ending, the display's answers to its
    // windows) comes within the test, not in a later one's loop.
    void TearDown() override { EXPECT_TRUE(pftest::hostAtRest()) << "a web process outlived its page"; }
    std::shared_ptr<pftest::XvfbDisplay> display;
};
