/*
 * Drives the list part of an info's detail screen: a header row with three tabs (comments,
 * reposts, praises), then the current tab's items and one last row. That last row is the empty,
 * failed, padding or load-more row. Each tab keeps its own list, paging task, more flag and failed
 * flag. A list stays unset until its first page arrives, and that page is asked for when the
 * load-more row is first drawn. Deleting goes through an action sheet, a confirmation alert and a
 * HUD. Notifications from other screens about the same info add or remove items, and changeCount
 * keeps the header counts in step.
 */
#include "detail/lists/JVInfoListHandler.h"

#include <algorithm>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "compose/SendInfosManager.h"
#include "detail/DetailText.h"
#include "detail/blocks/JVInfoBlockCellFactory.h"
#include "detail/rows/JVInfoCFPCells.h"
#include "detail/rows/JVInfoCommentOrRepostCell.h"
#include "detail/rows/JVInfoPraiseCell.h"
#include "model/Comment.h"
#include "model/Info.h"
#include "model/InfoSummary.h"
#include "model/JVUser.h"
#include "model/Praise.h"
#include "pf/runtime/NotificationCenter.h"
#include "model/ModelNotifications.h"
#include "timeline/TimelineTheme.h"

namespace {

// Sheet tags and alert tags reuse the values 1 and 2. They are told apart by which callback they
// arrive in.
constexpr int64_t kCommentSheetTag = 1;
constexpr int64_t kRepostSheetTag = 2;
constexpr int64_t kDeleteCommentAlertTag = 1;
constexpr int64_t kDeleteRepostAlertTag = 2;
// This is indexed by the current tab, so its order must match the Tab values, as must the failures
// table in onPage.
const char* const kEmptyTexts[] = {"还没有人评论过", "还没有人转发过", "还没有人称赞过"};

// The paging key is the creation time for comments and praises and the time for reposts. Anything
// else gives -1, the same value loadMore sends when a tab holds no items.
int64_t pagingKey(const pf::Ref<pf::Object>& item) {
    if (auto c = pf::cast<Comment>(item)) return c->createTime();
    if (auto p = pf::cast<Praise>(item)) return p->createTime();
    if (auto s = pf::cast<InfoSummary>(item)) return s->time();
    return -1;
}

// An unknown item gets an empty id. indexOfId refuses an empty id, so such items are never
// matched.
std::string itemId(const pf::Ref<pf::Object>& item) {
    if (auto c = pf::cast<Comment>(item)) return c->commentId();
    if (auto s = pf::cast<InfoSummary>(item)) return s->infoId();
    if (auto p = pf::cast<Praise>(item)) return p->praiseId();
    return {};
}

pf::Ref<JVUser> itemUser(const pf::Ref<pf::Object>& item) {
    if (auto c = pf::cast<Comment>(item)) return c->user();
    if (auto s = pf::cast<InfoSummary>(item)) return s->user();
    if (auto p = pf::cast<Praise>(item)) return p->user();
    return nullptr;
}

// Wraps an object, possibly null, as the sender value of a notification.
pf::Value object(pf::Ref<pf::Object> o) { return pf::Value(std::move(o)); }

}  // namespace

JVInfoListHandler::JVInfoListHandler(pf::Weak<JVInfoListOwner> owner) : owner_(std::move(owner)) {}

void JVInfoListHandler::attach(const pf::Ref<PullListView>& table, const pf::Ref<pf::View>& sheetView,
                               JVInfoRichTextDelegate* richText) {
    table_ = table;
    sheetView_ = sheetView;
    richText_ = richText;
}

void JVInfoListHandler::startObserving() {
    auto me = self<JVInfoListHandler>();
    // The observers belong to lifetime_. The change handlers use ownerConcernedBy to drop this
    // screen's own posts.
    lifetime_.observe(pf::Action(me, &JVInfoListHandler::commentDidChange), SendInfosManager::kMyCommentChange);
    lifetime_.observe(pf::Action(me, &JVInfoListHandler::repostDidChange), SendInfosManager::kMyDiscussChange);
    lifetime_.observe(pf::Action(me, &JVInfoListHandler::praiseDidChange), kNotificationMyPraiseChange);
}

// ---- Table ------------------------------------------------------------------------------------------------

