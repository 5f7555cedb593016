/*
 * Tests the drafts list and its rows. It checks the kind label for each draft type, how row height
 * grows with attachments, and newest-first ordering. It checks that reopening and sending a draft
 * removes it from the list, that each part of a row stays inside the row without overlapping the
 * others, and it saves screenshots. The fixture saves drafts for the signed-in demo user through
 * DraftManager, then builds a JVTable_Draft inside a plain screen. reloadDrafts must run, followed
 * by running until idle, before dataSource reflects what was saved. Opening a draft goes through
 * the write screen and the send queue, which use the fixture's data engine.
 */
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
#include "pf/graphics/Image.h"
#include "pf/runtime/Clock.h"
#include "support/screens/PortalSession.h"
#include "timeline/widgets/PhotoBorderView.h"
#include "timeline/widgets/RecordButton.h"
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
    // Types 0 and 3 share a label, and a type with no label, such as 5, gives an empty string.
    for (const auto& c : cases) EXPECT_EQ(JVCell_Draft::actionText(c.type), c.label) << c.type;
}

class DraftsListTest : public pftest::ScreenTest {
protected:
    // Drafts are cleared for the user so that each test counts only the drafts it saved itself.
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
        userId = ScreenServices::currentRunInfo().user()->userId();
        DraftManager::removeAllDraftsForUserId(userId);
        SendInfosManager::sharedInstance()->setDataEngine(&dataEngine());
    }
    void TearDown() override {
        // Queued sends get time to finish before the presented write screen is dismissed. The list
        // is then dropped before the send queue is emptied and detached from the data engine.
        fastForwardBy(5.0);
        if (root()->presentedViewController()) root()->dismissViewController(false);
        runUntilIdle();
        list = nullptr;
        SendInfosManager::sharedInstance()->removeAllInfos();
        SendInfosManager::sharedInstance()->setDataEngine(nullptr);
        ScreenTest::TearDown();
    }
    pf::Ref<pf::ViewController> root() { return ui().window().rootViewController(); }
    // The save time is 1800 s in the past, which is the "30 minutes ago" that the list test finds
    // in a row. Text and summary text are the same here.
    pf::Ref<Draft> draft(const std::string& id, int type, const std::string& text) {
        auto d = pf::make<Draft>();
        d->setDraftId(id);
        d->setSaveTime(pf::Clock::current().now().timeIntervalSince1970() - 1800);
        d->setType(type);
        d->setText(text);
        d->setSummaryText(text);
        return d;
    }
    // Writes a one-byte placeholder in the sending-draft folder and returns its path for use as an
    // attachment.
    std::string file(const std::string& name) {
        const std::string path = DraftManager::getSendingDraftFileDir() + "/" + name;
        pf::FileManager::writeFile(path, std::string_view("x"));
        return path;
    }
    // A comment or repost keeps the reply of the info it answers, as the write screen saves it.
    pf::Ref<Draft> answer(const std::string& id, int type, const std::string& text, const std::string& quoted) {
        auto d = draft(id, type, text);
        d->setOriginalArticleId("1004");
        const std::string reply = R"({"resCode":0,"data":{"list":[{"infoId":"1004","infoType":10,"digest":")" + quoted +
                                  R"(","time":1700000000000,"user":{"userId":"7","nickname":"云中漫步"}}]}})";
        d->setOriginalData(pf::Data::fromString(reply));
        return d;
    }
    // The clip file is named after the draft id, so two drafts never share one; its duration is
    // set to 8.
    void attach(const pf::Ref<Draft>& d, bool clip, bool picture) {
        if (clip) {
            d->setAudioFilePath(file(d->draftId() + ".amr"));
            d->setDuration(8);
        }
        // A 120 x 90 picture in one solid colour, written out as JPEG at quality 0.9.
        if (picture) {
            std::vector<uint8_t> rgba(size_t(120 * 90 * 4), 0);
            for (size_t i = 0; i < rgba.size(); i += 4)
                rgba[i] = 60, rgba[i + 1] = 140, rgba[i + 2] = 200, rgba[i + 3] = 255;
            // Saving moves each file into the draft's folder, so every role gets its own copy.
            auto copy = [&](const char* role) {
                const std::string path = DraftManager::getSendingDraftFileDir() + "/" + d->draftId() + role + ".jpg";
                pf::FileManager::writeFile(path, *pf::Image::fromRGBA(120, 90, rgba.data())->jpegData(0.9f));
                return path;
            };
            auto model = pf::make<ImageModel>();
            model->setOriginalImage(copy("o"));
            model->setEditeImage(copy("e"));
            model->setEditeFilterImage(copy("f"));
            d->setAImageModel(model);
        }
    }
    // The table gets the screen's bounds and a weak reference to the screen as its navigation
    // controller, which is what selecting a row presents from. Running until idle lets the reload
    // fill dataSource.
    pf::Ref<JVTable_Draft> showList() {
        screen = show(pf::make<ZVViewController>());
        // list is kept in a fixture field so that TearDown can release it and later reloads can
        // reuse it.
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

// Height is the text measured at width 290 plus 47. A clip adds 29 and a picture adds 103, so with
// both the height is text + 179.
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
    // Moving the save time back 100 s puts this draft second, since the list shows the newest
    // first.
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

    // Row 1 is the older draft; selecting it presents the write screen, in a navigation
    // controller, filled from that draft.
    list->didSelectRowAtIndexPath(*list->tableView(), pf::IndexPath(1, 0));  // the older draft
    fastForwardBy(1.0);
    auto nav = std::dynamic_pointer_cast<pf::NavigationController>(root()->presentedViewController());
    ASSERT_TRUE(nav);
    auto write = std::dynamic_pointer_cast<JVWriteViewController>(nav->topViewController());
    ASSERT_TRUE(write);
    EXPECT_EQ(write->inputTextView()->text(), "第一条草稿");
    ASSERT_TRUE(ui().tapText("发送"));
    // Once the send completes, the write screen is gone and the list reloads without the sent
    // draft.
    fastForwardBy(2.0);
    EXPECT_FALSE(root()->presentedViewController());
    ASSERT_EQ(list->dataSource().size(), 1u);  // the sent draft left the list
    EXPECT_EQ(list->dataSource()[0].as<Draft>()->text(), "带语音的求助");
}

