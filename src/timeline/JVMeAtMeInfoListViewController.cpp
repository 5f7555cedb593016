/*
 * Shows two pages side by side in a paged scroll view that the user cannot scroll: discussions
 * that mention the user (list type 14) at x = 0 and comments (list type 15) at x = W. A title
 * button and arrow open an optional drop-down built by class name, and a chosen row moves the
 * offset through showTableIndex. Each page is a Page record holding its table, loading view,
 * pending task and request flags. loadMore sends a time-bounded list request, and dataReturn fills
 * the table, sets its empty or failed state and clears that page's unread counter. The tables call
 * back through tableLoadMoreTriggered and tableRefreshTriggered, which pick the page by its table
 * view.
 */
#include "timeline/JVMeAtMeInfoListViewController.h"

#include <algorithm>

#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "model/Comment.h"
#include "model/InfoSummary.h"
#include "model/JVUser.h"
#include "model/ModelNotifications.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Screen.h"
#include "ui/JVUI.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"

namespace {
constexpr float kTitleViewWidth = 160;
}  // namespace

// ---- Layout -------------------------------------------------------------------------------------------

JVMeAtMeInfoListViewController::JVMeAtMeInfoListViewController() {
    // These list types go to requestList. The empty texts are shown on the loading view when a
    // page has no rows.
    discuss_.listType = 14;
    discuss_.emptyText = "还没有@你的讨论";
    comment_.listType = 15;
    comment_.emptyText = "还没有@你的评论";
}

JVMeAtMeInfoListViewController::~JVMeAtMeInfoListViewController() = default;

