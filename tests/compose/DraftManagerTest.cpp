// Drafts on disk: save, autosave, read back, list per user, reopen, delete; hostile ids.
#include <gtest/gtest.h>

#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "compose/DraftManager.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/PropertyList.h"
#include "model/JVUser.h"

namespace {

using pf::FileManager;
using pf::Ref;

// This is the send cache, where media wait until a save moves them into a draft folder.
std::string sendCache() { return DraftManager::getSendingDraftFileDir(); }

// The file is written into the send cache, the write is checked, and its path is returned.
std::string makeFile(const std::string& name, std::string_view content = "bytes") {
    const std::string path = pf::joinPath(sendCache(), name);
    EXPECT_TRUE(FileManager::writeFile(path, content));
    return path;
}

// Every field the read-back compares is set, so a field lost on disk shows as a failed
// expectation.
Ref<Draft> newDraft(const std::string& id, double saveTime, const std::string& text = "hello") {
    auto d = pf::make<Draft>();
    d->setDraftId(id);
    d->setSaveTime(saveTime);
    d->setText(text);
    d->setType(2);
    d->setFlag(true);
    d->setOldText("quoted");
    d->setOriginalArticleId("900");
    return d;
}

// The clip and the three image files all start in the send cache, named from the tag, with filter
// type 6.
Ref<Draft> withMedia(Ref<Draft> d, const std::string& tag) {
    d->setAudioFilePath(makeFile(tag + ".amr"));
    d->setDuration(4.5);
    auto image = pf::make<ImageModel>();
    image->setOriginalImage(makeFile(tag + "-o.jpg"));
    image->setEditeImage(makeFile(tag + "-e.jpg"));
    image->setEditeFilterImage(makeFile(tag + "-f.jpg"));
    image->setFiltertype(6);
    d->setAImageModel(image);
    return d;
}

// An explicit save moves the media into Drafts/<user>/<id> under app support. It records
// saveReason, and on reading, every media path points into that folder.
TEST(Drafts, ExplicitSaveMovesMediaAndReadsBack) {
    auto draft = withMedia(newDraft("1700000000", 1700000000.0), "a");
    draft->setSaveReason("manual");
    const std::string clip = draft->audioFilePath();
    ASSERT_TRUE(DraftManager::saveDraft(draft, "u1"));

    const std::string folder = DraftManager::draftDirectory("u1", "1700000000");
    EXPECT_EQ(folder, pf::joinPath(ZVSandbox::appSupportPath(), "Drafts/u1/1700000000"));
    EXPECT_TRUE(FileManager::isFile(pf::joinPath(folder, "draft.plist")));
    EXPECT_FALSE(FileManager::exists(clip));  // moved out of the send cache
    EXPECT_TRUE(FileManager::isFile(pf::joinPath(folder, "a.amr")));

    auto plist = pf::PropertyList::readFile(pf::joinPath(folder, "draft.plist"));
    ASSERT_TRUE(plist);
    EXPECT_EQ((*plist)["saveReason"].stringValue(), "manual");
    EXPECT_EQ((*plist)["draftId"].stringValue(), "1700000000");
    EXPECT_FALSE((*plist)["imageModel"]["originalImage"].isNull());

    auto read = DraftManager::draftWithDraftId("1700000000", "u1");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text(), "hello");
    EXPECT_EQ(read->oldText(), "quoted");
    EXPECT_EQ(read->type(), 2);
    EXPECT_TRUE(read->flag());
    EXPECT_EQ(read->originalArticleId(), "900");
    EXPECT_DOUBLE_EQ(read->saveTime(), 1700000000.0);
    EXPECT_DOUBLE_EQ(read->duration(), 4.5);
    EXPECT_EQ(read->audioFilePath(), pf::joinPath(folder, "a.amr"));
    ASSERT_TRUE(read->aImageModel());
    EXPECT_EQ(read->aImageModel()->editeFilterImage(), pf::joinPath(folder, "a-f.jpg"));
    EXPECT_EQ(read->aImageModel()->filtertype(), 6);
    // Drafts are kept per user, so the same id under u2 is not found.
    EXPECT_FALSE(DraftManager::draftWithDraftId("1700000000", "u2"));  // another user's folder
}

// An autosave leaves the clip where it is, and writes no saveReason even when the draft has one.
TEST(Drafts, AutosaveLeavesMediaInPlace) {
    auto draft = withMedia(newDraft("1700000100", 1700000100.0), "b");
    draft->setSaveReason("ignored");
    const std::string clip = draft->audioFilePath();
    ASSERT_TRUE(DraftManager::autoDraft(draft, "u1"));
    EXPECT_TRUE(FileManager::exists(clip));
    auto plist =
        pf::PropertyList::readFile(pf::joinPath(DraftManager::draftDirectory("u1", "1700000100"), "draft.plist"));
    EXPECT_TRUE((*plist)["saveReason"].isNull());
    auto read = DraftManager::draftWithDraftId("1700000100", "u1");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->audioFilePath(), clip);
}

