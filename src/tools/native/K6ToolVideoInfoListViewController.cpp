/*
 * Runs the screen for one video column. viewDidLoad asks the hub for the child columns, and
 * columnDataReturn stores them. reloadColumnsUI then builds the tab bar (only for more than two
 * columns) and asks for the first page, and dataReturn turns each answer into rows of one shared
 * list view. Lists and page counts are cached per child column id, in one pair of maps for the
 * time order (0) and one for heat (1), picked by lists and pages. pullRefresh_ marks a request
 * that restarts the list from page 1 and replaces the cache. task_ holds the single running
 * request and is cancelled before each new one.
 */
#include "tools/native/K6ToolVideoInfoListViewController.h"

#include <algorithm>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/DataEngine.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/Button.h"
#include "pf/ui/Label.h"
#include "pf/ui/Screen.h"
#include "tools/native/K6ToolColumnTab.h"
#include "ui/JVUI.h"
#include "ui/PullListView.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"

// Centres the tab and clamps the result to [0, content width − screen width]. Example: 6 tabs of
// 70 on a 320-wide screen make 420 of content, and tab 4 gives 70·4 + 35 − 160 = 155, clamped to
// 420 − 320 = 100. When all tabs fit (70·columns ≤ width), the bar never scrolls and nothing is
// returned.
std::optional<float> K6ToolVideoInfoListViewController::barOffsetForTab(int index, int columns, float screenWidth) {
    if (kTabWidth * columns <= screenWidth) return std::nullopt;
    return std::min(std::max(kTabWidth * index + kTabWidth / 2 - screenWidth / 2, 0.0f),
                    kTabWidth * columns - screenWidth);
}

// The router passes the tapped tile's column under "parentItem". It must be set before
// viewDidLoad, which reads it for both the title and the column request.
void K6ToolVideoInfoListViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    setParentItem(pf::Value(parameters)["parentItem"].as<K6ToolColumnItem>());
}

// Any sort other than 1 reads the time map. The returned pointer points into the map and is only
// good until that map changes.
const pf::Array* K6ToolVideoInfoListViewController::cachedList(const std::string& columnId, int sort) const {
    const auto& map = sort == 1 ? heatLists_ : timeLists_;
    auto it = map.find(columnId);
    return it == map.end() ? nullptr : &it->second;
}

// Empty when no child columns are loaded or the index is out of range. Requests and caches then
// use the empty string as their key.
std::string K6ToolVideoInfoListViewController::selectedColumnId() const {
    return size_t(selectedColumn_) < columns_.size() ? columns_[size_t(selectedColumn_)]->columnId() : "";
}

// Keeps only the tab views among the bar's subviews; the cast skips the clear buttons laid over
// them. The result is empty while no bar exists.
std::vector<pf::Ref<K6VideoColumnItemView>> K6ToolVideoInfoListViewController::tabs() const {
    std::vector<pf::Ref<K6VideoColumnItemView>> out;
    if (scrollViewColumn_)
        for (const auto& v : scrollViewColumn_->subviews())
            if (auto tab = std::dynamic_pointer_cast<K6VideoColumnItemView>(v)) out.push_back(tab);
    return out;
}

// ---- Layout ---------------------------------------------------------------------------------------

