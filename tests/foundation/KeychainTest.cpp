/*
 * Checks the Keychain store of passwords kept as Data under a service and an account. setPassword
 * replaces any earlier value, password gives something that tests false when nothing is stored,
 * and removePassword reports whether anything was removed. The store is a file whose path
 * Keychain::filePath returns. The tests check its permission bits and its folder's, and check that
 * two threads writing at once lose no entry.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/Keychain.h"

using pf::Data;
using pf::Keychain;

namespace {

// Returns the permission bits of path, setuid, setgid and sticky included, or 0 when stat fails,
// so a missing file never matches 0600.
unsigned modeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0;
}

}  // namespace

TEST(Keychain, SetGetRemove) {
    EXPECT_FALSE(Keychain::password("com.k5.community", "alice"));
    ASSERT_TRUE(Keychain::setPassword("com.k5.community", "alice", Data::fromString("first")));
    ASSERT_TRUE(Keychain::setPassword("com.k5.community", "alice", Data::fromString("second")));
    ASSERT_TRUE(Keychain::setPassword("com.k5.community", "bob", Data::fromString("b")));
    ASSERT_TRUE(Keychain::setPassword("other.service", "alice", Data::fromString("o")));

    // The second set for the same pair replaced the first. Entries that differ only in service or
    // only in account stay separate.
    EXPECT_EQ(Keychain::password("com.k5.community", "alice"), Data::fromString("second"));
    EXPECT_EQ(Keychain::password("com.k5.community", "bob"), Data::fromString("b"));
    EXPECT_EQ(Keychain::password("other.service", "alice"), Data::fromString("o"));

    EXPECT_TRUE(Keychain::removePassword("com.k5.community", "alice"));
    // A second removal of the same entry reports false, and removal leaves the other account
    // untouched.
    EXPECT_FALSE(Keychain::removePassword("com.k5.community", "alice"));
    EXPECT_FALSE(Keychain::password("com.k5.community", "alice"));
    EXPECT_EQ(Keychain::password("com.k5.community", "bob"), Data::fromString("b"));
}

TEST(Keychain, FileIsPrivateToTheUser) {
    ASSERT_TRUE(Keychain::setPassword("s", "a", Data::fromString("secret")));
    std::string file = Keychain::filePath();
    EXPECT_EQ(modeOf(file), 0600u);
    std::string folder = file.substr(0, file.rfind('/'));
    EXPECT_EQ(modeOf(folder), 0700u);
    // Only the store file may sit in the folder, so writes leave no temporary or lock files
    // behind.
    EXPECT_EQ(pf::FileManager::contentsOfDirectory(folder), std::vector<std::string>{"keychain.plist"});

    // A folder left open by someone else is closed again at the next write.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    ASSERT_TRUE(Keychain::setPassword("s", "b", Data::fromString("x")));
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST(Keychain, ConcurrentWritersKeepEveryItem) {
    auto writer = [](const std::string& account) {
        for (int i = 0; i < 40; ++i)
            Keychain::setPassword("svc" + std::to_string(i), account, Data::fromString(account + std::to_string(i)));
    };
    // Both threads write the same forty services under different accounts, so a write built from a
    // stale copy of the file would drop the other thread's items.
    std::thread a(writer, "a");
    std::thread b(writer, "b");
    a.join();
    b.join();
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(Keychain::password("svc" + std::to_string(i), "a"), Data::fromString("a" + std::to_string(i)));
        EXPECT_EQ(Keychain::password("svc" + std::to_string(i), "b"), Data::fromString("b" + std::to_string(i)));
    }
}
