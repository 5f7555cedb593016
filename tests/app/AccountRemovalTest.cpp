// An account its user removes from the device takes everything the device kept of it: private
// messages, drafts, per-user settings, URL cache, share-account tokens, note-service credentials
// and its posts waiting in the send queue; the other accounts keep theirs. An account the server
// refuses, at a start or while the application runs, loses its sign-in, settings and caches but
// keeps what its user wrote for the next sign-in. And no web page sees the previous account's
// cookies after a change.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>

#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "app/JovaActionOnLoginManager.h"
#include "app/JovaCacheManager.h"
#include "app/delegate/AppDelegate.h"
#include "app/delegate/AppServices.h"
#include "app/screens/JVLoadingViewController.h"
#include "compose/DraftManager.h"
#include "compose/SendInfosManager.h"
#include "model/Draft.h"
#include "model/JVUser.h"
#include "people/JVDB_PrivateMessage.h"
#include "people/PrivateMessageLocal.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Keychain.h"
#include "pf/foundation/Sandbox.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/WebViewBackend.h"
#include "share/OpenPlatform/Evernote/NoteServiceSession.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "api/ApiNotifications.h"
#include "support/base/Installed.h"
#include "support/base/SettingsAsFound.h"
#include "support/base/ServiceAddress.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"
#include "support/runtime/ManualClockFixture.h"