int32_t JVInfoListHandler::numberOfRows(int32_t section) const {
    auto owner = owner_.lock();
    auto info = owner ? owner->shownInfo() : nullptr;
    // Missing or deleted info shows no rows. The list section has every item plus the last row:
    // with 3 comments, rows 0 to 2 are items and row 3 is the last row, and a list not yet loaded
    // has just 1 row.
    if (!info || info->isDeleted()) return 0;
    if (section == kHeaderSection) return 1;
    const auto& list = tabs_[currentIndex_].list;
    return int32_t(list ? list->size() : 0) + 1;
}

// Comment and repost heights are cached per item pointer. removeItem erases the entry, so a later
// item at a reused address is measured afresh.
float JVInfoListHandler::cachedHeight(const pf::Ref<pf::Object>& item) {
    auto it = itemHeights_.find(item.get());
    if (it != itemHeights_.end()) return it->second;
    const float h = JVInfoCommentOrRepostCell::heightOfContent(item);
    itemHeights_[item.get()] = h;
    return h;
}

void JVInfoListHandler::removeItem(Tab tab, size_t index) {
    auto& list = tabs_[tab].list;
    if (!list || index >= list->size()) return;
    itemHeights_.erase((*list)[index].get());
    list->erase(list->begin() + long(index));
}

float JVInfoListHandler::heightForRow(pf::IndexPath path) {
    if (path.section == kHeaderSection) return path.row == 0 ? JVInfoSectionCell::kHeight : 0;
    const auto& tab = tabs_[currentIndex_];
    const int32_t n = int32_t(tab.list ? tab.list->size() : 0);
    // An empty list, or a failed first load, makes the section one row of that kind. This check
    // order matches lastCell, so the height and the cell agree.
    if (tab.list && tab.list->empty()) return JVInfoCFPNoContentCell::kHeight;
    if (!tab.list && tab.failed) return JVInfoCFPRequestFailedCell::kHeight;
    if (path.row < n) {
        if (currentIndex_ == Praises) return JVInfoPraiseCell::kHeight;
        return cachedHeight((*tab.list)[size_t(path.row)]);
    }
    // Past the items, the row is 44 points while more pages may follow, or the padding row's
    // height otherwise.
    return tab.more ? 44.f : JVInfoCFPPaddingCell::kHeight;
}

pf::Ref<pf::TableViewCell> JVInfoListHandler::headerCell(const Info& info) {
    auto header = pf::make<JVInfoSectionCell>();
    header->wire();
    header->setSectionSelected(int32_t(currentIndex_));
    // The top 11 and bottom height − 12 points stay fixed. For example, a 40-point image keeps 11
    // on top and 28 below and stretches the 1-point band between them. The max guards images
    // shorter than 12.
    if (auto bg = TimelineTheme::image("table_header"))
        header->bgImageView()->setImage(bg->resizable(pf::EdgeInsets{11, 0, std::max(0.f, bg->size().height - 12), 0},
                                                      pf::Image::ResizingMode::Stretch));
    header->pBgImageView()->setImage(TimelineTheme::image("table_comment_cell_bg"));
    header->setDelegate(self<JVInfoListHandler>());
    header->setCommentCount(info.commentCount());
    header->setRepostCount(info.forwardCount());
    header->setPraiseCount(info.praiseCount());
    // Remembered as the header shown, so counts can change later without a reload.
    sectionCell_ = header;
    return header;
}

pf::Ref<pf::TableViewCell> JVInfoListHandler::itemCell(pf::TableView& table, int32_t row,
                                                       const pf::Ref<pf::Object>& item) {
    auto me = self<JVInfoListHandler>();
    if (currentIndex_ == Praises) {
        auto praise = pf::cast<JVInfoPraiseCell>(table.dequeueReusableCell(JVInfoPraiseCell::kReuseIdentifier));
        if (!praise) praise = pf::make<JVInfoPraiseCell>();
        // Only the first praise row shows its top line.
        praise->topLineImageView()->setHidden(row != 0);
        praise->setDelegate(me);
        praise->prepareWithPraise(pf::cast<Praise>(item));
        return praise;
    }
    auto cell =
        pf::cast<JVInfoCommentOrRepostCell>(table.dequeueReusableCell(JVInfoCommentOrRepostCell::kReuseIdentifier));
    if (!cell) cell = pf::make<JVInfoCommentOrRepostCell>();
    cell->setRichTextDelegate(richText_);
    cell->prepareWithContent(item);
    // Both ids are cleared before one is set, so a reused cell never keeps the id of its previous
    // item.
    cell->setCurrentCommentId("");
    cell->setCurrentInfoId("");
    cell->setDelegate(me);
    if (auto c = pf::cast<Comment>(item)) cell->setCurrentCommentId(c->commentId());
    else if (auto s = pf::cast<InfoSummary>(item)) cell->setCurrentInfoId(s->infoId());
    return cell;
}

