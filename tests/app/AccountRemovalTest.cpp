// An account removed from the device takes everything the device kept of it: private messages,
// drafts, per-user settings, URL cache, share-account tokens and note-service credentials; the
// other accounts keep theirs. And no web page sees the previous account's cookies after a change.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "api/RunInfo.h"
#include "app/JovaActionOnLoginManager.h"
#include "app/JovaCacheManager.h"
#include "app/delegate/AppServices.h"
#include "compose/DraftManager.h"
#include "model/Draft.h"
#include "model/JVUser.h"
#include "people/messages/JVDB_PrivateMessage.h"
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

TEST_F(AccountRemovalTest, AnAccountChangeEmptiesTheWebViewsCookieJar) {
    auto manager = JovaActionOnLoginManager::create();
    auto signIn = [&](const char* id) {
        auto user = pf::make<JVUser>();
        user->setUserId(id);
        user->setLoginType(5);
        RunInfo::sharedInstance().setUser(user);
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
    RunInfo::sharedInstance().setUser(nullptr);
}

}  // namespace
