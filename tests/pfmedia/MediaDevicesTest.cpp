#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "pf/media/MediaDevices.h"

// The interactive host loads the media framework at start-up so that the first sound or video a
// person starts does not stall the screen: the loading must happen away from the caller's thread.
TEST(MediaDevicesTest, PreparingLoadsTheFrameworkAwayFromTheCallersThread) {
    auto loadedOn = std::make_shared<std::promise<std::thread::id>>();
    auto loaded = loadedOn->get_future();
    pf::MediaDevices::prepareInBackground([loadedOn] { loadedOn->set_value(std::this_thread::get_id()); });
    ASSERT_EQ(loaded.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_NE(loaded.get(), std::this_thread::get_id());
    EXPECT_TRUE(pf::MediaDevices::isPrepared());
}