pf::Ref<pf::TableViewCell> JVInfoListHandler::lastCell(pf::TableView& table) {
    auto& tab = tabs_[currentIndex_];
    if (tab.list && tab.list->empty()) {
        auto empty = pf::make<JVInfoCFPNoContentCell>();
        empty->descLabel()->setText(kEmptyTexts[currentIndex_]);
        return empty;
    }
    if (!tab.list && tab.failed) {
        auto failed = pf::make<JVInfoCFPRequestFailedCell>();
        failed->setDelegate(self<JVInfoListHandler>());
        return failed;
    }
    if (!tab.more) return pf::make<JVInfoCFPPaddingCell>();
    // The states this handler sets are 1 while a page is being requested, 0 when more can be
    // asked, 2 after a later page fails and 3 when nothing is left.
    loadMoreCell_ = LoadMoreCell::loadMoreCellInTableView(table);
    loadMoreCell_->bgImageView()->setImage(JVInfoBlockCellFactory::footerImage("table_comment_footer_light"));
    if (!tab.list) {
        // A tab's first page is asked when its load-more row is first drawn.
        loadMoreCell_->setState(1);
        // Redrawing this row while the first page is pending asks nothing more, because loadMore
        // returns while a task is set.
        loadMore(Tab(currentIndex_));
    } else {
        loadMoreCell_->setState(0);
    }
    return loadMoreCell_;
}

pf::Ref<pf::TableViewCell> JVInfoListHandler::cellForRow(pf::TableView& table, pf::IndexPath path) {
    auto owner = owner_.lock();
    auto info = owner ? owner->shownInfo() : nullptr;
    if (!info) return nullptr;
    if (path.section == kHeaderSection) return path.row == 0 ? headerCell(*info) : nullptr;
    if (path.section != kListSection) return nullptr;
    const auto& list = tabs_[currentIndex_].list;
    const int32_t n = int32_t(list ? list->size() : 0);
    if (path.row < n && !(list && list->empty())) return itemCell(table, path.row, (*list)[size_t(path.row)]);
    return lastCell(table);
}

void JVInfoListHandler::didSelectRow(pf::IndexPath path) {
    auto owner = owner_.lock();
    auto info = owner ? owner->shownInfo() : nullptr;
    if (path.section != kListSection || !info) return;
    currentRow_ = path.row;
    const auto& list = tabs_[currentIndex_].list;
    const int32_t n = int32_t(list ? list->size() : 0);
    // A tap on the last row asks for the next page unless the row is loading (1) or finished (3).
    // A failed (2) or idle row retries.
    if (path.row >= n) {
        if (!loadMoreCell_ || (loadMoreCell_->state() != 3 && loadMoreCell_->state() != 1))
            loadMore(Tab(currentIndex_));
        return;
    }
    const auto& item = (*list)[size_t(path.row)];
    selectedItem_ = item;
    const std::string me = currentUserId();
    if (currentIndex_ == Comments) {
        auto comment = pf::cast<Comment>(item);
        // The reply-or-delete sheet appears when the signed-in user wrote the comment or owns the
        // info. Everyone else goes straight to replying, and with no signed-in user, mine is
        // false.
        const bool mine = !me.empty() && ((comment->user() && comment->user()->userId() == me) ||
                                          (info->user() && info->user()->userId() == me));
        if (mine) showSheet("回复", kCommentSheetTag);
        else replyToComment(comment);
    } else if (currentIndex_ == Reposts) {
        auto repost = pf::cast<InfoSummary>(item);
        // Only the author of a repost gets the sheet.
        const bool mine = !me.empty() && repost->user() && repost->user()->userId() == me;
        if (mine) showSheet("转发", kRepostSheetTag);
        else repostToRepost(repost);
    }
}

