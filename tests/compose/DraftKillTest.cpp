// Drafts killed at random moments while they are saved (with their voice clip moved in, as the
// send queue keeps a failed item) and autosaved: every draft folder reads, and every save that
// returned is there with its clip.
#include <gtest/gtest.h>

#include <string>

#include "compose/DraftManager.h"
#include "pf/foundation/FileManager.h"
#include "support/base/KillLoop.h"

namespace {
pf::Ref<Draft> draft(const std::string& id, const std::string& text) {
    auto d = pf::make<Draft>();
    d->setDraftId(id);
    d->setText(text);
    d->setType(2);
    d->setSaveTime(1.7e9);
    return d;
}
}  // namespace

TEST(DraftKill, EveryReturnedSaveSurvivesTheKill) {
    const std::string user = "killed";
    DraftManager::removeAllDraftsForUserId(user);

    pftest::killLoop(
        [&](int64_t i) {
            const std::string id = std::to_string(1000 + i);
            auto saved = draft(id, "failed post " + std::to_string(i));
            std::string clip = pf::joinPath(DraftManager::getSendingDraftFileDir(), id + ".amr");
            if (!pf::FileManager::writeFile(clip, std::string_view("#!AMR\n"))) return false;
            saved->setAudioFilePath(clip);
            saved->setDuration(1.5);
            return DraftManager::saveDraft(saved, user) &&
                   DraftManager::autoDraft(draft("1", "autosave " + std::to_string(i)), user);
        },
        [&](int64_t last) {
            auto folders = pf::FileManager::contentsOfDirectory(DraftManager::userDraftsDirectory(user));
            auto drafts = DraftManager::draftsWithUserId(user);
            if (last < 0) return;
            ASSERT_TRUE(folders);
            // Every folder with a record reads (a killed save may leave a folder with only its clip).
            size_t withRecord = 0;
            for (const auto& name : *folders) {
                if (pf::FileManager::isFile(
                        pf::joinPath(pf::joinPath(DraftManager::userDraftsDirectory(user), name), "draft.plist")))
                    ++withRecord;
                EXPECT_EQ(name.find("damaged"), std::string::npos) << name;
            }
            EXPECT_EQ(drafts.size(), withRecord);
            for (int64_t i = 0; i <= last; ++i) {
                auto d = DraftManager::draftWithDraftId(std::to_string(1000 + i), user);
                ASSERT_TRUE(d) << i;
                EXPECT_EQ(d->text(), "failed post " + std::to_string(i));
                EXPECT_FALSE(d->audioFilePath().empty()) << i;  // read back only when the clip is there
            }
            auto autosaved = DraftManager::draftWithDraftId("1", user);
            ASSERT_TRUE(autosaved);
            EXPECT_GE(std::stoll(autosaved->text().substr(9)), last);
        },
        {.rounds = 25});
}