void K6ToolVideoInfoListViewController::viewDidLoad() {
    JVRichViewController::viewDidLoad();
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(self<K6ToolVideoInfoListViewController>(),
                                                              &K6ToolVideoInfoListViewController::backButtonPressed));
    const std::string title = parentItem_ ? parentItem_->columnName() : "";
    const pf::Rect titleFrame(0, 0, JVUI::isSDKAbove7() ? 160 : 178, 46);
    // The drop-down is created by class name from the registry. If the created object is not the
    // contract, the plain title is set instead and no order choice is offered.
    selectView_ =
        std::dynamic_pointer_cast<pf::View>(pf::ClassRegistry::create(JVDropdownSelectViewContract::kClassName));
    if (auto dropdown = std::dynamic_pointer_cast<JVDropdownSelectViewContract>(selectView_)) {
        // Row 0 is the time order and row 1 the heat order, which is what groupViewDidSelectRow
        // stores in selectedSort_.
        dropdown->initWithFrame(titleFrame, title, {"按时间排序", "按热度排序"},
                                pf::Ref<JVDropdwonSelectViewDelegate>(self<K6ToolVideoInfoListViewController>()));
        navigationItem()->setTitleView(selectView_);
    } else {
        JV::setCustomTitle(*navigationItem(), title);
    }
    const pf::Size screen = pf::Screen::main().bounds().size;
    // The textured background goes in at index 0, below every other subview, with the screen
    // height less 64.
    view()->insertSubview(JVUI::textureBackgroundView({0, 0, screen.width, screen.height - 64}), 0);
    showLoading();
    requestColumn();
    pullRefresh_ = false;
    selectedColumn_ = 0;
    selectedSort_ = 0;
}

// Builds the tab bar only when there are more than two child columns. With one or two there is no
// bar, and only the first child column is ever shown.
void K6ToolVideoInfoListViewController::reloadColumnsUI() {
    const size_t n = columns_.size();
    const float width = pf::Screen::main().bounds().size.width;
    if (n > 2) {
        // A rebuild removes the old bar image, and the scroll view inside it, before making new
        // ones, so repeated loads do not stack bars.
        if (imgViewColumnBg_) imgViewColumnBg_->removeFromSuperview();
        imgViewColumnBg_ = pf::make<pf::ImageView>(pf::Rect(0, 0, width, kBarHeight));
        imgViewColumnBg_->setImage(CustomDir::imageWithFileName("tool_video_tag_bg"));
        imgViewColumnBg_->setUserInteractionEnabled(true);
        view()->addSubview(imgViewColumnBg_);
        scrollViewColumn_ = pf::make<pf::ScrollView>(pf::Rect(0, 0, width, kBarHeight));
        // The content is as wide as all the tabs but never narrower than the screen. Example: 3
        // tabs give 210, widened to 320 on a 320-point screen.
        scrollViewColumn_->setContentSize({std::max(kTabWidth * n, width), kBarHeight});
        scrollViewColumn_->setShowsHorizontalScrollIndicator(false);
        imgViewColumnBg_->addSubview(scrollViewColumn_);
        for (size_t i = 0; i < n; ++i) {
            auto tab = K6VideoColumnItemView::initWithName(columns_[i]->columnName(), kTabWidth, kBarHeight);
            tab->setTag(int64_t(i));
            // Tab i sits at x = 70·i. Its tag i is the value that setSelectedColumn compares.
            tab->setFrame({kTabWidth * i, 0, kTabWidth, kBarHeight});
            // The all-columns entry gets the bundled icon and an empty URL, so no download starts
            // for it.
            if (columns_[i]->isAllColumn()) tab->setIconImgUrl("", CustomDir::imageWithFileName("tool_video_tag_all"));
            else tab->setIconImgUrl(columns_[i]->imgUrl(), CustomDir::imageWithFileName("tool_video_tag_default"));
            scrollViewColumn_->addSubview(tab);
            // A clear button with the same frame and tag lies over each tab, so a tap reaches
            // columnClicked with that tab's index.
            auto button = pf::make<pf::Button>(pf::Rect(kTabWidth * i, 0, kTabWidth, kBarHeight));
            button->setTag(int64_t(i));
            button->setBackgroundColor(pf::Color::clear());
            button->addTarget(pf::Action(self<K6ToolVideoInfoListViewController>(),
                                         &K6ToolVideoInfoListViewController::columnClicked),
                              pf::Control::TouchUpInside);
            scrollViewColumn_->addSubview(button);
        }
        // The loading placeholder moves down 75 points to clear the 65-point bar. Its inner view,
        // 95 high, is centred in the space that remains.
        auto placeholder = loadingBgView();
        pf::Rect frame = placeholder->frame();
        placeholder->setFrame({frame.origin.x, 75, frame.size.width, frame.size.height - 75});
        placeholder->theView()->setFrame({0, (frame.size.height - 75) / 2 - 47.5f, width, 95});
    } else {
        ZVLogInfo("视频工具%s只有一个子栏目", parentItem_ ? parentItem_->columnName().c_str() : "");
    }
    // The selection goes back to the first child column whether or not a bar was built, and its
    // first page is requested.
    selectedColumn_ = 0;
    setSelectedColumn(0);
    requestData();
}