void JVInfoListHandler::pullListDidTriggerLoadMore() {
    // Pull-to-load asks only while the current tab expects more pages.
    if (tabs_[currentIndex_].more) loadMore(Tab(currentIndex_));
}

// ---- Tabs and paging ----------------------------------------------------------------------------------------

void JVInfoListHandler::showTab(Tab tab) {
    // Switching tabs only reloads. A tab never loaded gets its first page from the load-more row
    // that this reload draws.
    currentIndex_ = tab;
    reloadListSection();
}

void JVInfoListHandler::reloadListSection() {
    // Only the lists' section: the rows above keep their cells (a gallery row keeps its picture).
    auto table = table_.lock();
    auto owner = owner_.lock();
    if (!table || !owner || !owner->shownInfo()) return;
    table->reloadSections({kListSection}, pf::TableView::RowAnimation::Automatic);
}

void JVInfoListHandler::reloadIfCurrent(Tab tab) {
    if (currentIndex_ == uint32_t(tab)) reloadListSection();
}

void JVInfoListHandler::finish(pf::Ref<ZVTaskFacade>& task) {
    // Cancels a running task and clears the slot either way. A cleared slot lets loadMore or
    // another delete start.
    if (task) dataEngine().cancelTask(task);
    task = nullptr;
}

void JVInfoListHandler::loadMore(Tab tab) {
    auto& t = tabs_[tab];
    // There is one request per tab at a time, and none once a page has come back short.
    if (t.task || !t.more) return;
    auto owner = owner_.lock();
    if (!owner) return;
    const std::string& infoId = owner->shownInfoId();
    // The next page is keyed by the last held item. An empty or unloaded list sends -1.
    const int64_t maxTime = t.list && !t.list->empty() ? pagingKey(t.list->back()) : -1;
    if (loadMoreCell_) loadMoreCell_->setState(1);
    auto me = self<JVInfoListHandler>();
    auto& engine = dataEngine();
    if (tab == Comments)
        t.task = engine.requestCommentsWithInfoId(infoId, maxTime, -1, kPageSize,
                                                  pf::Action(me, &JVInfoListHandler::onRequestCommentsResult), {});
    else if (tab == Reposts)
        t.task = engine.requestRepostsWithInfoId(infoId, maxTime, -1, kPageSize,
                                                 pf::Action(me, &JVInfoListHandler::onRequestRepostsResult), {});
    else
        t.task = engine.requestPraisesWithInfoId(infoId, maxTime, -1, kPageSize,
                                                 pf::Action(me, &JVInfoListHandler::onRequestPraisesResult), {});
    // Added to lifetime_ so the task ends with the handler.
    lifetime_.add(t.task);
}

void JVInfoListHandler::retryLoadingCFP() { loadMore(Tab(currentIndex_)); }

void JVInfoListHandler::onPage(Tab tab, const pf::Ref<ZVTaskResult>& result) {
    auto& t = tabs_[tab];
    static const char* const failures[] = {"正文界面获取评论列表失败, infoId:%s, error:%s",
                                           "正文界面获取转发列表失败, infoId:%s, error:%s",
                                           "正文界面获取赞列表失败, infoId:%s, error:%s"};
    auto owner = owner_.lock();
    const bool current = currentIndex_ == uint32_t(tab);
    const bool shown = owner && owner->shownInfo();
    auto table = table_.lock();
    if (result->isSuccess()) {
        if (!t.list) t.list.emplace();
        const pf::Array* page = result->data().asArray();
        const size_t n = page ? page->size() : 0;
        // A full page means more may follow, while even one item fewer than kPageSize ends paging.
        t.more = n == size_t(kPageSize);
        t.failed = false;
        const size_t old = t.list->size();
        if (page)
            for (const auto& v : *page)
                if (auto o = v.asObject()) t.list->push_back(o);
        if (current && shown && table) {
            // Later pages insert only the new rows, so the rows above keep their place. A first
            // page reloads the section so its items replace the load-more row.
            if (old != 0) {
                std::vector<pf::IndexPath> rows;
                for (size_t i = old; i < t.list->size(); ++i) rows.emplace_back(kListSection, int32_t(i));
                table->insertRowsAtIndexPaths(rows, pf::TableView::RowAnimation::Automatic);
            } else {
                reloadListSection();
            }
            if (t.more) {
                table->setNoMore(std::string());
                if (loadMoreCell_) loadMoreCell_->setState(0);
            } else {
                // With nothing left, the pull list stops loading and the last row shows the
                // finished state.
                table->setPullListIsLoadingMore(false);
                if (loadMoreCell_) loadMoreCell_->setState(3, "");
            }
        }
    } else {
        // A failure keeps what was loaded. With items, the load-more row shows the failed state.
        // Otherwise the section reloads, and it shows the failed row when no page has arrived yet.
        t.failed = true;
        ZVLogWarning(failures[tab], owner ? owner->shownInfoId().c_str() : "", taskErrorText(result).c_str());
        if (current && shown && table) {
            if (t.list && !t.list->empty()) {
                table->setPullListIsLoadingMore(false);
                if (loadMoreCell_) loadMoreCell_->setState(2);
            } else {
                reloadListSection();
            }
        }
    }
    // Runs on both outcomes, even when the tab is not shown, so the next loadMore can start.
    finish(t.task);
}

