// Every host test runs against its own Xvfb with GTK initialised and the main run loop on GLib.
#pragma once

#include <gtest/gtest.h>

#include "pf/host/Host.h"
#include "support/host/XvfbDisplay.h"

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        display = pftest::XvfbDisplay::shared();
        ASSERT_TRUE(display->ok()) << display->failure();
        ASSERT_TRUE(pf::Host::initializeGtk());
    }
    std::shared_ptr<pftest::XvfbDisplay> display;
};
