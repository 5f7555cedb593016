// The server refuses the signed-in account while the write screen is open (its password was
// changed elsewhere; the unread poll signs in again silently and is refused), against the
// in-process portal. The delegate here has no home to present the forced login from (in the
// program it comes over the write screen), so the user goes on writing signed out: every
// autosave, the "保存", the "不保存" and the "发送" after the refusal are still the writer's. The
// drafts are in the writer's drafts box when the writer signs in again, and the post goes then,
// as the writer.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "account/StoredAccounts.h"
#include "api/ApiConfiguration.h"
#include "api/ApiNotifications.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "app/JovaActionOnLoginManager.h"
#include "app/JovaCacheManager.h"
#include "app/delegate/AppDelegate.h"
#include "app/delegate/AppServices.h"
#include "compose/DraftManager.h"
#include "compose/SendInfosManager.h"
#include "compose/screens/JVWriteViewController.h"
#include "model/JVUser.h"
#include "pf/foundation/Crypto.h"
#include "pf/net/CookieStorage.h"
#include "pf/runtime/Lifetime.h"
#include "pf/runtime/RunLoop.h"
#include "support/base/Installed.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"
#include "support/ui/UiDriverAlerts.h"

namespace {

constexpr const char* kPassword = "k5demo123";
constexpr const char* kChangedPassword = "k5changed9";

class RefusedWhileWritingTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        services_.emplace(&JovaActionOnLoginManager::setServices, &JovaActionOnLoginManager::services,
                          std::make_shared<AppAccountChangeServices>());
        trashEmptied_.emplace(&JovaCacheManager::setTrashEmptiedHandler, &JovaCacheManager::trashEmptiedHandler,
                              [this] { ++emptied; });
        SendInfosManager::sharedInstance()->setDataEngine(&dataEngine());
        // The application's delegate takes the invalidated account away, as it does while running.
        lifetime.observe(kNotificationOfAccountInvalid, {}, [this](const pf::Notification&) {
            invalidations++;
            delegate->accountDidInvalid(nullptr);
        });
    }
    void TearDown() override {
        fastForwardBy(5.0);
        if (root()->presentedViewController()) root()->dismissViewController(false);
        runUntilIdle();
        lifetime.clear();
        SendInfosManager::sharedInstance()->removeAllInfos();
        SendInfosManager::sharedInstance()->setDataEngine(nullptr);
        trashEmptied_.reset();
        services_.reset();
        RunInfo& info = ScreenServices::currentRunInfo();
        info.setUser(nullptr);
        StoredAccounts::setUsers(info, {});
        pf::CookieStorage::shared().deleteCookiesForUrl(APIBaseURL());
        ScreenTest::TearDown();
    }
    pf::Ref<pf::ViewController> root() { return ui().window().rootViewController(); }
    void setPassword(const char* password) {
        portal()->query("UPDATE passports SET password_md5=? WHERE username='yunzhong'",
                        {pf::Value(pf::Crypto::md5Hex(std::string_view(password)))});
    }
    // The password changes elsewhere and the session runs out; the next unread poll meets 11,
    // signs in again with the stored password and is refused with 104.
    void refuseTheAccount() {
        setPassword(kChangedPassword);
        portal()->expireSessions(writer);
        const int before = emptied.load();
        dataEngine().refreshUnreadMessageCount();
        ASSERT_TRUE(runUntilIdle());
        ASSERT_TRUE(pf::RunLoop::main().runUntil([&] { return emptied.load() > before; }, 10)) << "its folders went";
    }
    std::vector<std::string> textsOf(const std::vector<pf::Ref<Draft>>& drafts) {
        std::vector<std::string> texts;
        for (const auto& d : drafts) texts.push_back(d->text());
        return texts;
    }
    std::vector<std::string> postsAs(const std::string& userId, const std::string& text) {
        std::vector<std::string> out;
        for (const auto& row :
             portal()->query("SELECT user_id FROM infos WHERE body LIKE ?", {pf::Value("%" + text + "%")}))
            out.push_back(pf::Value(row)["user_id"].stringValue());
        return out;
    }

    std::string writer;
    std::atomic<int> emptied{0};
    int invalidations = 0;
    pf::Ref<AppDelegate> delegate = pf::make<AppDelegate>([](int) {});
    pf::Lifetime lifetime;
    std::optional<pftest::Installed> services_;
    std::optional<pftest::Installed> trashEmptied_;
};

}  // namespace