void JVInfoListHandler::onRequestCommentsResult(pf::Ref<ZVTaskResult> result, pf::Value) { onPage(Comments, result); }
void JVInfoListHandler::onRequestRepostsResult(pf::Ref<ZVTaskResult> result, pf::Value) { onPage(Reposts, result); }
void JVInfoListHandler::onRequestPraisesResult(pf::Ref<ZVTaskResult> result, pf::Value) { onPage(Praises, result); }

// ---- Row actions --------------------------------------------------------------------------------------------

void JVInfoListHandler::avatarButtonPressedAtCell(pf::TableViewCell& cell) {
    auto table = table_.lock();
    auto owner = owner_.lock();
    auto path = table ? table->indexPathForCell(cell) : std::nullopt;
    const auto& list = tabs_[currentIndex_].list;
    // The row is found from the cell and checked against the current list before its user is
    // shown, which rules out stale or out-of-range rows.
    if (!owner || !path || path->section != kListSection || !list || path->row < 0 || size_t(path->row) >= list->size())
        return;
    owner->showUser(itemUser((*list)[size_t(path->row)]));
}

void JVInfoListHandler::replyToComment(const pf::Ref<pf::Object>& item) {
    auto comment = pf::cast<Comment>(item);
    auto owner = owner_.lock();
    if (!comment || !owner || !owner->passesLoginCheck()) return;
    // A comment without a user gets an empty nickname.
    const std::string nick = comment->user() ? comment->user()->nickname() : std::string();
    // Opens the writer with a reply prefix, plus the quoted comment as the second text. The repost
    // path below passes the quote alone.
    owner->openWriteScreen(1, "回复@" + nick + " ", "//@" + nick + " : " + comment->text());
}

void JVInfoListHandler::repostToRepost(const pf::Ref<pf::Object>& item) {
    auto repost = pf::cast<InfoSummary>(item);
    auto owner = owner_.lock();
    if (!repost || !owner || !owner->passesLoginCheck()) return;
    const std::string nick = repost->user() ? repost->user()->nickname() : std::string();
    owner->openWriteScreen(2, "//@" + nick + " : " + repost->text(), std::nullopt);
}

void JVInfoListHandler::showSheet(const std::string& first, int64_t tag) {
    auto view = sheetView_.lock();
    if (!view) return;
    auto sheet = pf::make<pf::ActionSheet>("请选择要进行的操作", self<JVInfoListHandler>(), std::string("取消"),
                                           std::nullopt, std::vector<std::string>{first, "删除"});
    // The buttons are cancel, then first (index 0) and delete (index 1, marked destructive). The
    // callback matches titles, not indexes.
    sheet->setDestructiveButtonIndex(1);
    sheet->setTag(tag);
    sheet->showInView(view);
}

void JVInfoListHandler::confirm(const std::string& message, int64_t tag) {
    auto alert = pf::make<pf::AlertView>("", message, pf::Weak<pf::AlertViewDelegate>(self<JVInfoListHandler>()),
                                         std::string("取消"), std::vector<std::string>{"确认"});
    alert->setTag(tag);
    alert->show();
}

