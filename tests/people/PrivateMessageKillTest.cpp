// The private-message store killed at random moments while it inserts and updates messages:
// the file always opens, and every write that returned is there.
#include <gtest/gtest.h>

#include <map>

#include "PeopleTestSupport.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "pf/foundation/FileManager.h"
#include "support/base/KillLoop.h"

using namespace peopletest;

TEST(PrivateMessageKill, EveryReturnedWriteSurvivesTheKill) {
    const std::string all = ZVSandbox::libPath() + "/PMsg";
    if (pf::FileManager::exists(all)) pf::FileManager::remove(all);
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
            return i == 0 || store->updateState(id(i - 1), PrivateMessageLocal::kStateSent);
        },
        [&](int64_t last) {
            auto store = pf::make<JVDB_PrivateMessage>("killed");
            ASSERT_TRUE(store->create());
            // A write that finished just before the kill but was not reported is written again by
            // the next child: rows may repeat (the reader drops repeats), but none may be missing.
            std::map<std::string, pf::Ref<PrivateMessageLocal>> byId;
            for (auto& m : store->getMessages("peer")) byId[m->msgIdLocal()] = m;
            for (int64_t i = 0; i <= last; ++i) {
                auto it = byId.find(id(i));
                ASSERT_NE(it, byId.end()) << i;
                EXPECT_EQ(it->second->text(), "message " + std::to_string(i));
                if (i < last) {
                    EXPECT_EQ(it->second->state(), PrivateMessageLocal::kStateSent) << i;
                }
            }
        });
    auto folder = pf::FileManager::contentsOfDirectory(ZVSandbox::libPath() + "/PMsg/killed");
    ASSERT_TRUE(folder);
    for (const auto& name : *folder) EXPECT_EQ(name.find("damaged"), std::string::npos) << name;
}
