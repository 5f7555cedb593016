// The comment list with the portal's comments and a stand-in of the people subsystem's comment
// row: the sheet's buttons by list kind, a confirmed deletion removing exactly its row (here and
// at the portal), a deletion posted elsewhere found by its comment id, the reply prefilled, and
// new comments reaching only the own-comments list.
#include <gtest/gtest.h>

#include "support/timeline/InfoLists.h"
#include "compose/SendInfosManager.h"
#include "model/Comment.h"
#include "model/JVUser.h"
#include "model/ModelNotifications.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Json.h"
#include "pf/ui/Label.h"
#include "support/ui/UiDriverAlerts.h"
#include "timeline/lists/JVTable_Comment.h"

using namespace tltest;

// What the people subsystem will register: the author, the text and the quoted info.
class JVCommentMeTableCell : public pf::TableViewCell, public JVCommentMeTableCellContract {
public:
    // Lays out the name label above the text label at fixed frames. The 15-point left edge and 290
    // width leave equal margins on the 320-wide list the test screen creates.
    JVCommentMeTableCell() : pf::TableViewCell(Style::Default, kClassName) {
        name_ = pf::make<pf::Label>(pf::Rect(15, 8, 290, 18));
        text_ = pf::make<pf::Label>(pf::Rect(15, 28, 290, 20));
        contentView()->addSubview(name_);
        contentView()->addSubview(text_);
    }
    // Each fill drops the previous quoted-info box and builds a new one, so a reused row never
    // keeps the box of an earlier comment. Without an info, box_ ends up null and nothing is
    // added. A comment with no user shows an empty name.
    void prepareWithComment(const pf::Ref<Comment>& comment) override {
        name_->setText(comment->user() ? comment->user()->nickname() : "");
        text_->setText(comment->text());
        if (box_) box_->removeFromSuperview();
        box_ = comment->info()
                   ? InfoSummaryOriginalInfoView::getOriginalInfoViewWithInfoSummary(comment->info(), 290, 0)
                   : nullptr;
        if (box_) {
            // The box sits at y 52, just under the text label, which ends at 28 + 20 = 48. It
            // keeps the height it computed for itself at width 290.
            box_->setFrame(pf::Rect(15, 52, 290, box_->frame().size.height));
            contentView()->addSubview(box_);
        }
    }
    // The height must match the layout in prepareWithComment: 60 for name and text, plus the box
    // height at the same 290 width. A comment without an info gives exactly 60.
    float heightForComment(const pf::Ref<Comment>& comment) const override {
        return 60 + (comment->info() ? InfoSummaryOriginalInfoView::getOriginalInfoHeight(comment->info(), 290) : 0);
    }
    // The delegate is stored weakly, in a public field.
    void setCommentDelegate(pf::Weak<JVCommentMeTableCellDelegate> d) override { delegate_ = d; }
    void setCommentRichTextDelegate(JVInfoRichTextDelegate*) override {}
    pf::Ref<InfoSummaryOriginalInfoView> originalInfoView() const override { return box_; }
    pf::Weak<JVCommentMeTableCellDelegate> delegate_;

private:
    pf::Ref<pf::Label> name_, text_;
    pf::Ref<InfoSummaryOriginalInfoView> box_;
};
// Runs during static initialization. The comma expression only turns the registration into a bool,
// so the row class is in pf::ClassRegistry before any test builds a comment list.
const bool kCommentRowRegistered = (pf::ClassRegistry::add<JVCommentMeTableCell, pf::Object>(), true);