void JVInfoListHandler::actionSheetClickedButtonAtIndex(pf::ActionSheet& sheet, int64_t index) {
    if (index == sheet.cancelButtonIndex()) return;
    const std::string title = sheet.buttonTitleAtIndex(index);
    // The sheet acts on the selected item only while its tab is still current and the item is
    // still listed. Otherwise the tap does nothing.
    auto current = [&](Tab tab) -> pf::Ref<pf::Object> {
        return currentIndex_ == uint32_t(tab) ? selectedItem(tab) : nullptr;
    };
    if (sheet.tag() == kCommentSheetTag) {
        if (auto comment = current(Comments)) {
            if (title == "回复") replyToComment(comment);
            else if (title == "删除") confirm("确认删除该条评论?", kDeleteCommentAlertTag);
        }
    } else if (sheet.tag() == kRepostSheetTag) {
        if (auto repost = current(Reposts)) {
            if (title == "转发") repostToRepost(repost);
            else if (title == "删除") confirm("确认删除该条转发?", kDeleteRepostAlertTag);
        }
    }
}

void JVInfoListHandler::alertViewDidDismissWithButtonIndex(pf::AlertView& alert, int64_t index) {
    auto owner = owner_.lock();
    if (index == alert.cancelButtonIndex() || !owner) return;
    auto me = self<JVInfoListHandler>();
    const std::string& infoId = owner->shownInfoId();
    if (alert.tag() == kDeleteCommentAlertTag) {
        auto comment = pf::cast<Comment>(selectedItem(Comments));
        // A second confirmation during a running delete is ignored. The id is kept so the result
        // handler removes the right row even if the selection changes.
        if (!comment || deleteCommentTask_) return;
        deletingCommentId_ = comment->commentId();
        // The HUD context names the task that hudWasCanceled cancels.
        ZVSimpleHUD::showProgressWithMessage("删除评论中...", pf::Value("deleteComment"), me);
        deleteCommentTask_ = lifetime_.add(dataEngine().deleteCommentWithId(
            comment->commentId(), infoId, pf::Action(me, &JVInfoListHandler::onDeleteCommentResult), {}));
    } else if (alert.tag() == kDeleteRepostAlertTag) {
        auto repost = pf::cast<InfoSummary>(selectedItem(Reposts));
        if (!repost || deleteRepostsTask_) return;
        deletingRepostId_ = repost->infoId();
        ZVSimpleHUD::showProgressWithMessage("删除转发中...", pf::Value("deleteRepost"), me);
        deleteRepostsTask_ = lifetime_.add(dataEngine().deleteDiscussWithId(
            repost->infoId(), pf::Action(me, &JVInfoListHandler::onDeleteRepostResult), {}));
    }
}

void JVInfoListHandler::hudWasCanceled(const pf::Value& context) {
    const std::string name = context.stringValue();
    // Cancelling the HUD cancels the delete and clears its slot. A later confirmation can then
    // start again.
    if (name == "deleteComment") finish(deleteCommentTask_);
    else if (name == "deleteRepost") finish(deleteRepostsTask_);
}

void JVInfoListHandler::onDeleteCommentResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    const std::string id = deletingCommentId_;
    auto owner = owner_.lock();
    const std::string infoId = owner ? owner->shownInfoId() : std::string();
    if (result->isSuccess()) {
        ZVSimpleHUD::showWithTitle("删除成功", "");
        // The post carries this screen as sender, so this handler's own commentDidChange ignores
        // it. Other screens showing the same info remove the comment.
        pf::NotificationCenter::defaultCenter().post(
            SendInfosManager::kMyCommentChange, object(owner ? owner->screenObject() : nullptr),
            {{kKeyOfStatus, 0}, {kKeyOfCommentId, id}, {kKeyOfOriginalInfoId, infoId}});
        // The removal goes by id, since the list may have changed while the request ran. The count
        // drops by one either way.
        if (auto i = indexOfId(Comments, id)) removeItem(Comments, *i);
        changeCount(-1, &Info::commentCount, &Info::setCommentCount);
        reloadIfCurrent(Comments);
    } else {
        ZVLogWarning("正文界面删除评论失败, infoId:%s, commentId:%s, error:%s", infoId.c_str(), id.c_str(),
                     taskErrorText(result).c_str());
        ZVSimpleHUD::showError(result->error(), "删除失败, 请稍后再试");
    }
    finish(deleteCommentTask_);
}