// Selects the tab whose tag equals index and deselects the rest. With no bar there are no tabs, so
// nothing changes.
void K6ToolVideoInfoListViewController::setSelectedColumn(int index) {
    for (const auto& tab : tabs()) tab->setSelected(tab->tag() == index);
}

void K6ToolVideoInfoListViewController::backButtonPressed() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Results --------------------------------------------------------------------------------------

void K6ToolVideoInfoListViewController::cancelRequest() {
    // Called before every new request and at the end of each list answer, so task_ holds at most
    // one task.
    if (task_) dataEngine().cancelTask(task_);
    task_ = nullptr;
}

void K6ToolVideoInfoListViewController::requestColumn() {
    cancelRequest();
    // Asks for code 6 with the parent column's id. Without a parent, an empty id is sent.
    task_ = dataEngine().requestNativeToolColumn(
        6, "", parentItem_ ? parentItem_->columnId() : "",
        pf::Action(self<K6ToolVideoInfoListViewController>(), &K6ToolVideoInfoListViewController::columnDataReturn),
        {});
    // The task is also added to the screen's lifetime.
    lifetime().add(task_);
}

void K6ToolVideoInfoListViewController::columnDataReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    task_ = nullptr;
    // takeColumns gets the loading view and an action label. The bar is built and the first page
    // requested only when it returns true.
    if (K6ToolColumnTab::takeColumns(result, *loadingBgView(), "获取视频栏目", columns_)) reloadColumnsUI();
}

// Maps the chosen order to the hub's sort: time 0 becomes 1 and heat 1 becomes 2. Any other value
// is logged, sent as sort 1 from page 1, and filed under the time maps.
void K6ToolVideoInfoListViewController::requestData() {
    const std::string columnId = selectedColumnId();
    int sortType = 1;
    int sort = selectedSort_;
    if (selectedSort_ == 1) {
        sortType = 2;
    } else if (selectedSort_ != 0) {
        ZVLogError("error sortType paramter,using 1 default %d", selectedSort_);
        sort = 0;
    }
    // Asks for the page after the last one stored for this column and order: a stored 2 asks for
    // page 3, and nothing stored asks for page 1. A pull refresh forgets the stored page and asks
    // for page 1.
    int32_t page = 1;
    if (selectedSort_ == 0 || selectedSort_ == 1) {
        if (pullRefresh_) {
            pages(sort).erase(columnId);
        } else {
            auto it = pages(sort).find(columnId);
            page = it == pages(sort).end() ? 1 : it->second + 1;
        }
    }
    cancelRequest();
    // A column without an id cannot be asked for: the hub answers nothing, so the failure shows here.
    task_ = dataEngine().requestNativeToolInfosWithColumnId(
        columnId, sortType, page, kPageSize,
        pf::Action(self<K6ToolVideoInfoListViewController>(), &K6ToolVideoInfoListViewController::dataReturn), {});
    // task_ can be null here, so it joins the lifetime only when set.
    if (task_) lifetime().add(task_);
}

