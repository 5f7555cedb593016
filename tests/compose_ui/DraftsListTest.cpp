#include <gtest/gtest.h>

#include "api/RunInfo.h"
#include "compose/DraftManager.h"
#include "compose/SendInfosManager.h"
#include "compose/screens/JVCell_Draft.h"
#include "compose/screens/JVTable_Draft.h"
#include "compose/screens/JVWriteViewController.h"
#include "model/ImageModel.h"
#include "model/JVUser.h"
#include "pf/foundation/FileManager.h"
#include "pf/runtime/Clock.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"
#include "support/ui/UiDriverAlerts.h"
#include "ui/CreateRichAttributeLabelFrowString.h"
#include "ui/ThemeManager.h"
#include "ZVKits/ZVViewController/ZVViewController.h"

namespace {

TEST(DraftsListRows, KindLabels) {
    const struct {
        int type;
        const char* label;
    } cases[] = {{0, "发讨论"}, {3, "发讨论"}, {1, "转发"}, {2, "评论"}, {5, ""}};
    for (const auto& c : cases) EXPECT_EQ(JVCell_Draft::actionText(c.type), c.label) << c.type;
}

class DraftsListTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
        userId = ScreenServices::currentRunInfo().user()->userId();
        DraftManager::removeAllDraftsForUserId(userId);
        SendInfosManager::sharedInstance()->setDataEngine(&dataEngine());
    }
    void TearDown() override {
        fastForwardBy(5.0);
        if (root()->presentedViewController()) root()->dismissViewController(false);
        runUntilIdle();
        list = nullptr;
        SendInfosManager::sharedInstance()->removeAllInfos();
        SendInfosManager::sharedInstance()->setDataEngine(nullptr);
        ScreenTest::TearDown();
    }
    pf::Ref<pf::ViewController> root() { return ui().window().rootViewController(); }
    pf::Ref<Draft> draft(const std::string& id, int type, const std::string& text) {
        auto d = pf::make<Draft>();
        d->setDraftId(id);
        d->setSaveTime(pf::Clock::current().now().timeIntervalSince1970() - 1800);
        d->setType(type);
        d->setText(text);
        d->setSummaryText(text);
        return d;
    }
    std::string file(const std::string& name) {
        const std::string path = DraftManager::getSendingDraftFileDir() + "/" + name;
        pf::FileManager::writeFile(path, std::string_view("x"));
        return path;
    }
    pf::Ref<JVTable_Draft> showList() {
        screen = show(pf::make<ZVViewController>());
        list = JVTable_Base::create<JVTable_Draft>(screen->view()->bounds());
        list->setNavigationController(pf::Weak<pf::Object>(pf::Ref<pf::Object>(screen)));
        screen->view()->addSubview(list->tableView());
        list->reloadDrafts();
        runUntilIdle();
        return list;
    }

    std::string userId;
    pf::Ref<ZVViewController> screen;
    pf::Ref<JVTable_Draft> list;
};

TEST_F(DraftsListTest, RowHeightsFollowTheAttachments) {
    const int size = int(ScreenServices::currentThemeManager().fontsizeWithIdentifier("kTimelineContentSize"));
    auto plain = draft("1", 0, "只有文字的草稿");
    const float text =
        CreateRichAttributeLabelFrowString::sharedInstance().calculationOHALabelHeight(plain->text(), true, size, 290);
    EXPECT_FLOAT_EQ(JVCell_Draft::heightWithDraft(plain), text + 47);
    auto both = draft("2", 0, "只有文字的草稿");
    both->setAudioFilePath("/x.amr");
    both->setAImageModel(pf::make<ImageModel>());
    EXPECT_FLOAT_EQ(JVCell_Draft::heightWithDraft(both), text + 47 + 29 + 103);
}

TEST_F(DraftsListTest, ListsNewestFirstAndReopensADraftThenReloads) {
    auto older = draft("1700000001", 0, "第一条草稿");
    older->setSaveTime(older->saveTime() - 100);
    auto clip = draft("1700000002", 3, "带语音的求助");
    clip->setAudioFilePath(file("c1.amr"));
    clip->setDuration(12);
    ASSERT_TRUE(DraftManager::saveDraft(older, userId));
    ASSERT_TRUE(DraftManager::saveDraft(clip, userId));
    showList();
    ASSERT_EQ(list->dataSource().size(), 2u);
    EXPECT_EQ(list->dataSource()[0].as<Draft>()->text(), "带语音的求助");
    EXPECT_TRUE(ui().findByText("保存于30分钟前"));
    writeScreenshot("JVTable_Draft-loaded");

    list->didSelectRowAtIndexPath(*list->tableView(), pf::IndexPath(1, 0));  // the older draft
    fastForwardBy(1.0);
    auto nav = std::dynamic_pointer_cast<pf::NavigationController>(root()->presentedViewController());
    ASSERT_TRUE(nav);
    auto write = std::dynamic_pointer_cast<JVWriteViewController>(nav->topViewController());
    ASSERT_TRUE(write);
    EXPECT_EQ(write->inputTextView()->text(), "第一条草稿");
    ASSERT_TRUE(ui().tapText("发送"));
    fastForwardBy(2.0);
    EXPECT_FALSE(root()->presentedViewController());
    ASSERT_EQ(list->dataSource().size(), 1u);  // the sent draft left the list
    EXPECT_EQ(list->dataSource()[0].as<Draft>()->text(), "带语音的求助");
}

}  // namespace
