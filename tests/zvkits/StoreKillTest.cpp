// The per-user settings store and the enciphered entries of the settings file, killed at random
// moments while they write: both always open, and every write that returned is there.
#include <gtest/gtest.h>

#include <string>

#include "ZVKits/ZVFoundation/Security.h"
#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/UserDefaults.h"
#include "support/base/KillLoop.h"
#include "support/base/TempDir.h"

namespace {
// No file named "damaged" in the folder means no store was ever set aside as unreadable.
void expectNothingSetAside(const std::string& folder) {
    auto files = pf::FileManager::contentsOfDirectory(folder);
    ASSERT_TRUE(files);
    for (const auto& name : *files) EXPECT_EQ(name.find("damaged"), std::string::npos) << name;
}
}  // namespace

TEST(StoreKill, PerUserSettingsKeepEveryReturnedWrite) {
    pftest::killLoop(
        [&](int64_t i) {
            // The static store is opened on the first call and reused on every later call of the
            // writer.
            static ZVUserDefaults* store = [] {
                auto* s = new ZVUserDefaults;
                s->setEncryptKey(std::string("kill-test-key"));
                s->prepareWithUser(std::string("killed"));
                return s;
            }();
            // The write counts as returned only if both sets succeed. Keys cycle over 40 names, so
            // later rounds overwrite earlier ones.
            return store->setString("value " + std::to_string(i), "k" + std::to_string(i % 40)) &&
                   store->setInteger(int32_t(i), "last");
        },
        [&](int64_t last) {
            ZVUserDefaults store;
            store.setEncryptKey(std::string("kill-test-key"));
            ASSERT_TRUE(store.prepareWithUser(std::string("killed")));
            // A negative value means no write had returned, so only the opening is checked.
            if (last < 0) return;
            EXPECT_GE(store.integerForKey("last"), last);
            // The last 40 writes each own a distinct key. substr(6) skips "value ", and the stored
            // number may exceed i because a later write can land before the kill.
            for (int64_t i = std::max<int64_t>(0, last - 39); i <= last; ++i) {
                auto v = store.stringForKey("k" + std::to_string(i % 40));
                ASSERT_TRUE(v) << i;
                EXPECT_GE(std::stoll(v->substr(6)), i);
            }
        },
        {.rounds = 30});
    ZVUserDefaults probe;
    probe.prepareWithUser(std::string("killed"));
    std::string path = probe.databaseFilePath();
    // The folder holding the per-user database file is checked for files set aside.
    expectNothingSetAside(path.substr(0, path.rfind('/')));
}

TEST(StoreKill, EncipheredEntriesKeepEveryReturnedWrite) {
    pftest::TempDir dir{"securekill"};
    const std::string file = dir.file("settings.plist");
    const std::optional<std::string> key = std::string("kill-test-key");

    pftest::killLoop(
        [&](int64_t i) {
            static pf::UserDefaults defaults(file);
            Security::setObject(defaults, pf::Value(i), "last", key);
            Security::setObject(defaults, pf::Value("account " + std::to_string(i)), "a" + std::to_string(i % 20), key);
            // An entry counts as written only once synchronize reports success.
            return defaults.synchronize();
        },
        [&](int64_t last) {
            pf::UserDefaults defaults(file);
            if (last < 0) return;
            EXPECT_GE(Security::objectForKey(defaults, "last", key).longLongValue(), last);
            for (int64_t i = std::max<int64_t>(0, last - 19); i <= last; ++i) {
                std::string v = Security::objectForKey(defaults, "a" + std::to_string(i % 20), key).stringValue();
                ASSERT_FALSE(v.empty()) << i;
                // substr(8) skips "account "; as above, a later value than i is allowed.
                EXPECT_GE(std::stoll(v.substr(8)), i);
            }
        },
        {.rounds = 30});
    expectNothingSetAside(dir.path());
}