namespace {

// A screen owning one comment list, filled with one page of the list type.
class CommentListScreen : public JVRichViewController, public JVTableAction, public JVTableCounts {
public:
    // A list type of 0 requests no page (see viewDidLoad), so the list starts empty. The two flags
    // go unchanged to setIsMyComments and setIsATTable.
    CommentListScreen(int32_t listType, bool mine, bool at) : listType_(listType), mine_(mine), at_(at) {}
    pf::Ref<JVTable_Comment> list;
    std::vector<int32_t> counts;
    void viewDidLoad() override {
        JVRichViewController::viewDidLoad();
        list = JVTable_Base::create<JVTable_Comment>(pf::Rect(0, 0, 320, 504));
        // The list gets the screen and its navigation controller, and the screen as its
        // JVTableAction delegate. Count changes from the list arrive in commentCountMinus through
        // that delegate.
        list->setVc(self<JVRichViewController>());
        list->setNavigationController(navigationController());
        list->setIsMyComments(mine_);
        list->setIsATTable(at_);
        list->setDelegate(std::dynamic_pointer_cast<JVTableAction>(self<CommentListScreen>()));
        view()->addSubview(list->tableView());
        if (listType_)
            lifetime().add(dataEngine().requestList(
                listType_, "", -1, -1, 25, pf::Action(self<CommentListScreen>(), &CommentListScreen::onPage), {}));
    }
    void onPage(pf::Ref<ZVTaskResult> result, pf::Value) {
        // Only a successful result fills the list; a failed page leaves it empty.
        if (result->isSuccess()) list->setDataSource(*result->data().asArray());
    }
    // Every count change is appended, so tests compare the whole sequence. A confirmed deletion
    // records {1}; a new own comment records {-1}.
    void commentCountMinus(int32_t n) override { counts.push_back(n); }

private:
    int32_t listType_;
    bool mine_, at_;
};

// Returns the ids in data-source order. Every row is cast to Comment.
std::vector<std::string> commentIds(const JVTable_Comment& list) {
    std::vector<std::string> ids;
    for (const auto& row : list.dataSource()) ids.push_back(pf::cast<Comment>(row.asObject())->commentId());
    return ids;
}

// Returns null when the id is not listed. Otherwise it lays out the table first so the row's cell
// exists, then asks for section 0 at the id's position. For example, ids {"5003","5004"} and
// "5004" give IndexPath(0, 1).
pf::Ref<pf::TableViewCell> cellOfComment(JVTable_Comment& list, const std::string& id) {
    auto ids = commentIds(list);
    auto at = std::find(ids.begin(), ids.end(), id);
    if (at == ids.end()) return nullptr;
    list.tableView()->layoutIfNeeded();
    return list.tableView()->cellForRowAtIndexPath(pf::IndexPath(0, int32_t(at - ids.begin())));
}

class CommentListTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A failed sign-in stops the test here, before any list is shown.
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }
    AppTextMeasurer measurer;
    // routing records every screen the list asks to open; the reply test reads it through
    // routing.router->opened.
    InstalledRouter routing;
};

TEST_F(CommentListTest, TheSheetOffersWhatTheListKindAllows) {
    const struct {
        bool mine, at;
        std::vector<std::string> titles;
        int64_t cancel, destructive;
    } cases[] = {
        {true, false, {"查看详情", "删除", "取消"}, 2, 1},
        {false, true, {"回复", "查看讨论", "取消"}, 2, -1},
        {false, false, {"回复", "查看讨论", "删除", "取消"}, 3, 2},
    };
    for (const auto& c : cases) {
        auto screen = show(pf::make<CommentListScreen>(4, c.mine, c.at));
        auto cell = cellOfComment(*screen->list, "5003");
        ASSERT_TRUE(cell);
        screen->list->cellButtonPressed(*cell);
        // The half second lets the action sheet come up before it is read.
        fastForwardBy(0.5);
        auto sheet = pftest::visibleActionSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->title(), "请选择要进行的操作");
        std::vector<std::string> titles;
        for (int64_t i = 0; i < sheet->numberOfButtons(); ++i) titles.push_back(sheet->buttonTitleAtIndex(i));
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(sheet->cancelButtonIndex(), c.cancel);
        EXPECT_EQ(sheet->destructiveButtonIndex(), c.destructive);
        if (c.mine) pftest::writeScreenPNG(screensDir() + "/JVTable_Comment-sheet.png");
        // Each case dismisses its sheet and leaves the screen, so the next case shows a new screen
        // with a fresh list.
        ASSERT_TRUE(pftest::pressSheetButton(ui(), "取消"));
        leaveScreens();
    }
}

TEST_F(CommentListTest, AConfirmedDeletionRemovesExactlyThatRow) {
    auto screen = show(pf::make<CommentListScreen>(4, true, false));
    ASSERT_EQ(commentIds(*screen->list), (std::vector<std::string>{"5003", "5004"}));
    screen->list->cellButtonPressed(*cellOfComment(*screen->list, "5004"));
    fastForwardBy(0.5);
    ASSERT_TRUE(pftest::pressSheetButton(ui(), "删除"));
    ASSERT_TRUE(pftest::visibleAlert());
    EXPECT_EQ(pftest::visibleAlert()->message(), "删除该评论？");
    // Deletion takes two confirmations: the sheet's delete button, then the alert's. The progress
    // text shows while the request runs.
    ASSERT_TRUE(pftest::pressAlertButton(ui(), "删除", false));
    EXPECT_EQ(hudText(), "正在删除...");
    // runUntilIdle lets the deletion request finish; the extra half second lets the list settle
    // before its ids are read.
    runUntilIdle();
    fastForwardBy(0.5);
    EXPECT_EQ(commentIds(*screen->list), std::vector<std::string>{"5003"});
    EXPECT_EQ(screen->counts, std::vector<int32_t>{1});
    // The portal no longer has it.
    auto again = show(pf::make<CommentListScreen>(4, true, false));
    EXPECT_EQ(commentIds(*again->list), std::vector<std::string>{"5003"});
}

