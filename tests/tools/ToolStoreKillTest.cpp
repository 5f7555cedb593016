// The tool store killed at random moments while it adds tools and replaces the whole list: the
// file always opens, the list is never half replaced, and every write that returned is there.
#include <gtest/gtest.h>

#include "pf/foundation/FileManager.h"
#include "support/base/KillLoop.h"
#include "tools/JVDB_Tool.h"

namespace {
pf::Ref<JVLocalToolRecord> numberedRecord(int64_t i, const std::string& version) {
    auto t = pf::make<JVTool>();
    t->setToolId("t" + std::to_string(i));
    t->setName("tool " + std::to_string(i));
    t->setVersion(version);
    auto r = JVLocalToolRecord::initWithJVTool(t);
    r->setOrder(int32_t(i));
    return r;
}
}  // namespace

TEST(ToolStoreKill, EveryReturnedWriteSurvivesTheKill) {
    auto probe = pf::make<JVDB_Tool>();
    std::string path = probe->DBFilePath();
    probe.reset();
    for (const char* side : {"", "-wal", "-shm"})
        if (pf::FileManager::exists(path + side)) pf::FileManager::remove(path + side);

    pftest::killLoop(
        [&](int64_t i) {
            static pf::Ref<JVDB_Tool> store = [] {
                auto s = pf::make<JVDB_Tool>();
                s->create();
                return s;
            }();
            // Every tenth write replaces the whole list with "r" versions of the tools so far.
            if (i % 10 == 9) {
                JVDB_Tool::RecordArray all;
                for (int64_t j = 0; j <= i; ++j) all.push_back(numberedRecord(j, "r" + std::to_string(i)));
                return store->replaceAllToolRecord(all);
            }
            return store->insertToolRecord({numberedRecord(i, "v" + std::to_string(i))});
        },
        [&](int64_t last) {
            auto store = pf::make<JVDB_Tool>();
            ASSERT_TRUE(store->create());
            auto tools = store->getLocalToolDictionaryOfUser("");
            for (int64_t i = 0; i <= last; ++i) ASSERT_TRUE(tools.count("t" + std::to_string(i))) << i;
            // A replacement is all or nothing: the tools it covered carry one version.
            std::string replaced;
            for (int64_t i = 0; i <= last; ++i) {
                const std::string& v = tools["t" + std::to_string(i)]->version();
                if (v[0] == 'r' && replaced.empty()) replaced = v;
            }
            if (!replaced.empty()) {
                for (int64_t i = 0; i <= std::stoll(replaced.substr(1)); ++i)
                    EXPECT_EQ(tools["t" + std::to_string(i)]->version(), replaced) << i;
            }
        });
}
