/*
 * Loads the album columns of one subject, then pages the selected column's albums into a single
 * JVTable_Album list. viewDidLoad asks for the columns; columnDataReturn passes them to
 * reloadColumnsUI, which builds the tab strip for three or more columns, selects the first column
 * and calls requestData. dataReturn merges each page into albums_ and pages_, both keyed by column
 * id, so menuViewClickIndex can show a loaded column without asking again. One task_ slot serves
 * both kinds of request: each new request cancels the pending one, and each answer clears the
 * slot. pullRefresh_ marks a load from page 1 and is reset once a list answer arrives.
 */
#include "tools/native/JVToolAlbumViewController.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/DataEngine.h"
#include "media/JVTable_Album.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/Screen.h"
#include "tools/native/K6ToolColumnTab.h"
#include "ui/PullListView.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"

void JVToolAlbumViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    // Must run before viewDidLoad, because the column request made there sends subjectId_.
    setSubjectId(pf::Value(parameters)["subjectId"].stringValue());
}

const pf::Array* JVToolAlbumViewController::albumsOf(const std::string& columnId) const {
    auto it = albums_.find(columnId);
    return it == albums_.end() ? nullptr : &it->second;
}

int32_t JVToolAlbumViewController::pageOf(const std::string& columnId) const {
    auto it = pages_.find(columnId);
    // A column never loaded answers 0, so the next page requestData asks for is 1.
    return it == pages_.end() ? 0 : it->second;
}

// ---- Layout ---------------------------------------------------------------------------------------

void JVToolAlbumViewController::viewDidLoad() {
    JovaBaseViewController::viewDidLoad();
    view()->setBackgroundColor(pf::Color::patternWithImage(CustomDir::imageWithFileName("tab_common")));
    JV::setCustomTitle(*navigationItem(), "图库");
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(self<JVToolAlbumViewController>(),
                                                              &JVToolAlbumViewController::backButtonPressed));
    showLoading();
    // Forgetting every page count makes each column start again from page 1.
    pages_.clear();
    requestAlbumColumn();
}

void JVToolAlbumViewController::reloadColumnsUI() {
    const float width = pf::Screen::main().bounds().size.width;
    // The strip appears only with three or more columns. It is built once and reused on later
    // reloads, which only move the placeholder.
    if (columns_.size() > 2) {
        if (!tableHeadView_) {
            std::vector<pf::Ref<pf::Object>> items;
            for (const auto& c : columns_) items.push_back(pf::make<K6ToolColumnTab>(c));
            tableHeadView_ = JVMenuHead::initWithItems(
                items, std::dynamic_pointer_cast<MenuDelegate>(self<JVToolAlbumViewController>()));
            tableHeadView_->headView()->setFrame({0, 0, width, JVMenuHead::kHeight});
            view()->addSubview(tableHeadView_->headView());
        }
        // The placeholder is moved below the strip and shortened by the strip's height, so it
        // never covers the tabs.
        auto placeholder = loadingBgView();
        pf::Rect frame = placeholder->frame();
        frame.origin.y = JVMenuHead::kHeight;
        frame.size.height -= JVMenuHead::kHeight;
        placeholder->setFrame(frame);
        // The inner view is 95 high and centred vertically, e.g. a placeholder 500 high puts it at
        // y = 250 − 47.5 = 202.5.
        placeholder->theView()->setFrame({0, frame.size.height / 2 - 47.5f, width, 95});
    } else {
        ZVLogInfo("图库工具of subject(%s)只有一个栏目", subjectId_.c_str());
    }
    // Selection always goes back to the first column; requestData then loads that column.
    selectedColumn_ = 0;
    if (tableHeadView_ && !columns_.empty()) tableHeadView_->setSelectedTabId(columns_[0]->columnId());
    requestData();
}

void JVToolAlbumViewController::backButtonPressed() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Results --------------------------------------------------------------------------------------