void JVInfoListHandler::onDeleteRepostResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    const std::string id = deletingRepostId_;
    auto owner = owner_.lock();
    const std::string infoId = owner ? owner->shownInfoId() : std::string();
    if (result->isSuccess()) {
        ZVSimpleHUD::showWithTitle("删除成功", "");
        // As with comments, this screen's own observer skips this post, while other screens for
        // the same info drop the repost.
        pf::NotificationCenter::defaultCenter().post(
            SendInfosManager::kMyDiscussChange, object(owner ? owner->screenObject() : nullptr),
            {{kKeyOfStatus, 0}, {kKeyOfDiscussId, id}, {kKeyOfOriginalInfoId, infoId}});
        if (auto i = indexOfId(Reposts, id)) removeItem(Reposts, *i);
        changeCount(-1, &Info::forwardCount, &Info::setForwardCount);
        reloadIfCurrent(Reposts);
    } else {
        ZVLogWarning("正文界面删除转发失败, infoId:%s, repostId:%s, error:%s", infoId.c_str(), id.c_str(),
                     taskErrorText(result).c_str());
        ZVSimpleHUD::showError(result->error(), "删除失败, 请稍后再试");
    }
    finish(deleteRepostsTask_);
}

pf::Ref<pf::Object> JVInfoListHandler::selectedItem(Tab tab) const {
    // The row tapped may have moved since (a notification inserted or removed one), so the item
    // itself is what the sheet and its confirmation act on, while it is still listed.
    const auto& list = tabs_[tab].list;
    if (!selectedItem_ || !list || std::find(list->begin(), list->end(), selectedItem_) == list->end()) return nullptr;
    return selectedItem_;
}

std::optional<size_t> JVInfoListHandler::indexOfId(Tab tab, const std::string& id) const {
    const auto& list = tabs_[tab].list;
    // An empty id never matches, even for items whose itemId is empty.
    if (!list || id.empty()) return std::nullopt;
    for (size_t i = 0; i < list->size(); ++i)
        if (itemId((*list)[i]) == id) return i;
    return std::nullopt;
}

std::optional<size_t> JVInfoListHandler::indexOfMyPraise() const {
    const auto& list = tabs_[Praises].list;
    const std::string me = currentUserId();
    // Without a signed-in user, no praise counts as the user's.
    if (!list || me.empty()) return std::nullopt;
    for (size_t i = 0; i < list->size(); ++i)
        if (auto u = itemUser((*list)[i]); u && u->userId() == me) return i;
    return std::nullopt;
}

std::string JVInfoListHandler::currentUserId() const {
    auto user = runInfo().user();
    return user ? user->userId() : std::string();
}

// Answers the owner only for a notification about the shown info that another screen posted. Posts
// whose sender is this screen's object, and posts for other infos, are dropped.
pf::Ref<JVInfoListOwner> JVInfoListHandler::ownerConcernedBy(const pf::Notification& n) const {
    auto owner = owner_.lock();
    if (!owner || !owner->shownInfo()) return nullptr;
    if (n.object().asObject() && n.object().asObject() == owner->screenObject()) return nullptr;
    if (n.userInfo()[kKeyOfOriginalInfoId].stringValue() != owner->shownInfoId()) return nullptr;
    return owner;
}

// ---- Changes ------------------------------------------------------------------------------------------------

void JVInfoListHandler::updateHeaderCounts() {
    auto header = sectionCell();
    auto owner = owner_.lock();
    auto info = owner ? owner->shownInfo() : nullptr;
    if (!header || !info) return;
    header->setCommentCount(info->commentCount());
    header->setRepostCount(info->forwardCount());
    header->setPraiseCount(info->praiseCount());
}

void JVInfoListHandler::changeCount(int32_t delta, const int32_t& (Info::*get)() const, void (Info::*set)(int32_t)) {
    auto owner = owner_.lock();
    auto info = owner ? owner->shownInfo() : nullptr;
    if (!info) return;
    ((*info).*set)(std::max(0, ((*info).*get)() + delta));
    updateHeaderCounts();
}