// A deletion posted elsewhere removes the row with that id (or, without an id, the first row
// on that info); the owner's counter moves only when a row really went.
TEST_F(CommentListTest, ADeletionPostedElsewhereRemovesTheRowWithThatId) {
    const struct {
        const char* name;
        const char* commentId;
        const char* infoId;
        const char* gone;  // the row that goes, or nullptr
        std::vector<int32_t> counts;
    } cases[] = {
        {"a listed comment", "5002", "1004", "5002", {1}},
        {"a comment the list does not hold", "9999", "1004", nullptr, {}},
        {"no id: the first row on that info", "", "1004", "", {1}},
        {"no id, an info the list does not show", "", "77777", nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The comments on the user's infos: two on the same discussion.
        auto screen = show(pf::make<CommentListScreen>(13, false, false));
        auto before = commentIds(*screen->list);
        ASSERT_NE(std::find(before.begin(), before.end(), "5002"), before.end());
        ASSERT_NE(std::find(before.begin(), before.end(), "5001"), before.end());
        // Status 0 posts a deletion. With an empty comment id, the list falls back to the original
        // info id to find a row.
        pf::NotificationCenter::defaultCenter().post(
            SendInfosManager::kMyCommentChange, {},
            {{kKeyOfStatus, 0}, {kKeyOfCommentId, c.commentId}, {kKeyOfOriginalInfoId, c.infoId}});
        auto after = commentIds(*screen->list);
        EXPECT_EQ(after.size(), before.size() - (c.gone ? 1 : 0));
        // An empty gone string means one row goes but the case does not name which, so only the
        // size is checked for it.
        if (c.gone && *c.gone) {
            EXPECT_EQ(std::find(after.begin(), after.end(), c.gone), after.end());
        }
        EXPECT_EQ(screen->counts, c.counts);
        leaveScreens();
    }
}

TEST_F(CommentListTest, AReplyPrefillsTheWriteScreen) {
    auto screen = show(pf::make<CommentListScreen>(15, false, true));
    screen->list->cellButtonPressed(*cellOfComment(*screen->list, "5001"));
    fastForwardBy(0.5);
    ASSERT_TRUE(pftest::pressSheetButton(ui(), "回复"));
    // The reply opens exactly one screen, modally, through the router rather than pushing it
    // directly.
    ASSERT_EQ(routing.router->opened.size(), 1u);
    const auto& opened = routing.router->opened[0];
    EXPECT_EQ(opened.className, "JVWriteViewController");
    EXPECT_EQ(opened.presentation, JVRouter::Presentation::Modal);
    const pf::Value p(opened.parameters);
    EXPECT_EQ(p["controllerType"].intValue(), 1);
    EXPECT_EQ(p["originalInfoId"].stringValue(), "1004");
    // The prefill starts the reply with the author's nickname. oldText carries the replied
    // comment's own text after a "//@nickname : " prefix.
    EXPECT_EQ(p["preString"].stringValue(), "回复@小梅同学 ");
    EXPECT_EQ(p["oldText"].stringValue(), "//@小梅同学 : 写得不错 @云中漫步 下次一起组队");
    EXPECT_TRUE(p.has("originalInfo"));  // a discussion travels with its data
}

TEST_F(CommentListTest, ANewCommentReachesOnlyTheOwnCommentsList) {
    auto own = show(pf::make<CommentListScreen>(0, true, false));
    // This at-list belongs to no screen and receives only the notification, which shows the list
    // reacts to the post by itself.
    auto at = JVTable_Base::create<JVTable_Comment>(pf::Rect(0, 0, 320, 400));
    at->setIsATTable(true);
    auto comment = pf::cast<Comment>(JVResponseObject::objectOfClass(
        "Comment",
        *pf::Json::parse(R"({"commentId":"c1","digest":"新评论","user":{"userId":"10001","nickname":"云中漫步"}})")));
    // Status 1 posts a new comment, carrying the Comment object itself rather than its id.
    pf::NotificationCenter::defaultCenter().post(
        SendInfosManager::kMyCommentChange, {},
        {{kKeyOfStatus, 1}, {kKeyOfComment, pf::Value(pf::Ref<pf::Object>(comment))}});
    EXPECT_EQ(commentIds(*own->list), std::vector<std::string>{"c1"});
    // After the insertion the own list reports load-more state 3 and a count change of -1. The
    // at-list ignores the post and stays empty.
    EXPECT_EQ(own->list->loadMoreState(), 3);
    EXPECT_EQ(own->counts, std::vector<int32_t>{-1});
    EXPECT_TRUE(at->dataSource().empty());
}

}  // namespace