namespace {

// Everything below the application's home whose path names the account.
std::vector<std::string> pathsNaming(const std::string& userId) {
    std::vector<std::string> found;
    std::error_code ec;
    // The error_code overloads report a missing or unreadable directory through ec instead of
    // throwing.
    for (auto it = std::filesystem::recursive_directory_iterator(pf::Sandbox::homePath(), ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Matches whole path components only. "uA" matches a folder named uA, but not "uA.amr" or
        // "uAB". An entry is pushed once for each matching component.
        for (const auto& part : it->path())
            if (part == userId) found.push_back(it->path().string());
    }
    return found;
}

// Each test runs on a manual clock. settings_ keeps the accounts' records and credentials as they
// were found around the test.
class AccountRemovalTest : public pftest::ManualClockTest {
protected:
    const pftest::SettingsAsFound settings_;  // the accounts' records and the note service's credentials

    // What an account leaves on the device by using it.
    void use(const std::string& userId) {
        // Leaves data in every place the removal must reach: a private-message database, a saved
        // draft with media, a settings file, a URL-cache folder, a share-account token and a
        // note-service credential.
        JVDB_PrivateMessage store(userId);
        ASSERT_TRUE(store.create());
        auto letter = pf::make<PrivateMessageLocal>();
        letter->setIsLocal(true);
        letter->setType(1);
        letter->setText("信 of " + userId);
        letter->setDstUserId("peer");
        letter->setMsgIdLocal("17000000000001");
        ASSERT_TRUE(store.insertMessage({letter}));
        // A draft with its voice clip and picture, moved into the draft's folder when saved.
        auto draft = pf::make<Draft>();
        draft->setType(0);
        draft->setText("草稿 of " + userId);
        draft->setDraftId("d1");
        const std::string cache = DraftManager::getSendingDraftFileDir();
        // The media paths start in the sending-draft folder, named with the user id first so the
        // two accounts' files never collide there.
        auto media = [&](const std::string& suffix) {
            const std::string path = pf::joinPath(cache, userId + suffix);
            EXPECT_TRUE(pf::FileManager::writeFile(path, std::string_view("media")));
            return path;
        };
        draft->setAudioFilePath(media(".amr"));
        draft->setDuration(2);
        auto picture = pf::make<ImageModel>();
        picture->setOriginalImage(media("-o.jpg"));
        picture->setEditeImage(media("-e.jpg"));
        picture->setEditeFilterImage(media("-f.jpg"));
        draft->setAImageModel(picture);
        ASSERT_TRUE(DraftManager::saveDraft(draft, userId));
        // The tests later look for "/MF/uB/ud.db", so for these ids the folder name is the id
        // itself.
        const std::string settings = ZVSandbox::libPath() + "/MF/" + ZVUserDefaults::folderNameForUser(userId);
        ASSERT_TRUE(pf::FileManager::createDirectory(settings));
        ASSERT_TRUE(pf::FileManager::writeFile(settings + "/ud.db", std::string_view("settings")));
        ASSERT_TRUE(pf::FileManager::createDirectory(pf::joinPath(JovaCacheManager::urlCacheRootPath(), userId)));
        auto account = pf::make<PlatformAccountInfo>();
        account->accessToken = "share-token-" + userId;
        account->nickName = "nick";
        // A share-platform account of type 1, read back later with getAccountInfo(1).
        ASSERT_TRUE(OpenDataManager::instance(userId)->update(1, account));
        // The credentials are added while the factory's uid is userId. Later they are looked up in
        // the keychain under "notes.example" followed by the id, and in the defaults under
        // EvernoteCredentials followed by the id. The uid is cleared right after.
        OpenPlatformFactory::setUid(userId);
        auto notes = pf::make<NoteServiceCredentialStore>();
        ASSERT_TRUE(notes->addCredentials(pf::make<NoteServiceCredentials>(
            "notes.example", "42", "https://notes.example/s", "https://notes.example/w", "note-token-" + userId)));
        OpenPlatformFactory::setUid(std::nullopt);
    }
};

TEST_F(AccountRemovalTest, RemovingAnAccountLeavesNothingOfIt) {
    // Counts trash emptyings. These happen on their own thread, so the test waits on this counter
    // before it looks at anything.
    std::atomic<int> emptied{0};
    const pftest::Installed trashEmptied(&JovaCacheManager::setTrashEmptiedHandler,
                                         &JovaCacheManager::trashEmptiedHandler, [&emptied] { ++emptied; });
    // Two accounts, so the test can show the removal reaches only its own.
    use("uA");
    use("uB");
    // The check must start from a uA that really left paths, or an empty result would prove
    // nothing.
    ASSERT_FALSE(pathsNaming("uA").empty());

    AppAccountChangeServices().removeAccountData("uA");
    ASSERT_TRUE(pftest::runUntil([&] { return emptied.load() > 0; }));

    EXPECT_EQ(pathsNaming("uA"), std::vector<std::string>{});
    EXPECT_FALSE(pf::Keychain::password("notes.exampleuA", "42")) << "the note token left the keychain";
    EXPECT_FALSE(pf::UserDefaults::standard().dataForKey("EvernoteCredentialsuA"));
    // After the removal, instance("uA") yields a fresh store with no type-1 account.
    EXPECT_FALSE(OpenDataManager::instance(std::string("uA"))->getAccountInfo(1)) << "a new store, empty";
    // B keeps all of its own.
    EXPECT_TRUE(DraftManager::draftWithDraftId("d1", "uB"));
    EXPECT_TRUE(pf::FileManager::isFile(JVDB_PrivateMessage::databasePathForUser("uB")));
    EXPECT_TRUE(pf::Keychain::password("notes.exampleuB", "42"));
    EXPECT_TRUE(pf::FileManager::isFile(ZVSandbox::libPath() + "/MF/uB/ud.db"));
    ASSERT_TRUE(OpenDataManager::instance(std::string("uB"))->getAccountInfo(1));
    EXPECT_EQ(OpenDataManager::instance(std::string("uB"))->getAccountInfo(1)->accessToken, "share-token-uB");
}

// Three ways an account leaves, each run from the same state. Both refusals keep drafts, letters
// and the queued post, and the removal keeps nothing.
TEST_F(AccountRemovalTest, ARefusedAccountKeepsWhatItsUserWroteARemovedOneLeavesNothing) {
    // The API server, for the post that waits for its writer.
    pftest::TestHttpServer server;
    const pftest::TrustedCa trusted(server.caFile());
    // The API base URL points at the local server, so A's queued post can be sent after A signs in
    // again and can be seen in the server's requests.
    const auto api = pftest::pointServiceAt("APIBaseURL", server.baseUrl());
    server.respond("/info/postDiscuss.json",
                   pftest::ScriptedResponse{.body = R"({"resCode":0,"data":{"discuss":{"infoId":"d9","infoType":10}}})",
                                            .contentType = "application/json"});
    std::atomic<int> emptied{0};
    const pftest::Installed trashEmptied(&JovaCacheManager::setTrashEmptiedHandler,
                                         &JovaCacheManager::trashEmptiedHandler, [&emptied] { ++emptied; });
    // The login manager gets account-change services, which the removal case reaches through
    // JovaActionOnLoginManager::services().
    const pftest::Installed accountServices(&JovaActionOnLoginManager::setServices, &JovaActionOnLoginManager::services,
                                            std::make_shared<AppAccountChangeServices>());
    auto delegate = pf::make<AppDelegate>([](int) {});
    auto account = [](const std::string& id) {
        auto u = pf::make<JVUser>();
        u->setUserId(id);
        u->setLoginType(0);
        return u;
    };
    const struct {
        const char* path;
        std::function<void()> leave;
        bool removed;  // by its user; otherwise refused by the server
    } cases[] = {
        {"refused by the server while running", [&] { delegate->accountDidInvalid(nullptr); }, false},
        {"refused by the server at a start", [] { JVLoadingViewController::dropCurrentUser(); }, false},
        {"removed on the accounts screen", [] { JovaActionOnLoginManager::services()->removeAccountData("uA"); }, true},
    };
    RunInfo& info = ApiServices::currentRunInfo();
    auto queue = SendInfosManager::sharedInstance();
    const std::string drafts = DraftManager::userDraftsDirectory("uA");
    const std::string letters = JVDB_PrivateMessage::databasePathForUser("uA");
    // The message database's folder. A refused account may keep paths only under it or under its
    // drafts directory.
    const std::string lettersFolder = letters.substr(0, letters.rfind('/'));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        use("uA");
        use("uB");
        // A post of A waits in the send queue while B is signed in; then A is current again,
        // as the account that leaves is.
        info.setUsers(
            std::make_shared<std::vector<pf::Ref<JVUser>>>(std::vector<pf::Ref<JVUser>>{account("uA"), account("uB")}));
        info.setUser(account("uB"));
        auto post = pf::make<Draft>();
        post->setType(0);
        post->setText("A 的帖子");
        queue->addSendInfo(post, "uA");
        ASSERT_EQ(queue->heldInfos().size(), 1u);
        info.setUser(account("uA"));
        // The count at this point, so the wait below passes only on a new emptying.
        const int before = emptied.load();

        c.leave();
        ASSERT_TRUE(pftest::runUntil([&] { return emptied.load() > before; }));
        // Either way its sign-in, settings and caches are gone.
        for (const std::string& folder :
             {pf::joinPath(ZVSandbox::appSupportPath(), "Accounts/uA"), ZVSandbox::libPath() + "/MF/uA",
              pf::joinPath(JovaCacheManager::urlCacheRootPath(), "uA"), ZVSandbox::libPath() + "/ShareDockData/uA"})
            EXPECT_FALSE(pf::FileManager::exists(folder)) << folder;
        if (c.removed) {
            EXPECT_EQ(pathsNaming("uA"), std::vector<std::string>{});
            // Every post still queued after the removal is reported with its text.
            for (const auto& d : queue->sendInfosQueue()) ADD_FAILURE() << "still queued: " << d->text();
        } else {
            // Nothing but what its user wrote is left of it.
            for (const std::string& path : pathsNaming("uA"))
                EXPECT_TRUE(path.rfind(drafts, 0) == 0 || path.rfind(lettersFolder, 0) == 0) << path;
            EXPECT_EQ(queue->sendInfosQueue().size(), 1u) << "its post still waits";
        }
        EXPECT_FALSE(pf::Keychain::password("notes.exampleuA", "42")) << "the note token left the keychain";
        EXPECT_FALSE(OpenDataManager::instance(std::string("uA"))->getAccountInfo(1)) << "the share token went";
        EXPECT_TRUE(DraftManager::draftWithDraftId("d1", "uB")) << "B keeps its own";

        // Signing in again shows that the refusal kept the data usable. The account-did-change
        // notification brings the draft back with its media and the letter, and the queued post is
        // sent exactly once.
        if (!c.removed) {
            // A signs in again: its draft with its media, its letter and its waiting post are back.
            server.clearRequests();
            info.setUser(account("uA"));
            pf::NotificationCenter::defaultCenter().post(kNotificationOfAccountDidChange);
            auto kept = DraftManager::draftWithDraftId("d1");
            ASSERT_TRUE(kept);
            EXPECT_EQ(kept->text(), "草稿 of uA");
            ASSERT_TRUE(kept->aImageModel());
            EXPECT_TRUE(pf::FileManager::isFile(kept->aImageModel()->originalImage()));
            EXPECT_TRUE(pf::FileManager::isFile(kept->audioFilePath()));
            auto letter = pf::make<JVDB_PrivateMessage>("uA")->getMessages("peer");
            ASSERT_EQ(letter.size(), 1u);
            EXPECT_EQ(letter[0]->text(), "信 of uA");
            // Waits up to 10 seconds for the queue to be idle and empty.
            ASSERT_TRUE(
                pf::RunLoop::main().runUntil([&] { return !queue->isBusy() && queue->sendInfosQueue().empty(); }, 10));
            auto posted = server.requestsTo("/info/postDiscuss.json");
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].part("text")->content, "A 的帖子");
            // Then A is removed for real, so the next case starts clean. A second emptying, before
            // + 1, marks the end of that removal.
            AppAccountChangeServices().removeAccountData("uA");
            ASSERT_TRUE(pftest::runUntil([&] { return emptied.load() > before + 1; }));
        }
        // B goes too, so each case re-creates both accounts from nothing.
        const int removedB = emptied.load();
        AppAccountChangeServices().removeAccountData("uB");
        ASSERT_TRUE(pftest::runUntil([&] { return emptied.load() > removedB; }));
    }
    // The shared run info is cleared for later tests.
    info.setUser(nullptr);
    info.setUsers(nullptr);
}

// Changing the current user through accountDidChange must empty the web views' cookie jar,
// including cookies set while the previous account was current.
TEST_F(AccountRemovalTest, AnAccountChangeEmptiesTheWebViewsCookieJar) {
    auto manager = JovaActionOnLoginManager::create();
    auto signIn = [&](const char* id) {
        auto user = pf::make<JVUser>();
        user->setUserId(id);
        user->setLoginType(5);
        ApiServices::currentRunInfo().setUser(user);
        manager->accountDidChange();
    };
    signIn("uA");
    pf::HttpCookie session;
    session.name = "JSESSIONID";
    session.value = "of-A";
    session.domain = "tools.example";
    pf::WebViewCookieJar::shared().setCookie(session);
    // The cookie must really be in the jar before the change, or the emptiness below would prove
    // nothing.
    ASSERT_EQ(pf::WebViewCookieJar::shared().allCookies().size(), 1u);
    signIn("uB");
    EXPECT_TRUE(pf::WebViewCookieJar::shared().allCookies().empty());
    ApiServices::currentRunInfo().setUser(nullptr);
}

}  // namespace