void JVInfoListHandler::commentAdded(const pf::Ref<Comment>& comment) {
    // Only a comment the server made is counted: a vote without one leaves the count.
    if (!comment) return;
    changeCount(1, &Info::commentCount, &Info::setCommentCount);
    auto& comments = tabs_[Comments].list;
    // Only a loaded list gets the new comment at its top. An unloaded list is left for its first
    // page, and nothing is reloaded here.
    if (comments) comments->insert(comments->begin(), comment);
}

void JVInfoListHandler::praiseAdded(const pf::Ref<Praise>& praise) {
    // The count rises even with no praise object. The list changes only when one came.
    changeCount(1, &Info::praiseCount, &Info::setPraiseCount);
    auto& praises = tabs_[Praises].list;
    if (praises && praise) {
        praises->insert(praises->begin(), praise);
        reloadIfCurrent(Praises);
    }
}

void JVInfoListHandler::praiseWithdrawn() {
    changeCount(-1, &Info::praiseCount, &Info::setPraiseCount);
    // Only the current user's listed praise is removed. The count has already dropped either way.
    if (const auto mine = indexOfMyPraise()) {
        removeItem(Praises, *mine);
        reloadIfCurrent(Praises);
    }
}

void JVInfoListHandler::commentDidChange(const pf::Notification& n) {
    auto owner = ownerConcernedBy(n);
    if (!owner) return;
    const pf::Value& u = n.userInfo();
    auto& list = tabs_[Comments].list;
    // A nonzero status means the item was added, with the object under kKeyOfComment. Status 0
    // means it was removed by id.
    if (u[kKeyOfStatus].intValue() != 0) {
        auto comment = pf::cast<Comment>(u[kKeyOfComment].asObject());
        if (!comment) return;
        changeCount(1, &Info::commentCount, &Info::setCommentCount);
        if (list) {
            list->insert(list->begin(), comment);
            reloadIfCurrent(Comments);
        }
    } else {
        auto i = indexOfId(Comments, u[kKeyOfCommentId].stringValue());
        // An id not in the list changes nothing, count included.
        if (!i) return;
        changeCount(-1, &Info::commentCount, &Info::setCommentCount);
        removeItem(Comments, *i);
        reloadIfCurrent(Comments);
    }
}

void JVInfoListHandler::repostDidChange(const pf::Notification& n) {
    auto owner = ownerConcernedBy(n);
    if (!owner) return;
    const pf::Value& u = n.userInfo();
    auto& list = tabs_[Reposts].list;
    if (u[kKeyOfStatus].intValue() != 0) {
        auto repost = pf::cast<InfoSummary>(u[kKeyOfDiscuss].asObject());
        if (!repost) return;
        changeCount(1, &Info::forwardCount, &Info::setForwardCount);
        if (list) {
            list->insert(list->begin(), repost);
            reloadIfCurrent(Reposts);
        }
    } else {
        // Same rule as comments: an unknown repost id leaves both the list and the count alone.
        auto i = indexOfId(Reposts, u[kKeyOfDiscussId].stringValue());
        if (!i) return;
        changeCount(-1, &Info::forwardCount, &Info::setForwardCount);
        removeItem(Reposts, *i);
        reloadIfCurrent(Reposts);
    }
}

void JVInfoListHandler::praiseDidChange(const pf::Notification& n) {
    auto owner = ownerConcernedBy(n);
    if (!owner) return;
    auto info = owner->shownInfo();
    const pf::Value& u = n.userInfo();
    if (u[kKeyOfStatus].intValue() == 0) {
        // The praised flag is set before the owner is told, so praiseStateChanged sees the new
        // state.
        info->setPraised(false);
        owner->praiseStateChanged();
        // Only a praise the list holds is taken off the count.
        if (indexOfMyPraise()) praiseWithdrawn();
    } else {
        info->setPraised(true);
        owner->praiseStateChanged();
        auto praise = pf::cast<Praise>(u[kKeyOfPraise].asObject());
        // Skipped when the user's praise is already listed, so a repeated notice does not count it
        // twice.
        if (!praise || indexOfMyPraise()) return;
        praiseAdded(praise);
    }
}