void JVMeAtMeInfoListViewController::viewDidLoad() {
    JVRichViewController::viewDidLoad();
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(self<JVMeAtMeInfoListViewController>(),
                                                              &JVMeAtMeInfoListViewController::backButtonPressed));
    auto me = self<JVMeAtMeInfoListViewController>();
    const float W = pf::Screen::main().bounds().size.width;
    const float h = pf::Screen::main().bounds().size.height - 20 - 44;
    auto background = JVUI::textureBackgroundView(pf::Rect(0, 0, W, h));
    view()->insertSubview(background, 0);

    scollView_ = pf::make<pf::ScrollView>(pf::Rect(0, 0, W, h));
    // The content is two screens wide and scrolling is off, so only showTableIndex's
    // setContentOffset changes the visible page.
    scollView_->setContentSize({2 * W, h});
    scollView_->setScrollEnabled(false);
    scollView_->setPagingEnabled(true);
    view()->addSubview(scollView_);

    // The drop-down belongs to the betting subsystem; without it the title still names the page.
    groupSelectView_ = pf::cast<pf::View>(pf::ClassRegistry::create(JVGroupSelectViewContract::kClassName));
    // If the registry returns nothing, or an object that is not a JVGroupSelectViewContract, the
    // drop-down is set to null. clickGroup then does nothing, and selectedIndex_ carries the page
    // choice.
    if (auto group = dynamic_cast<JVGroupSelectViewContract*>(groupSelectView_.get())) {
        group->initWithTitleArray({kDiscussTitle, kCommentTitle});
        group->setGroupDelegate(std::static_pointer_cast<JVGoupViewDelegate>(me));
        groupSelectView_->setFrame(pf::Rect(W / 2 - 75, 0, 150, 60));
    } else {
        groupSelectView_ = nullptr;
    }

    auto titleView = pf::make<pf::View>(pf::Rect(0, 0, kTitleViewWidth, 46));
    groupSelectBtn_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    groupSelectBtn_->addTarget(pf::Action(me, &JVMeAtMeInfoListViewController::clickGroup), pf::Control::TouchUpInside);
    groupSelectBtn_->titleLabel()->setFont(pf::Font::systemFont(22));
    groupSelectBtn_->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    groupSelectBtn_->setTitle(std::string(kDiscussTitle), pf::Control::StateNormal);
    groupSelectBtn_->setTitleColor(themeManager().getColorDicWithKey("kPublicNavbarTitleColor"),
                                   pf::Control::StateNormal);
    groupSelectBtn_->sizeToFit();
    // The title is capped at 180 points and centred in the 160-point title view, so a long title
    // may overhang 10 points on each side.
    float width = std::min(groupSelectBtn_->frame().size.width, kTitleViewWidth + 20);
    groupSelectBtn_->setFrame(pf::Rect(kTitleViewWidth / 2 - width / 2, 0, width, 46));
    titleView->addSubview(groupSelectBtn_);
    groupArrow_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    groupArrow_->setBackgroundImage(themeManager().themedImageNamed("home_iconDropdown"), pf::Control::StateNormal);
    groupArrow_->addTarget(pf::Action(me, &JVMeAtMeInfoListViewController::clickGroup), pf::Control::TouchUpInside);
    groupArrow_->setFrame(pf::Rect(groupSelectBtn_->frame().maxX(), 15, 13, 18));
    titleView->addSubview(groupArrow_);
    navigationItem()->setTitleView(titleView);

    auto nav = navigationController();
    loadingViewDiscuss_ = JVLoadingView::loadingHardBgView(
        pf::Rect(0, 0, W, h), pf::Action(me, &JVMeAtMeInfoListViewController::retryLoadingDiscuss));
    infoTable_ = JVTable_Base::create<JVTable_AtMe>(pf::Rect(0, 0, W, h));
    infoTable_->setVc(me);
    infoTable_->setNeedCareDiscussState(false);
    infoTable_->setCanPullRefresh(true);
    infoTable_->setNavigationController(nav);
    infoTable_->setDelegate(std::static_pointer_cast<JVTableAction>(me));
    discuss_.table = infoTable_;
    discuss_.loading = loadingViewDiscuss_;

    loadingViewComment_ = JVLoadingView::loadingHardBgView(
        pf::Rect(W, 0, W, h), pf::Action(me, &JVMeAtMeInfoListViewController::retryLoadingComment));
    commentTable_ = JVTable_Base::create<JVTable_Comment>(pf::Rect(W, 0, W, h));
    commentTable_->dropTextureBackground();  // the screen's own texture lies under both pages
    commentTable_->setDelegate(std::static_pointer_cast<JVTableAction>(me));
    commentTable_->setNavigationController(nav);
    commentTable_->setCanPullRefresh(true);
    commentTable_->setVc(me);
    commentTable_->setIsATTable(true);
    comment_.table = commentTable_;
    comment_.loading = loadingViewComment_;

    // This full-page button is added under the open drop-down by clickGroup. A touch down anywhere
    // outside the drop-down calls clickGroup again, which closes it because the drop-down has a
    // superview.
    fakeButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    fakeButton_->addTarget(pf::Action(me, &JVMeAtMeInfoListViewController::clickGroup), pf::Control::TouchDown);
    fakeButton_->setFrame(pf::Rect(0, 0, W, h));

    // The screen opens on the comments only when there are no unread discussions and at least one
    // unread comment. Without a drop-down, the selection callback is called directly.
    if (runInfo().unreadMentionDiscussCount() == 0 && runInfo().unreadMentionCommentCount() >= 1) {
        if (auto group = dynamic_cast<JVGroupSelectViewContract*>(groupSelectView_.get())) group->clickButtonAtIndex(1);
        else groupViewDidSelectRow(*view(), 1);
    }
    // Discussions are always requested first, even when the comment page was just opened (see the
    // note in dataReturn).
    loadMoreDiscuss(pf::Value());
}

// ---- Actions ------------------------------------------------------------------------------------------