// When one image file has gone, reading drops the whole image model. When the clip has gone, it
// clears the clip path and sets the duration to 0.
TEST(Drafts, MissingMediaAreDroppedOnRead) {
    auto draft = withMedia(newDraft("1700000200", 1.0), "c");
    ASSERT_TRUE(DraftManager::saveDraft(draft, "u1"));
    FileManager::remove(draft->aImageModel()->editeFilterImage());
    FileManager::remove(draft->audioFilePath());
    auto read = DraftManager::draftWithDraftId("1700000200", "u1");
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->aImageModel());
    EXPECT_EQ(read->audioFilePath(), "");
    EXPECT_EQ(read->duration(), 0.0);
}

// The cut happens after 163 characters, with "..." added. It counts characters, not bytes: 170 "字"
// become 163 of them plus "...". The summary is also made for a draft read back from disk.
TEST(Drafts, SummaryText) {
    const std::string s163(163, 'x'), s164(164, 'x');
    EXPECT_EQ(DraftManager::summaryOfText(s163), s163);
    EXPECT_EQ(DraftManager::summaryOfText(s164), s163 + "...");
    std::string cjk;
    for (int i = 0; i < 170; ++i) cjk += "字";
    std::string expect;
    for (int i = 0; i < 163; ++i) expect += "字";
    EXPECT_EQ(DraftManager::summaryOfText(cjk), expect + "...");
    ASSERT_TRUE(DraftManager::autoDraft(newDraft("1700000300", 1.0, s164), "u1"));
    EXPECT_EQ(DraftManager::draftWithDraftId("1700000300", "u1")->summaryText(), s163 + "...");
}

// The list is ordered by saveTime, newest first: 250, 200, 100. The draft with id "20" has
// saveTime 200, so it is in the middle.
TEST(Drafts, ListingPerUserNewestFirstAndLastDraft) {
    ASSERT_TRUE(DraftManager::autoDraft(newDraft("100", 100.0, "old"), "lister"));
    ASSERT_TRUE(DraftManager::autoDraft(newDraft("300", 250.0, "newest"), "lister"));
    ASSERT_TRUE(DraftManager::autoDraft(newDraft("20", 200.0, "middle"), "lister"));
    ASSERT_TRUE(DraftManager::autoDraft(newDraft("999", 999.0, "other user"), "someoneElse"));
    // A folder without a readable record is skipped.
    FileManager::createDirectory(DraftManager::draftDirectory("lister", "555"));
    FileManager::writeFile(pf::joinPath(DraftManager::draftDirectory("lister", "556"), "draft.plist"),
                           std::string_view("not a plist"));

    auto list = DraftManager::draftsWithUserId("lister");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->text(), "newest");
    EXPECT_EQ(list[1]->text(), "middle");
    EXPECT_EQ(list[2]->text(), "old");
    EXPECT_TRUE(DraftManager::draftsWithUserId("nobody").empty());

    // The two record-less folders are removed first, because their ids, 555 and 556, are larger
    // than 300.
    FileManager::remove(DraftManager::draftDirectory("lister", "555"));
    FileManager::remove(DraftManager::draftDirectory("lister", "556"));
    // The largest numeric id, not the latest save.
    EXPECT_EQ(DraftManager::lastDraftForUserId("lister")->draftId(), "300");
    EXPECT_FALSE(DraftManager::lastDraftForUserId("nobody"));

    // The same id saved again overwrites the draft.
    ASSERT_TRUE(DraftManager::autoDraft(newDraft("300", 260.0, "rewritten"), "lister"));
    EXPECT_EQ(DraftManager::draftWithDraftId("300", "lister")->text(), "rewritten");
    EXPECT_EQ(DraftManager::draftsWithUserId("lister").size(), 3u);

    EXPECT_TRUE(DraftManager::removeDraft(newDraft("20", 0), "lister"));
    // A second remove of the same id finds nothing and returns false.
    EXPECT_FALSE(DraftManager::removeDraft(newDraft("20", 0), "lister"));
    EXPECT_EQ(DraftManager::draftsWithUserId("lister").size(), 2u);
    // Removing all drafts clears only this user. The other user's draft is still listed.
    DraftManager::removeAllDraftsForUserId("lister");
    EXPECT_TRUE(DraftManager::draftsWithUserId("lister").empty());
    EXPECT_EQ(DraftManager::draftsWithUserId("someoneElse").size(), 1u);
}

// The overloads with no user argument use the signed-in user's id.
TEST(Drafts, CurrentUserIsTheSignedInUser) {
    auto user = pf::make<JVUser>();
    user->setUserId("current42");
    ApiServices::currentRunInfo().setUser(user);
    ASSERT_TRUE(DraftManager::autoDraft(newDraft("700", 7.0, "mine"), "current42"));
    ASSERT_TRUE(DraftManager::autoDraft(newDraft("800", 8.0, "theirs"), "other"));
    ASSERT_TRUE(DraftManager::draftWithDraftId("700"));
    EXPECT_FALSE(DraftManager::draftWithDraftId("800"));
    EXPECT_EQ(DraftManager::lastDraft()->text(), "mine");
    // The user is cleared so later tests run with nobody signed in.
    ApiServices::currentRunInfo().setUser(nullptr);
}