void JVToolAlbumViewController::requestAlbumColumn() {
    // task_ is shared with the list requests, so asking for columns cancels any list request still
    // pending.
    if (task_) dataEngine().cancelTask(task_);
    task_ = dataEngine().requestNativeToolColumn(
        kToolCode, subjectId_, "",
        pf::Action(self<JVToolAlbumViewController>(), &JVToolAlbumViewController::columnDataReturn), {});
    lifetime().add(task_);
}

void JVToolAlbumViewController::columnDataReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    // The answered task is cancelled and its slot cleared, so a later request finds nothing to
    // cancel.
    if (task_) dataEngine().cancelTask(task_);
    task_ = nullptr;
    // reloadColumnsUI runs only when takeColumns reports success; on failure nothing here changes
    // the screen.
    if (K6ToolColumnTab::takeColumns(result, *loadingBgView(), "获取图库栏目", columns_)) reloadColumnsUI();
}

void JVToolAlbumViewController::requestData() {
    // With no columns there is no column id to ask for.
    if (columns_.empty()) return;
    const std::string& columnId = columns_[size_t(selectedColumn_)]->columnId();
    int32_t page = 1;
    // A pull refresh drops the column's page count and asks for page 1; otherwise it asks for the
    // page after the last one loaded, e.g. two pages loaded → page 3.
    if (pullRefresh_) pages_.erase(columnId);
    else page = pageOf(columnId) + 1;
    if (task_) dataEngine().cancelTask(task_);
    task_ = dataEngine().requestNativeToolInfosWithColumnId(
        columnId, 1, page, kPageSize,
        pf::Action(self<JVToolAlbumViewController>(), &JVToolAlbumViewController::dataReturn), {});
    if (task_) lifetime().add(task_);
}

void JVToolAlbumViewController::dataReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    const std::string columnId = columns_.empty() ? "" : columns_[size_t(selectedColumn_)]->columnId();
    const pf::Array* stored = albumsOf(columnId);
    const pf::Array* rows = result && result->isSuccess() ? result->data().asArray() : nullptr;
    const size_t n = rows ? rows->size() : 0;
    // m counts the rows the list already shows, which decides below whether an empty answer means
    // nothing to show at all.
    const size_t m = list_ ? list_->dataSource().size() : 0;
    if (!result || !result->isSuccess()) {
        // With albums already cached, a failure only shows a message and keeps the list visible;
        // with none, the full-page failure view replaces the hidden list.
        if (stored && !stored->empty()) {
            // Errors from the HTTP connection's domain get the network message; every other
            // failure gets the general one.
            const bool transport =
                result && result->error() && result->error()->domain() == ZVHTTPConnection::kErrorDomain;
            showRefreshResult(transport ? "网络不给力，请稍后再试" : "加载失败，请稍后再试");
            if (list_) list_->tableView()->setHidden(false);
        } else {
            if (!loadingBgView()->superview()) view()->addSubview(loadingBgView());
            if (list_) list_->tableView()->setHidden(true);
            loadingBgView()->failLoading(result ? result->error() : std::nullopt, "获取图库列表");
        }
        // State 2 is set after every failure.
        if (list_) list_->setLoadMoreState(2);
    } else if ((n == 0 && m == 0) || (n == 0 && pullRefresh_)) {
        loadingBgView()->emptyMessage("暂无资讯");
        if (pullRefresh_) {
            if (list_) list_->setDataSource({});
            albums_.erase(columnId);
            view()->addSubview(loadingBgView());
        }
    } else {
        loadingBgView()->removeFromSuperview();
        const pf::Size screen = pf::Screen::main().bounds().size;
        if (!list_) {
            // The list starts below the strip only when the strip exists (three or more columns),
            // and 64 is taken off its height as well.
            const float y = columns_.size() < 3 ? 0 : JVMenuHead::kHeight;
            list_ = JVTable_Base::create<JVTable_Album>(pf::Rect(0, y, screen.width, screen.height - 64 - y));
            list_->setNavigationController(navigationController());
            list_->setCanPullRefresh(true);
            list_->setDelegate(pf::Ref<JVTableAction>(self<JVToolAlbumViewController>()));
            view()->addSubview(list_->tableView());
        }
        if (!list_->tableView()->superview()) view()->addSubview(list_->tableView());
        list_->tableView()->setHidden(false);
        // A full page (25 rows, n > 24) keeps load-more on with state 0; a shorter page ends
        // paging with state 3.
        list_->setLoadMoreState(n > 24 ? 0 : 3);
        list_->setNeedShowLoadMoreCell(n > 24);
        // A refresh sets the page count to 1; otherwise it advances, e.g. 2 → 3.
        pages_[columnId] = pullRefresh_ ? 1 : pageOf(columnId) + 1;
        // A refresh or a first load starts from an empty array; otherwise the new rows are
        // appended to the cached ones, and the result replaces the cache and the list.
        pf::Array all = pullRefresh_ || !stored ? pf::Array() : *stored;
        if (rows)
            for (const auto& row : *rows) all.push_back(row);
        albums_[columnId] = all;
        list_->setDataSource(all);
    }
    // Cleared after any outcome, so the next requestData asks for the following page instead of
    // page 1.
    if (pullRefresh_) {
        pullRefresh_ = false;
        if (list_) list_->doneRefreshTableViewData();
    }
    if (task_) dataEngine().cancelTask(task_);
    task_ = nullptr;
}