// Every part a row shows sits in a place of its own inside the row's measured height: the draft's
// text, the answered item's text, the attachments or the quoted box, and the bar with the kind
// and the save time.
TEST_F(DraftsListTest, RowsOfEveryKindKeepTheirPartsApart) {
    const struct {
        int type;
        bool answers, clip, picture;
        const char* text;
    } cases[] = {
        {0, false, false, false, "只有文字的讨论"},
        {3, false, true, true, "带语音和图片的求助"},
        {2, true, false, false, "评论的草稿，还没写完"},
        {2, true, true, false, "带语音的评论"},
        {1, true, false, true, "带图片的转发，文字长一些，长到要折成第二行才能放得下的样子"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Ids increase from 1700000100, so each case saves a separate draft.
        const std::string id = std::to_string(1700000100 + n++);
        auto d = c.answers ? answer(id, c.type, c.text, "#卡组分享# 这套卡组的思路") : draft(id, c.type, c.text);
        attach(d, c.clip, c.picture);
        ASSERT_TRUE(DraftManager::saveDraft(d, userId));
    }
    showList();
    ASSERT_EQ(list->dataSource().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto d = list->dataSource()[i].as<Draft>();
        auto cell = std::dynamic_pointer_cast<JVCell_Draft>(
            list->cellForRowAtIndexPath(*list->tableView(), pf::IndexPath(int32_t(i), 0)));
        ASSERT_TRUE(cell);
        const float height = list->heightForRowAtIndexPath(*list->tableView(), pf::IndexPath(int32_t(i), 0));
        // The cell is laid out at the height the table measured, so the checks below hold against
        // exactly that height.
        cell->setFrame(pf::Rect(0, 0, 320, height));
        cell->layoutIfNeeded();
        SCOPED_TRACE(d->text());
        const bool answers = !d->originalArticleId().empty();
        // Only drafts that answer an item show its quoted digest in the summary label; the others
        // leave it empty.
        EXPECT_EQ(cell->summaryLabel()->text(), answers ? "#卡组分享# 这套卡组的思路" : "");

        std::vector<std::pair<const char*, pf::Ref<pf::View>>> parts{
            {"text", cell->textLabelOH()},         {"kind", cell->actionLabel()},
            {"time", cell->storeTimeLabel()},      {"clock", cell->clockIcon()},
            {"strip", cell->iconsSection()},       {"voice", cell->audioButton()},
            {"picture", cell->postPicImageView()}, {"quoted box", cell->originInfoView()},
        };
        // The summary label joins the overlap check only when it shows text.
        if (!cell->summaryLabel()->text().empty()) parts.push_back({"answered item", cell->summaryLabel()});
        const pf::Rect row = cell->contentView()->bounds();
        for (size_t a = 0; a < parts.size(); ++a) {
            const auto& [name, view] = parts[a];
            // Parts that are missing, hidden or not attached to a view take no space, so they are
            // skipped.
            if (!view || view->isHidden() || !view->superview()) continue;
            const pf::Rect f = view->frame();
            // Each part must start at or below the top of the row and end above its bottom and
            // right edges.
            EXPECT_TRUE(f.origin.y >= 0 && f.maxY() <= row.maxY() && f.maxX() <= row.maxX())
                << name << " " << f.origin.y << ".." << f.maxY() << " outside the row of " << row.maxY();
            // Every pair of visible parts is checked once, taking the second index from a + 1
            // onward.
            for (size_t b = a + 1; b < parts.size(); ++b) {
                const auto& [other, view2] = parts[b];
                if (!view2 || view2->isHidden() || !view2->superview()) continue;
                EXPECT_FALSE(f.intersects(view2->frame())) << name << " overlaps " << other;
            }
        }
    }
}

TEST_F(DraftsListTest, ShowsCommentAndRepostDrafts) {
    const struct {
        const char* picture;
        int type;
        const char* plain;
        const char* attached;
        bool clip, image;
    } cases[] = {
        {"JVTable_Draft-comment", 2, "这套卡组我也在用，对面快攻的时候有点吃力", "补一段语音说说我的打法", true, false},
        {"JVTable_Draft-repost", 1, "转给大家看看，写得很清楚", "转发时配一张我的卡表", false, true},
    };
    for (const auto& c : cases) {
        // Drafts are cleared for each case, so each screenshot shows only that case's two drafts.
        DraftManager::removeAllDraftsForUserId(userId);
        auto plain = answer("1700000201", c.type, c.plain, "#卡组分享# 新环境下的控制卡组，附详细的对局思路");
        // The draft without attachments is 100 s older, so the one with attachments is listed
        // first.
        plain->setSaveTime(plain->saveTime() - 100);
        auto attached = answer("1700000202", c.type, c.attached, "@风之旅人 这局的关键回合怎么处理？");
        attach(attached, c.clip, c.image);
        ASSERT_TRUE(DraftManager::saveDraft(plain, userId));
        ASSERT_TRUE(DraftManager::saveDraft(attached, userId));
        // The first case builds the list; the second case reloads the same list and waits until
        // idle before counting.
        if (list) {
            list->reloadDrafts();
            runUntilIdle();
        } else {
            showList();
        }
        ASSERT_EQ(list->dataSource().size(), 2u);
        // The row's kind label for this draft type has to appear on screen.
        EXPECT_TRUE(ui().findByText(JVCell_Draft::actionText(c.type)));
        writeScreenshot(c.picture);
    }
}

}  // namespace