// Reopening returns the same object. It deletes the draft's folder and moves the media back into
// the send cache under their names.
TEST(Drafts, ReopeningTakesTheDraftOffTheDisk) {
    auto draft = withMedia(newDraft("1700000400", 5.0), "d");
    ASSERT_TRUE(DraftManager::saveDraft(draft, "u3"));
    auto stored = DraftManager::draftWithDraftId("1700000400", "u3");
    ASSERT_TRUE(stored && stored->aImageModel());
    auto sending = DraftManager::getSendingDraftWithDraft(stored, "u3");
    EXPECT_EQ(sending, stored);
    EXPECT_FALSE(FileManager::exists(DraftManager::draftDirectory("u3", "1700000400")));
    EXPECT_TRUE(DraftManager::draftsWithUserId("u3").empty());
    EXPECT_EQ(sending->audioFilePath(), pf::joinPath(sendCache(), "d.amr"));
    EXPECT_TRUE(FileManager::isFile(sending->audioFilePath()));
    EXPECT_TRUE(FileManager::isFile(sending->aImageModel()->originalImage()));
    EXPECT_EQ(sending->aImageModel()->filtertype(), 6);
}

// A successful move returns the path in the target folder. A missing source returns its own path
// unchanged. An empty folder or an empty file path gives "".
TEST(Drafts, MoveFileRules) {
    const std::string dir = pf::joinPath(ZVSandbox::appSupportPath(), "moveTarget");
    FileManager::createDirectory(dir);
    const std::string file = makeFile("m.jpg");
    EXPECT_EQ(DraftManager::getNewFilePathWithDir(dir, file), pf::joinPath(dir, "m.jpg"));
    const std::string missing = pf::joinPath(sendCache(), "gone.jpg");
    EXPECT_EQ(DraftManager::getNewFilePathWithDir(dir, missing), missing);  // failed: the old path
    EXPECT_EQ(DraftManager::getNewFilePathWithDir("", file), "");
    EXPECT_EQ(DraftManager::getNewFilePathWithDir(dir, ""), "");
}

// The save still succeeds when the clip cannot be moved, and the draft keeps the clip's current
// path.
TEST(Drafts, FailedClipMoveKeepsTheClipPath) {
    // The clip cannot be moved (it is not there yet, e.g. still being written elsewhere): the
    // draft records where it is rather than a folder path with no file.
    auto draft = newDraft("1700000500", 5.0);
    const std::string elsewhere = pf::joinPath(sendCache(), "later.amr");
    draft->setAudioFilePath(elsewhere);
    ASSERT_TRUE(DraftManager::saveDraft(draft, "u4"));
    EXPECT_EQ(draft->audioFilePath(), elsewhere);
}

// Each hostile user and draft id must map to a folder directly under Drafts, with exactly one
// slash after the base and no "..". Even a 300-character id counts. The id must round-trip through
// save, read, list and remove.
TEST(Drafts, HostileIdsStayInsideTheirFolders) {
    const std::string base = pf::joinPath(ZVSandbox::appSupportPath(), "Drafts");
    struct Case {
        std::string user, draft;
    } cases[] = {
        {"../../escape", "1"}, {"u5", "../../../x"}, {"a/b", "c/d"}, {"..", "."}, {"u5", std::string(300, '9')},
    };
    for (auto& c : cases) {
        const std::string folder = DraftManager::draftDirectory(c.user, c.draft);
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(folder.rfind(base + "/", 0), 0u) << folder;
        const std::string rest = folder.substr(base.size() + 1);
        EXPECT_EQ(std::count(rest.begin(), rest.end(), '/'), 1) << folder;  // exactly user/draft
        EXPECT_EQ(rest.find(".."), std::string::npos) << folder;

        ASSERT_TRUE(DraftManager::autoDraft(newDraft(c.draft, 3.0, "hostile"), c.user));
        auto read = DraftManager::draftWithDraftId(c.draft, c.user);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->draftId(), c.draft);
        auto listed = DraftManager::draftsWithUserId(c.user);
        ASSERT_FALSE(listed.empty());
        EXPECT_EQ(listed[0]->draftId(), c.draft);  // the id, not its folder encoding
        EXPECT_TRUE(DraftManager::removeDraft(read, c.user));
    }
    // This checks that a folder named "escape" was not created under app support.
    EXPECT_FALSE(FileManager::exists(pf::joinPath(ZVSandbox::appSupportPath(), "escape")));
    // No id: nothing saved, nothing read.
    EXPECT_FALSE(DraftManager::autoDraft(newDraft("", 1.0), "u5"));
    EXPECT_FALSE(DraftManager::draftWithDraftId("", "u5"));
    EXPECT_FALSE(DraftManager::saveDraft(nullptr, "u5"));
}

}  // namespace