TEST_F(RefusedWhileWritingTest, WhatIsWrittenAfterTheRefusalStaysTheWritersAndGoesWhenTheWriterIsBack) {
    const struct {
        const char* ending;  // the write screen's button, then the cancel sheet's
        const char* sheetButton;
        std::vector<std::string> draftsAfter;  // the writer's drafts once signed in again
        bool posted;
    } cases[] = {
        {"保存", "保存", {"写到一半，还在写 保存"}, false},
        {"不保存", "不保存", {}, false},
        {"发送", nullptr, {}, true},
    };
    auto queue = SendInfosManager::sharedInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        setPassword(kPassword);
        ASSERT_TRUE(pftest::signInAsDemoUser());
        writer = ScreenServices::currentRunInfo().user()->userId();
        DraftManager::removeAllDraftsForUserId(writer);

        auto screen = pf::make<JVWriteViewController>();
        screen->applyRouteParameters({{"controllerType", 0}});
        root()->presentViewController(ZVPortraitNavigationController::withRootViewController(screen), false);
        fastForwardBy(1.0);
        screen->insertSpecialStr("写到一半");
        fastForwardBy(30.0);  // autosaved as the writer's
        ASSERT_EQ(textsOf(DraftManager::draftsWithUserId(writer)), std::vector<std::string>{"写到一半"});

        const int before = invalidations;
        ASSERT_NO_FATAL_FAILURE(refuseTheAccount());
        ASSERT_EQ(invalidations, before + 1);
        ASSERT_FALSE(ScreenServices::currentRunInfo().user()) << "the refused account is signed out";
        ASSERT_TRUE(root()->presentedViewController()) << "the write screen stays open";

        // The user goes on writing; the next autosave replaces the writer's copy.
        screen->insertSpecialStr(std::string("，还在写 ") + c.ending);
        fastForwardBy(30.0);
        const std::string full = std::string("写到一半，还在写 ") + c.ending;
        EXPECT_EQ(textsOf(DraftManager::draftsWithUserId(writer)), std::vector<std::string>{full});

        if (c.sheetButton) {
            ASSERT_TRUE(ui().tapText("取消"));
            fastForwardBy(0.5);
            ASSERT_TRUE(pftest::pressSheetButton(ui(), c.sheetButton));
        } else {
            ASSERT_TRUE(ui().tapText("发送"));
        }
        fastForwardBy(1.0);
        EXPECT_FALSE(root()->presentedViewController());
        // Nothing went to a drafts box of nobody, which no one would ever be shown.
        EXPECT_EQ(textsOf(DraftManager::draftsWithUserId("")), std::vector<std::string>{});
        if (c.posted) {
            ASSERT_EQ(textsOf(queue->heldInfos()), std::vector<std::string>{full}) << "it waits for its writer";
            EXPECT_EQ(postsAs(writer, full), std::vector<std::string>{});
        }

        // The writer signs in again, with the new password.
        ASSERT_TRUE(pftest::signIn(0, "yunzhong", kChangedPassword));
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(textsOf(DraftManager::draftsWithUserId(writer)), c.draftsAfter);
        EXPECT_EQ(postsAs(writer, full), c.posted ? std::vector<std::string>{writer} : std::vector<std::string>{});
        EXPECT_TRUE(queue->sendInfosQueue().empty());
    }
}
