/*
 * Shows the infos of one guide column in a JVTable_InfoList, 25 a page, with pull-to-refresh and
 * load-more. viewDidLoad shows the placeholder and asks for page 1. requestData always asks for
 * page_. dataReturn either reports a failure or an empty result on the placeholder, or appends the
 * rows, creating the table on the first reply that has rows, and then advances page_. A pull sets
 * pullRefresh_ and resets page_ to 1 so the next reply replaces the rows. task_ holds at most one
 * request, because a new request cancels the old one.
 */
#include "tools/native/K6ToolGuideInfoListViewController.h"

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/DataEngine.h"
#include "pf/ui/Screen.h"
#include "ui/JVUI.h"
#include "ui/PullListView.h"
#include "ui/UINavigationItemJV.h"

// ---- Layout ---------------------------------------------------------------------------------------

void K6ToolGuideInfoListViewController::viewDidLoad() {
    JVRichViewController::viewDidLoad();
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(self<K6ToolGuideInfoListViewController>(),
                                                              &K6ToolGuideInfoListViewController::backButtonPressed));
    JV::setCustomTitle(*navigationItem(), item_ ? item_->columnName() : "");
    const pf::Size screen = pf::Screen::main().bounds().size;
    view()->insertSubview(JVUI::textureBackgroundView({0, 0, screen.width, screen.height - 64}), 0);
    showLoading();
    // The first load is not a pull, and page 1 makes the first reply start the list afresh.
    pullRefresh_ = false;
    page_ = 1;
    requestData();
}

void K6ToolGuideInfoListViewController::backButtonPressed() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Results --------------------------------------------------------------------------------------

void K6ToolGuideInfoListViewController::requestData() {
    if (task_) dataEngine().cancelTask(task_);
    // Asks with the column id (empty without an item), sort 1, the current page and 25 rows.
    task_ = dataEngine().requestNativeToolInfosWithColumnId(
        item_ ? item_->columnId() : "", 1, page_, kPageSize,
        pf::Action(self<K6ToolGuideInfoListViewController>(), &K6ToolGuideInfoListViewController::dataReturn), {});
    if (task_) lifetime().add(task_);
}

void K6ToolGuideInfoListViewController::dataReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    // n is the number of rows in this reply and m the number already shown; n is zero on failure
    // and m is zero before the table exists.
    const pf::Array* rows = result && result->isSuccess() ? result->data().asArray() : nullptr;
    const size_t n = rows ? rows->size() : 0;
    const size_t m = list_ ? list_->dataSource().size() : 0;
    if (!result || !result->isSuccess()) {
        // While the list shows, the placeholder is out of view: only a transport error shows (its HUD).
        loadingBgView()->failLoading(result ? result->error() : std::nullopt, "获取资讯");
    } else if ((n == 0 && m == 0) || (n == 0 && pullRefresh_)) {
        loadingBgView()->emptyMessage("暂无资讯");
        if (pullRefresh_) {
            // A pull that came back empty clears the table and puts the placeholder back on the
            // view.
            if (list_) list_->setDataSource({});
            view()->addSubview(loadingBgView());
        }
    } else {
        loadingBgView()->removeFromSuperview();
        if (!list_) {
            const pf::Size screen = pf::Screen::main().bounds().size;
            // The table is created once, on the first reply with rows, at full width and the
            // screen height less 64; later replies reuse it.
            list_ = JVTable_Base::create<JVTable_InfoList>(pf::Rect(0, 0, screen.width, screen.height - 64));
            list_->setVc(self<JVRichViewController>());
            list_->setNeedCareDiscussState(false);
            list_->setCanPullRefresh(true);
            list_->setNavigationController(navigationController());
            list_->setDelegate(pf::Ref<JVTableAction>(self<K6ToolGuideInfoListViewController>()));
            view()->addSubview(list_->tableView());
        }
        // A reply above 24 rows, which means a full page of 25, keeps the load-more cell with
        // state 0; a shorter reply sets state 3.
        list_->setNeedShowLoadMoreCell(n > 24);
        list_->setLoadMoreState(n > 24 ? 0 : 3);
        // Page 1 replaces the rows and later pages append to them. For example, 25 rows on page 1
        // then 10 on page 2 give 35 rows, load-more state 3, and page_ 3.
        pf::Array all = page_ == 1 ? pf::Array() : list_->dataSource();
        if (rows)
            for (const auto& row : *rows) all.push_back(row);
        list_->setDataSource(all);
        // page_ always holds the next page to ask for, so load-more just calls requestData.
        ++page_;
    }
    // A pull ends its refresh animation here, whether the reply failed, was empty or had rows.
    if (pullRefresh_) {
        pullRefresh_ = false;
        if (list_) list_->doneRefreshTableViewData();
    }
    if (task_) dataEngine().cancelTask(task_);
    task_ = nullptr;
}

// ---- Table callbacks ------------------------------------------------------------------------------

void K6ToolGuideInfoListViewController::retryLoading() {
    // A retry asks again for the same page_ that failed.
    loadingBgView()->startLoading();
    requestData();
}

// A pull starts again from page 1, and its reply replaces the rows.
bool K6ToolGuideInfoListViewController::tableRefreshTriggered(PullListView&) {
    pullRefresh_ = true;
    page_ = 1;
    requestData();
    return true;
}

// Load-more uses the page_ that the last successful reply advanced; the last object is not used.
void K6ToolGuideInfoListViewController::tableLoadMoreTriggered(PullListView&, const pf::Value&) { requestData(); }
