// The statistics queue killed at random moments while it records events and counts sessions:
// the file always opens, and every record and counter that returned is there.
#include <gtest/gtest.h>

#include <string>

#include "Quantaflow/DADatabase.h"
#include "pf/foundation/FileManager.h"
#include "support/base/KillLoop.h"
#include "support/base/TempDir.h"

TEST(DADatabaseKill, EveryReturnedWriteSurvivesTheKill) {
    pftest::TempDir dir{"qfkill"};
    const std::string path = dir.file("quantaflow.sqlite");

    pftest::killLoop(
        [&](int64_t i) {
            static DADatabase db(path);
            int32_t session = 0;
            return db.saveEventWithJsonString("{\"e\":" + std::to_string(i) + "}\n") &&
                   db.incrementSessionNumberByOneAsNewSessionNumber(&session) && session >= int32_t(i + 1);
        },
        [&](int64_t last) {
            DADatabase db(path);
            ASSERT_TRUE(db.isUsable());
            EXPECT_GE(db.eventCount(), last + 1);
            // The session counter counts every returned increment (and those of earlier checks).
            int32_t next = 0;
            ASSERT_TRUE(db.incrementSessionNumberByOneAsNewSessionNumber(&next));
            EXPECT_GE(next, last + 2);
        },
        {.rounds = 30});
    auto files = pf::FileManager::contentsOfDirectory(dir.path());
    ASSERT_TRUE(files);
    for (const auto& name : *files) EXPECT_EQ(name.find("damaged"), std::string::npos) << name;
}
