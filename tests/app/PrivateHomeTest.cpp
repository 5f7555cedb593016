// Every file and folder the application makes under its home is private to the user, whatever
// the umask of the process that runs it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "Quantaflow/DADatabase.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVLoggerImpl.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "pf/foundation/Keychain.h"
#include "pf/foundation/Sandbox.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/net/CookieStorage.h"
#include "support/base/TempDir.h"

namespace fs = std::filesystem;

TEST(PrivateHome, StoresLogsAndSettingsAreReadableByTheUserOnly) {
    pftest::TempDir home("privatehome");
    const std::string previous = pf::Sandbox::homePath();
    // The shared stores an earlier test of the process opened keep writing where they were
    // opened: they open again in this home, and in the process's own once it is back.
    pf::UserDefaults::resetStandard();
    DADatabase::selfDestroy();
    pf::Sandbox::setHomePath(home.path());
    const mode_t oldMask = ::umask(022);

    ZVUserDefaults store;
    ASSERT_TRUE(store.prepareWithUser(std::string("10086")));
    store.setString(std::string("值"), "key");
    ASSERT_TRUE(DADatabase::sharedDatabase());
    ZVLoggerImpl logger(ZVSandbox::libPath() + "/Logs");
    logger.writeMessage("hello", 6);
    pf::UserDefaults::standard().setObject(pf::Value("v"), "k");
    pf::UserDefaults::standard().synchronize();
    pf::Keychain::setPassword("svc", "acct", pf::Data::fromString("secret"));

    ::umask(oldMask);
    std::vector<std::string> open;
    size_t files = 0;
    for (auto it = fs::recursive_directory_iterator(home.path()); it != fs::recursive_directory_iterator(); ++it) {
        struct stat st {};
        ASSERT_EQ(::lstat(it->path().c_str(), &st), 0);
        const unsigned mode = st.st_mode & 0777;
        if (S_ISDIR(st.st_mode) && mode != 0700)
            open.push_back(it->path().string() + " folder " + std::to_string(mode));
        if (S_ISREG(st.st_mode)) {
            ++files;
            if (mode != 0600) open.push_back(it->path().string() + " file " + std::to_string(mode));
        }
    }
    DADatabase::selfDestroy();
    pf::Sandbox::setHomePath(previous);
    pf::UserDefaults::resetStandard();
    EXPECT_GE(files, 5u);  // ud.db, the statistics queue, log.txt, the settings, the keychain
    EXPECT_TRUE(open.empty()) << [&] {
        std::string all;
        for (const auto& p : open) all += p + "\n";
        return all;
    }();
}
