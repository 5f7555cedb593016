// The private-message store killed at random moments while it inserts and updates messages:
// the file always opens, and every write that returned is there.
#include <gtest/gtest.h>

#include "PeopleTestSupport.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "pf/foundation/FileManager.h"
#include "support/base/KillLoop.h"

using namespace peopletest;

TEST(PrivateMessageKill, EveryReturnedWriteSurvivesTheKill) {
    const std::string all = ZVSandbox::libPath() + "/PMsg";
    if (pf::FileManager::exists(all)) pf::FileManager::remove(all);
    std::string localId = "17000000000000";
    auto id = [](int64_t i) { return std::to_string(17000000000000 + i); };

    pftest::killLoop(
        [&](int64_t i) {
            static pf::Ref<JVDB_PrivateMessage> store = [] {
                auto s = pf::make<JVDB_PrivateMessage>("killed");
                s->create();
                return s;
            }();
            // A new message, and the one before it marked sent: an insert and an update.
            if (!store->insertMessage({localText("peer", id(i), "message " + std::to_string(i))})) return false;
            return i == 0 || store->updateState(id(i - 1), PrivateMessageLocal::kStateSuccess);
        },
        [&](int64_t last) {
            auto store = pf::make<JVDB_PrivateMessage>("killed");
            ASSERT_TRUE(store->create());
            auto messages = store->getMessages("peer");
            ASSERT_GE(int64_t(messages.size()), last + 1);
            for (int64_t i = 0; i <= last; ++i) {
                EXPECT_EQ(messages[size_t(i)]->text(), "message " + std::to_string(i));
                if (i < last) EXPECT_EQ(messages[size_t(i)]->state(), PrivateMessageLocal::kStateSuccess) << i;
            }
        });
    auto folder = pf::FileManager::contentsOfDirectory(ZVSandbox::libPath() + "/PMsg/killed");
    ASSERT_TRUE(folder);
    for (const auto& name : *folder) EXPECT_EQ(name.find("damaged"), std::string::npos) << name;
}
