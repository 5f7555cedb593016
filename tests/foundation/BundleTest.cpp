/*
 * Checks Bundle and Device. Bundle::main reads the application's Info.plist values. A Bundle over
 * a temporary folder resolves resources, prefers the @2x file, refuses paths that leave the
 * folder, and has an empty info dictionary when no Info.plist is present. Device::current reports
 * the phone defaults and shortens its height while short screen is on.
 */
#include <gtest/gtest.h>

#include "pf/foundation/Bundle.h"
#include "pf/foundation/Device.h"
#include "pf/foundation/FileManager.h"
#include "support/base/TempDir.h"

using pf::Bundle;
using pf::FileManager;

TEST(Bundle, MainReadsTheInfoValues) {
    Bundle& bundle = Bundle::main();
    EXPECT_TRUE(FileManager::isFile(bundle.resourcePath() + "/Info.plist")) << bundle.resourcePath();
    EXPECT_EQ(bundle.bundleIdentifier(), "com.k5.community");
    EXPECT_EQ(bundle.bundleName(), "K5");
    EXPECT_EQ(bundle.bundleVersion(), "4.2.0");
    EXPECT_EQ(bundle.shortVersionString(), "4.2.0");
    // The display name and the three custom keys come from the same dictionary, and a key that is
    // absent answers a null Value.
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleDisplayName"), pf::Value("K5社区"));
    EXPECT_TRUE(bundle.objectForInfoDictionaryKey("NoSuchKey").isNull());
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("OutAppName"), pf::Value("K5社区"));
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("ShareAppIdentifier"), pf::Value("k5community"));
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("InAppName"), pf::Value("K5社区"));
    // The main Info.plist is expected to hold exactly ten keys, so adding or removing one fails
    // this line.
    EXPECT_EQ(bundle.infoDictionary().size(), 10u);
}

TEST(Bundle, ResourcesPreferDoubleScale) {
    pftest::TempDir dir;
    for (const char* f :
         {"icon.png", "icon@2x.png", "plain.png", "emoji/smile.png", "emoji/smile@2x.png", "theme.plist"}) {
        // The parent folder of each file is made by cutting the path at its last '/'. For a
        // top-level file that is the temporary folder itself.
        FileManager::createDirectory(pf::joinPath(dir.path(), f).substr(0, pf::joinPath(dir.path(), f).rfind('/')));
        ASSERT_TRUE(FileManager::writeFile(pf::joinPath(dir.path(), f), std::string_view("x")));
    }
    // A folder named like a resource must not be answered as one.
    ASSERT_TRUE(FileManager::createDirectory(dir.file("folder.png")));
    Bundle bundle(dir.path());
    const struct {
        const char* name;
        const char* type;
        const char* subdirectory;
        const char* found;  // nullptr: not found
    } cases[] = {
        {"icon", "png", "", "icon@2x.png"},
        {"plain", "png", "", "plain.png"},
        {"icon.png", "", "", "icon@2x.png"},
        {"theme", "plist", "", "theme.plist"},
        {"smile", "png", "emoji", "emoji/smile@2x.png"},
        {"smile", "png", "", nullptr},
        {"missing", "png", "", nullptr},
        {"folder", "png", "", nullptr},
        {"../icon", "png", "", nullptr},
        {"icon", "png", "../", nullptr},
        {"icon", "png", "/etc", nullptr},
    };
    for (const auto& c : cases) {
        auto path = bundle.pathForResource(c.name, c.type, c.subdirectory);
        if (c.found) {
            EXPECT_EQ(path, dir.file(c.found)) << c.name;
        } else {
            EXPECT_FALSE(path) << c.name << " " << path.value_or("");
        }
    }
    // The folder has no Info.plist (only theme.plist), so the dictionary is empty and the
    // identifier is the empty string.
    EXPECT_TRUE(bundle.infoDictionary().empty());
    EXPECT_EQ(bundle.bundleIdentifier(), "");
}

// The defaults are a 320 by 568 screen at scale 2. Short screen changes only the height, to 480.
TEST(Device, PhoneDefaultsAndShortScreen) {
    pf::Device& device = pf::Device::current();
    EXPECT_EQ(device.model(), "iPhone");
    EXPECT_EQ(device.systemName(), "Linux");
    EXPECT_FALSE(device.systemVersion().empty());
    EXPECT_FALSE(device.machine().empty());
    EXPECT_EQ(device.screenWidth(), 320.0f);
    EXPECT_EQ(device.screenHeight(), 568.0f);
    EXPECT_EQ(device.screenScale(), 2.0f);
    device.setShortScreen(true);
    EXPECT_TRUE(device.isShortScreen());
    EXPECT_EQ(device.screenHeight(), 480.0f);
    // Short screen is switched off again. The model set just after stays "iPhone Simulator" on the
    // process-wide device.
    device.setShortScreen(false);
    device.setModel("iPhone Simulator");
    EXPECT_EQ(device.model(), "iPhone Simulator");
}