// ---- Actions --------------------------------------------------------------------------------------

void JVToolAlbumViewController::applyPagingLook(const pf::Array* stored) {
    if (!list_) return;
    if (stored && !stored->empty()) {
        // The paging look comes from the cached count: 50 albums divide by 25, so load-more stays
        // offered; 60 do not, so paging shows as finished (state 3).
        const bool full = stored->size() % kPageSize == 0;
        list_->setLoadMoreState(full ? 0 : 3);
        list_->setNeedShowLoadMoreCell(full);
    } else {
        list_->setLoadMoreState(3);
    }
    list_->setDataSource(stored ? *stored : pf::Array());
}

void JVToolAlbumViewController::menuViewClickIndex(JVMenuHead& menu, int index) {
    // Indices outside the column list are ignored.
    if (index < 0 || size_t(index) >= columns_.size()) return;
    selectedColumn_ = index;
    const std::string& columnId = columns_[size_t(index)]->columnId();
    if (columnId.empty()) {
        ZVLogError("column id nil");
        return;
    }
    // Tapping the tab that is already selected does nothing more.
    if (columnId == menu.selectedTabId()) return;
    menu.setSelectedTabId(columnId);
    const pf::Array* stored = albumsOf(columnId);
    applyPagingLook(stored);
    // A column with no cached albums hides the list, shows the loading view and loads from page 1.
    if (!stored || stored->empty()) {
        if (list_) list_->tableView()->removeFromSuperview();
        view()->addSubview(loadingBgView());
        loadingBgView()->startLoading();
        pullRefresh_ = true;
        requestData();
    } else {
        if (loadingBgView()->superview()) loadingBgView()->removeFromSuperview();
        if (list_) {
            list_->tableView()->setHidden(false);
            if (list_->tableView()->superview() != view()) view()->addSubview(list_->tableView());
        }
    }
}

void JVToolAlbumViewController::retryLoading() {
    loadingBgView()->startLoading();
    // If the columns never loaded, retrying starts again from the column request.
    if (columns_.empty()) requestAlbumColumn();
    else requestData();
}

bool JVToolAlbumViewController::tableRefreshTriggered(PullListView&) {
    // A pull makes the next request replace the column's albums, starting from page 1.
    pullRefresh_ = true;
    retryLoading();
    return true;
}

void JVToolAlbumViewController::tableLoadMoreTriggered(PullListView&, const pf::Value&) {
    // State 1 while the next page loads; requestData picks the page from pages_.
    if (list_) list_->setLoadMoreState(1);
    requestData();
}