// Shows a cached list without a request; nothing happens before the table exists. A length that is
// a multiple of 25 may have more pages behind it, so load-more stays on (state 0); any other
// length ends it (state 3). Example: 50 rows keep load-more, 37 end it.
void K6ToolVideoInfoListViewController::showCached(const pf::Array& cached) {
    if (!list_) return;
    const bool full = cached.size() % kPageSize == 0;
    list_->setLoadMoreState(full ? 0 : 3);
    list_->setNeedShowLoadMoreCell(full);
    list_->setDataSource(cached);
    loadingBgView()->removeFromSuperview();
    // A tab switch may have taken the table off the view, so it is put back before being shown.
    if (!list_->tableView()->superview()) view()->addSubview(list_->tableView());
    list_->tableView()->setHidden(false);
}

void K6ToolVideoInfoListViewController::dataReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    // The column and order are read when the answer arrives, so the rows are filed under whatever
    // is selected at that moment.
    const std::string columnId = selectedColumnId();
    const int sort = selectedSort_ == 1 ? 1 : 0;
    auto& cache = lists(sort);
    auto cached = cache.find(columnId);
    const bool hasCached = cached != cache.end() && !cached->second.empty();
    const pf::Array* rows = result && result->isSuccess() ? result->data().asArray() : nullptr;
    const size_t n = rows ? rows->size() : 0;
    // With cached rows, the list stays and only a message is shown; the network wording is used
    // when the error's domain is the HTTP connection's. Without cached rows, the loading view
    // replaces the hidden table and shows the failure. Every failure sets load-more state 2.
    if (!result || !result->isSuccess()) {
        if (hasCached) {
            const bool transport =
                result && result->error() && result->error()->domain() == ZVHTTPConnection::kErrorDomain;
            showRefreshResult(transport ? "网络不给力，请稍后再试" : "加载失败，请稍后再试");
        } else {
            if (!loadingBgView()->superview()) view()->addSubview(loadingBgView());
            if (list_) list_->tableView()->setHidden(true);
            loadingBgView()->failLoading(result ? result->error() : std::nullopt, "获取视频列表");
        }
        if (list_) list_->setLoadMoreState(2);
    } else if (n == 0 && (!list_ || list_->dataSource().empty() || pullRefresh_)) {
        loadingBgView()->emptyMessage("暂无资讯");
        if (pullRefresh_) {
            if (list_) list_->setDataSource({});
            // A refresh that comes back empty clears the shown rows and this column's cache, so a
            // later visit asks again.
            cache.erase(columnId);
            view()->addSubview(loadingBgView());
        }
    } else {
        loadingBgView()->removeFromSuperview();
        const pf::Size screen = pf::Screen::main().bounds().size;
        if (!list_) {
            // The table starts below the 65-point bar only when the bar exists, which takes three
            // or more child columns.
            const float top = columns_.size() < 3 ? 0 : kBarHeight;
            list_ = JVTable_Base::create<JVTable_InfoList>(pf::Rect(0, top, screen.width, screen.height - 64 - top));
            list_->setIsTool(true);
            list_->setVc(self<JVRichViewController>());
            list_->setNeedCareDiscussState(false);
            list_->setCanPullRefresh(true);
            list_->setNavigationController(navigationController());
            list_->setDelegate(pf::Ref<JVTableAction>(self<K6ToolVideoInfoListViewController>()));
            view()->addSubview(list_->tableView());
        }
        if (!list_->tableView()->superview()) view()->addSubview(list_->tableView());
        list_->tableView()->setHidden(false);
        // A full page of 25 (more than 24) may be followed by another, so load-more stays on; a
        // shorter page ends it.
        list_->setLoadMoreState(n > 24 ? 0 : 3);
        list_->setNeedShowLoadMoreCell(n > 24);
        // operator[] starts a new count at 0, so the first page stores 1. A refresh stores 1
        // whatever was there before.
        auto& page = pages(sort)[columnId];
        page = pullRefresh_ ? 1 : page + 1;
        // A refresh starts from empty and replaces the cache. Otherwise the new rows go after the
        // cached ones, so 25 cached plus 25 new gives 50.
        pf::Array all = hasCached && !pullRefresh_ ? cached->second : pf::Array();
        for (const auto& row : *rows) all.push_back(row);
        cache[columnId] = all;
        list_->setDataSource(all);
    }
    // The refresh spinner is stopped after the data is in place, in every branch.
    if (pullRefresh_) {
        pullRefresh_ = false;
        if (list_) list_->doneRefreshTableViewData();
    }
    // Clears task_ once its answer is handled, through the same path as a cancel.
    cancelRequest();
}

