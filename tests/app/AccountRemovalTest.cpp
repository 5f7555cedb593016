// An account removed from the device takes everything the device kept of it: private messages,
// drafts, per-user settings, URL cache, share-account tokens, note-service credentials and its
// posts waiting in the send queue; the other accounts keep theirs. So does an account the server
// refuses, whether at a start or while the application runs. And no web page sees the previous
// account's cookies after a change.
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
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Keychain.h"
#include "pf/foundation/Sandbox.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/ui/WebViewBackend.h"
#include "share/OpenPlatform/Evernote/NoteServiceSession.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "support/runtime/ManualClockFixture.h"

namespace {

// Everything below the application's home whose path names the account.
std::vector<std::string> pathsNaming(const std::string& userId) {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(pf::Sandbox::homePath(), ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        for (const auto& part : it->path())
            if (part == userId) found.push_back(it->path().string());
    }
    return found;
}

class AccountRemovalTest : public pftest::ManualClockTest {
protected:
    // What an account leaves on the device by using it.
    void use(const std::string& userId) {
        JVDB_PrivateMessage store(userId);
        ASSERT_TRUE(store.create());
        auto draft = pf::make<Draft>();
        draft->setType(0);
        draft->setText("草稿 of " + userId);
        draft->setDraftId("d1");
        ASSERT_TRUE(DraftManager::saveDraft(draft, userId));
        const std::string settings = ZVSandbox::libPath() + "/MF/" + ZVUserDefaults::folderNameForUser(userId);
        ASSERT_TRUE(pf::FileManager::createDirectory(settings));
        ASSERT_TRUE(pf::FileManager::writeFile(settings + "/ud.db", std::string_view("settings")));
        ASSERT_TRUE(pf::FileManager::createDirectory(pf::joinPath(JovaCacheManager::urlCacheRootPath(), userId)));
        auto account = pf::make<PlatformAccountInfo>();
        account->accessToken = "share-token-" + userId;
        account->nickName = "nick";
        ASSERT_TRUE(OpenDataManager::instance(userId)->update(1, account));
        OpenPlatformFactory::setUid(userId);
        auto notes = pf::make<NoteServiceCredentialStore>();
        ASSERT_TRUE(notes->addCredentials(pf::make<NoteServiceCredentials>("notes.example", "42", "https://notes.example/s",
                                                                           "https://notes.example/w", "note-token-" + userId)));
        OpenPlatformFactory::setUid(std::nullopt);
    }
};

TEST_F(AccountRemovalTest, RemovingAnAccountLeavesNothingOfIt) {
    std::atomic<int> emptied{0};
    JovaCacheManager::setTrashEmptiedHandler([&emptied] { ++emptied; });
    use("uA");
    use("uB");
    ASSERT_FALSE(pathsNaming("uA").empty());

    AppAccountChangeServices().removeAccountData("uA");
    ASSERT_TRUE(pftest::runUntil([&] { return emptied.load() > 0; }));
    JovaCacheManager::setTrashEmptiedHandler(nullptr);

    EXPECT_EQ(pathsNaming("uA"), std::vector<std::string>{});
    EXPECT_FALSE(pf::Keychain::password("notes.exampleuA", "42")) << "the note token left the keychain";
    EXPECT_FALSE(pf::UserDefaults::standard().dataForKey("EvernoteCredentialsuA"));
    EXPECT_FALSE(OpenDataManager::instance(std::string("uA"))->getAccountInfo(1)) << "a new store, empty";
    // B keeps all of its own.
    EXPECT_TRUE(DraftManager::draftWithDraftId("d1", "uB"));
    EXPECT_TRUE(pf::FileManager::isFile(JVDB_PrivateMessage::databasePathForUser("uB")));
    EXPECT_TRUE(pf::Keychain::password("notes.exampleuB", "42"));
    EXPECT_TRUE(pf::FileManager::isFile(ZVSandbox::libPath() + "/MF/uB/ud.db"));
    ASSERT_TRUE(OpenDataManager::instance(std::string("uB"))->getAccountInfo(1));
    EXPECT_EQ(OpenDataManager::instance(std::string("uB"))->getAccountInfo(1)->accessToken, "share-token-uB");
}

TEST_F(AccountRemovalTest, EveryWayAnAccountLeavesTakesItsFilesAndItsWaitingPosts) {
    std::atomic<int> emptied{0};
    JovaCacheManager::setTrashEmptiedHandler([&emptied] { ++emptied; });
    JovaActionOnLoginManager::setServices(std::make_shared<AppAccountChangeServices>());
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
    } cases[] = {
        {"refused by the server while running", [&] { delegate->accountDidInvalid(nullptr); }},
        {"refused by the server at a start", [] { JVLoadingViewController::dropCurrentUser(); }},
        {"logged out on the accounts screen", [] { AppAccountChangeServices().removeAccountData("uA"); }},
    };
    RunInfo& info = ApiServices::currentRunInfo();
    auto queue = SendInfosManager::sharedInstance();
    for (const auto& c : cases) {
        use("uA");
        use("uB");
        // A post of A waits in the send queue while B is signed in; then A is current again,
        // as the account the server refuses is.
        info.setUsers(std::make_shared<std::vector<pf::Ref<JVUser>>>(std::vector<pf::Ref<JVUser>>{account("uA"), account("uB")}));
        info.setUser(account("uB"));
        auto post = pf::make<Draft>();
        post->setType(0);
        post->setText("A 的帖子");
        queue->addSendInfo(post, "uA");
        ASSERT_EQ(queue->heldInfos().size(), 1u) << c.path;
        info.setUser(account("uA"));
        const int before = emptied.load();

        c.leave();
        ASSERT_TRUE(pftest::runUntil([&] { return emptied.load() > before; })) << c.path;
        EXPECT_EQ(pathsNaming("uA"), std::vector<std::string>{}) << c.path;
        for (const auto& d : queue->sendInfosQueue()) ADD_FAILURE() << c.path << ": still queued: " << d->text();
        EXPECT_TRUE(DraftManager::draftWithDraftId("d1", "uB")) << c.path;
        AppAccountChangeServices().removeAccountData("uB");
        ASSERT_TRUE(pftest::runUntil([&] { return emptied.load() > before + 1; })) << c.path;
    }
    info.setUser(nullptr);
    info.setUsers(nullptr);
    JovaActionOnLoginManager::setServices(nullptr);
    JovaCacheManager::setTrashEmptiedHandler(nullptr);
}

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
    ASSERT_EQ(pf::WebViewCookieJar::shared().allCookies().size(), 1u);
    signIn("uB");
    EXPECT_TRUE(pf::WebViewCookieJar::shared().allCookies().empty());
    ApiServices::currentRunInfo().setUser(nullptr);
}

}  // namespace
