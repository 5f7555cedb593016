/*
 * Checks that an OpenPlatformServices installed through a ScreenServices replacement is what
 * ShareLibraryServices::shared returns. It loads platform parameter rows and passes the uid on to
 * OpenPlatformFactory. It builds platforms from the registered classes. Its cached instances last
 * only while the uid stays the same.
 */
#include <gtest/gtest.h>

#include "share/OpenPlatform/OpenPlatformServices.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "support/share/PlatformTest.h"
#include "ui/ScreenServices.h"

namespace {

TEST(OpenPlatformServices, StandsBehindTheApiLayersSeam) {
    ScreenServices::Replacement library({.shareLibrary = std::make_shared<OpenPlatformServices>()});
    auto services = ShareLibraryServices::shared();
    // If the replacement were not what shared() hands out, every later check would exercise some
    // other implementation.
    ASSERT_TRUE(std::dynamic_pointer_cast<OpenPlatformServices>(services));
    OpenPlatformFactory::registerPlatformClass(5, [] { return pf::make<sharetest::TestPlatform>(); });
    // Rows are indexed by platform type. Ten rows fill only index 5, so asking for type 10 falls
    // past the end and yields nothing.
    std::vector<ShareLibraryServices::OpenPlatformParams> rows(10);
    rows[5] = {5, "人人网", "key5", "secret5", "https://cb.example/5", 1};
    services->loadWithOpenPlatformParams(rows);
    services->setUid(std::string("u1"));
    EXPECT_EQ(OpenPlatformFactory::getUid(), "u1");

    auto object = services->getOpenPlatformInstance(5);
    auto platform = std::dynamic_pointer_cast<OpenPlatformBase>(object);
    ASSERT_TRUE(platform);
    EXPECT_EQ(platform->platformName(), "人人网");
    EXPECT_EQ(platform->accountInfo()->consumerKey, "key5");
    EXPECT_TRUE(platform->picShare());
    EXPECT_EQ(platform->maxCountPerPageOfFriendsList(), 100);
    EXPECT_FALSE(services->getOpenPlatformInstance(10));

    services->setUid(std::string("u1"));
    EXPECT_EQ(services->getOpenPlatformInstance(5), object);  // same user: the cache stays
    services->setUid(std::nullopt);
    EXPECT_EQ(OpenPlatformFactory::getUid(), OpenPlatformFactory::kDefaultUid);
    // Moving to the default uid drops the cached instance, so a new platform object is built for
    // type 5.
    EXPECT_NE(services->getOpenPlatformInstance(5), object);
    // Unregistering the class and resetting the factory keep later tests from meeting this
    // platform or its cached instance.
    OpenPlatformFactory::registerPlatformClass(5, nullptr);
    OpenPlatformFactory::instance().reset();
}

}  // namespace