// ---- Actions --------------------------------------------------------------------------------------

void K6ToolVideoInfoListViewController::columnClicked(pf::Ref<pf::Object> sender) {
    // The sender is the clear button over a tab, and its tag is the child column's index.
    // Out-of-range tags are logged and ignored, and a tap on the already selected tab does
    // nothing.
    auto button = std::dynamic_pointer_cast<pf::View>(sender);
    if (!button) return;
    const int index = int(button->tag());
    if (index < 0 || size_t(index) >= columns_.size()) {
        ZVLogError("index beyond bounds of array");
        return;
    }
    if (index == selectedColumn_) return;
    // The old tab's request is cancelled and its refresh ended before the switch.
    cancelRequest();
    if (pullRefresh_) {
        pullRefresh_ = false;
        if (list_) list_->doneRefreshTableViewData();
    }
    const float width = pf::Screen::main().bounds().size.width;
    // The bar scrolls only when its tabs overflow the screen; see barOffsetForTab.
    if (auto x = barOffsetForTab(index, int(columns_.size()), width))
        scrollViewColumn_->setContentOffset({*x, 0}, true);
    setSelectedColumn(index);
    selectedColumn_ = index;
    // A non-empty cached list for the new tab in the current order is shown without a request.
    // Otherwise the table is emptied and removed, and the first page is fetched as a refresh so
    // that it replaces the cache.
    const pf::Array* cached = cachedList(selectedColumnId(), selectedSort_ == 1 ? 1 : 0);
    if (cached && !cached->empty()) {
        showCached(*cached);
    } else {
        if (list_) {
            list_->setLoadMoreState(3);
            list_->setDataSource({});
            list_->tableView()->removeFromSuperview();
        }
        view()->addSubview(loadingBgView());
        loadingBgView()->startLoading();
        pullRefresh_ = true;
        requestData();
    }
}

// The drop-down row becomes the order (0 time, 1 heat). It is stored even before any columns load,
// so the first list request uses it; with no columns, nothing more happens.
void K6ToolVideoInfoListViewController::groupViewDidSelectRow(pf::View&, int32_t row) {
    cancelRequest();
    if (pullRefresh_) {
        pullRefresh_ = false;
        if (list_) list_->doneRefreshTableViewData();
    }
    selectedSort_ = row;
    if (columns_.empty()) return;
    const pf::Array* cached = cachedList(selectedColumnId(), selectedSort_ == 1 ? 1 : 0);
    // Shows the cached list for the new order if one exists. Otherwise the loading view covers the
    // hidden table and the first page is fetched as a refresh.
    if (cached && !cached->empty()) {
        showCached(*cached);
    } else {
        if (!loadingBgView()->superview()) view()->addSubview(loadingBgView());
        if (list_) list_->tableView()->setHidden(true);
        pullRefresh_ = true;
        retryLoading();
    }
}

// Retries whichever step is missing: the column list if none has arrived, otherwise the list page.
void K6ToolVideoInfoListViewController::retryLoading() {
    loadingBgView()->startLoading();
    if (!columns_.empty()) requestData();
    else requestColumn();
}

bool K6ToolVideoInfoListViewController::tableRefreshTriggered(PullListView&) {
    // A pull restarts the current column and order from page 1.
    pullRefresh_ = true;
    retryLoading();
    return true;
}

void K6ToolVideoInfoListViewController::tableLoadMoreTriggered(PullListView&, const pf::Value&) {
    // Load-more state 1 marks the list as loading; requestData then asks for the next page.
    if (list_) list_->setLoadMoreState(1);
    requestData();
}
