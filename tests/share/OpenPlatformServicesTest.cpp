#include <gtest/gtest.h>

#include "share/OpenPlatform/OpenPlatformBridge.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "share/PlatformTestSupport.h"

namespace {

TEST(OpenPlatformBridge, StandsBehindTheApiLayersBridge) {
    OpenPlatformBridge::install();
    auto bridge = ShareLibraryBridge::shared();
    ASSERT_TRUE(std::dynamic_pointer_cast<OpenPlatformBridge>(bridge));
    OpenPlatformFactory::registerPlatformClass(5, [] { return pf::make<sharetest::TestPlatform>(); });
    std::vector<ShareLibraryBridge::OpenPlatformParams> rows(10);
    rows[5] = {5, "人人网", "key5", "secret5", "https://cb.example/5", 1};
    bridge->loadWithOpenPlatformParams(rows);
    bridge->setUid(std::string("u1"));
    EXPECT_EQ(OpenPlatformFactory::getUid(), "u1");

    auto object = bridge->getOpenPlatformInstance(5);
    auto platform = std::dynamic_pointer_cast<OpenPlatformBase>(object);
    ASSERT_TRUE(platform);
    EXPECT_EQ(platform->platformName(), "人人网");
    EXPECT_EQ(platform->accountInfo()->consumerKey, "key5");
    EXPECT_TRUE(platform->picShare());
    EXPECT_EQ(platform->maxCountPerPageOfFriendsList(), 100);
    EXPECT_FALSE(bridge->getOpenPlatformInstance(10));

    bridge->setUid(std::string("u1"));
    EXPECT_EQ(bridge->getOpenPlatformInstance(5), object);   // same user: the cache stays
    bridge->setUid(std::nullopt);
    EXPECT_EQ(OpenPlatformFactory::getUid(), OpenPlatformFactory::kDefaultUid);
    EXPECT_NE(bridge->getOpenPlatformInstance(5), object);
    ShareLibraryBridge::setShared(nullptr);
    OpenPlatformFactory::instance().reset();
}

}  // namespace