void JVMeAtMeInfoListViewController::backButtonPressed() {
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void JVMeAtMeInfoListViewController::clickGroup() {
    if (!groupSelectView_) return;
    // A tap while the drop-down is shown closes it instead.
    if (groupSelectView_->superview()) return closeGroup();
    view()->addSubview(fakeButton_);
    view()->addSubview(groupSelectView_);
    groupArrow_->setBackgroundImage(themeManager().themedImageNamed("home_iconDropup"), pf::Control::StateNormal);
}

void JVMeAtMeInfoListViewController::closeGroup() {
    fakeButton_->removeFromSuperview();
    if (groupSelectView_) groupSelectView_->removeFromSuperview();
    groupArrow_->setBackgroundImage(themeManager().themedImageNamed("home_iconDropdown"), pf::Control::StateNormal);
}

void JVMeAtMeInfoListViewController::groupViewDidSelectRow(pf::View&, int32_t row) {
    selectedIndex_ = row;
    closeGroup();
    groupSelectBtn_->setTitle(std::string(row == 1 ? kCommentTitle : kDiscussTitle), pf::Control::StateNormal);
    // Rows are 0-based, but showTableIndex takes 1 for discussions and 2 for comments.
    showTableIndex(row == 1 ? 2 : 1);
}

// The drop-down's own selection takes precedence; selectedIndex_ is used only when there is no
// drop-down.
int32_t JVMeAtMeInfoListViewController::selectedIndex() const {
    if (auto group = dynamic_cast<JVGroupSelectViewContract*>(groupSelectView_.get())) return group->selectedIndex();
    return selectedIndex_;
}

pf::Ref<JVTable_Base> JVMeAtMeInfoListViewController::currentTable() const {
    return selectedIndex() == 1 ? pf::Ref<JVTable_Base>(commentTable_) : pf::Ref<JVTable_Base>(infoTable_);
}

// Switching pages is not animated. The first visit to a page starts its first load, and
// hasRequested stops further automatic loads until a failure or a retry resets it.
void JVMeAtMeInfoListViewController::showTableIndex(int32_t index) {
    const float W = pf::Screen::main().bounds().size.width;
    if (index == 1) {
        scollView_->setContentOffset({0, 0}, false);
        if (!discuss_.hasRequested) loadMoreDiscuss(pf::Value());
    } else {
        scollView_->setContentOffset({W, 0}, false);
        if (!comment_.hasRequested) loadMoreComment(pf::Value());
    }
}

// Rows that are neither a Comment nor an InfoSummary give -1, the same value used as "no bound"
// for a first page.
int64_t JVMeAtMeInfoListViewController::timeOf(const pf::Value& row) {
    if (auto comment = pf::cast<Comment>(row.asObject())) return comment->createTime();
    if (auto info = pf::cast<InfoSummary>(row.asObject())) return info->time();
    return -1;
}

void JVMeAtMeInfoListViewController::loadMore(Page& page, const pf::Value& last,
                                              void (JVMeAtMeInfoListViewController::*result)(pf::Ref<ZVTaskResult>,
                                                                                             pf::Value)) {
    // When the table says there is no more, paging stops, but a pull-to-refresh still goes
    // through.
    if (page.table->loadMoreState() == LoadMoreCell::NoMore && !page.isPullRefresh) return;
    int64_t maxTime = -1;
    // A last row means paging: the table shows its loading cell and the request is bounded by that
    // row's time. Without one, the full-page loading view is added only for a first load into an
    // empty table.
    if (!last.isNull()) {
        page.table->setLoadMoreState(LoadMoreCell::Loading);
        maxTime = timeOf(last);
    } else {
        if (!page.isPullRefresh && page.table->dataSource().empty()) scollView_->addSubview(page.loading);
        page.loading->startLoading();
    }
    page.hasRequested = true;
    // Any pending request for this page is cancelled, so only the latest reply fills it. The new
    // task is tied to this controller's lifetime.
    if (page.task) dataEngine().cancelTask(page.task);
    auto user = runInfo().user();
    page.task = lifetime().add(
        dataEngine().requestList(page.listType, user ? user->userId() : std::string(), -1, maxTime, kPageSize,
                                 pf::Action(self<JVMeAtMeInfoListViewController>(), result), {}));
}

void JVMeAtMeInfoListViewController::loadMoreDiscuss(const pf::Value& last) {
    loadMore(discuss_, last, &JVMeAtMeInfoListViewController::dataReturnAtDiscuss);
}

void JVMeAtMeInfoListViewController::loadMoreComment(const pf::Value& last) {
    loadMore(comment_, last, &JVMeAtMeInfoListViewController::dataReturnAtComment);
}

void JVMeAtMeInfoListViewController::retryLoadingDiscuss() {
    discuss_.hasRequested = false;
    loadingViewDiscuss_->startLoading();
    loadMoreDiscuss(pf::Value());
}

void JVMeAtMeInfoListViewController::retryLoadingComment() {
    comment_.hasRequested = false;
    loadingViewComment_->startLoading();
    loadMoreComment(pf::Value());
}

// Selected index 0 is the discussion page; every other index counts as comments.
void JVMeAtMeInfoListViewController::postNotification() { postNotification(selectedIndex() == 0); }

void JVMeAtMeInfoListViewController::postNotification(bool discussPage) {
    if (discussPage) runInfo().setUnreadMentionDiscussCount(0);
    else runInfo().setUnreadMentionCommentCount(0);
    pf::NotificationCenter::defaultCenter().post(kNotificationPopoUnreadCount, {},
                                                 {{discussPage ? kKeyOfAtmeDiscussCount : kKeyOfAtmeCommentCount, 0}});
}

// ---- Results ------------------------------------------------------------------------------------------

void JVMeAtMeInfoListViewController::dataReturnAtDiscuss(pf::Ref<ZVTaskResult> result, pf::Value) {
    dataReturn(discuss_, result);
}

void JVMeAtMeInfoListViewController::dataReturnAtComment(pf::Ref<ZVTaskResult> result, pf::Value) {
    dataReturn(comment_, result);
}

void JVMeAtMeInfoListViewController::dataReturn(Page& page, const pf::Ref<ZVTaskResult>& result) {
    // Progress replies are ignored and keep the task. Only a final reply clears it.
    if (!result || result->isProgress()) return;
    page.task = nullptr;
    if (result->isSuccess()) {
        // The counter cleared is that of the page that replied, whichever page shows: the
        // discussions load behind an opened comment page and must not clear its counter.
        postNotification(&page == &discuss_);
        const pf::Array* rows = result->data().asArray();
        bool empty = !rows || rows->empty();
        // An empty reply shows the empty text when the table has nothing, or during a refresh,
        // where addToTable replaces the rows with an empty list. An empty load-more reply onto
        // existing rows falls through instead, and ends as NoMore.
        if (empty && (page.table->dataSource().empty() || page.isPullRefresh)) {
            page.loading->failLoadingWithErrorDescription(page.emptyText);
            addToTable(page, nullptr);
            scollView_->addSubview(page.loading);
            // The pull-refresh header ends here too, so it does not hang over the empty text.
            if (page.isPullRefresh) page.table->doneRefreshTableViewData();
            page.isPullRefresh = false;
            return;
        }
        page.loading->stopLoading();
        page.loading->removeFromSuperview();
        // A full page, meaning at least kPageSize rows, keeps the load-more cell. A shorter page
        // marks the list as finished.
        bool more = rows && rows->size() > size_t(kPageSize - 1);
        page.table->setLoadMoreState(more ? LoadMoreCell::MoreAvailable : LoadMoreCell::NoMore);
        page.table->setNeedShowLoadMoreCell(more);
        addToTable(page, rows);
    } else {
        // After a failure, a later visit to the page through showTableIndex requests it again.
        page.hasRequested = false;
        page.table->setLoadMoreState(LoadMoreCell::Failed);
        page.loading->failLoading(result->error(), "获取@我");
    }
    if (page.isPullRefresh) page.table->doneRefreshTableViewData();
    page.isPullRefresh = false;
}

void JVMeAtMeInfoListViewController::addToTable(Page& page, const pf::Array* rows) {
    // On its first fill, the table view goes beneath the scroll view's other subviews, so a
    // loading view stays on top of it.
    if (!page.table->tableView()->superview()) scollView_->insertSubview(page.table->tableView(), 0);
    // A refresh replaces the rows; any other load appends to them.
    pf::Array all = page.isPullRefresh ? pf::Array() : page.table->dataSource();
    if (rows)
        for (const auto& row : *rows) all.push_back(row);
    page.table->setDataSource(all);
}

// ---- Table callbacks ----------------------------------------------------------------------------------

void JVMeAtMeInfoListViewController::tableLoadMoreTriggered(PullListView& table, const pf::Value& lastObject) {
    // Any table other than the discussion table is taken to be the comment table.
    if (&table == infoTable_->tableView().get()) loadMoreDiscuss(lastObject);
    else loadMoreComment(lastObject);
}

bool JVMeAtMeInfoListViewController::tableRefreshTriggered(PullListView& table) {
    // Setting isPullRefresh before loadMore keeps the full-page loading view hidden, and lets the
    // request go out even when the list is marked finished.
    Page& page = &table == infoTable_->tableView().get() ? discuss_ : comment_;
    page.isPullRefresh = true;
    loadMore(page, pf::Value(),
             &page == &discuss_ ? &JVMeAtMeInfoListViewController::dataReturnAtDiscuss
                                : &JVMeAtMeInfoListViewController::dataReturnAtComment);
    return true;
}
