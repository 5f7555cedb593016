/*
 * Shows the news columns of one tool and subject: a horizontal tab strip when there are two or
 * more columns, over one shared pull list whose rows come from a JVTimelineHandler per column.
 * viewDidLoad builds the views and asks for the columns; the column answer sizes the table and
 * loads column 0, and each list answer fills or creates the handler tagged with its column index
 * plus 10 and binds it to the table. Handlers are kept, so switching back to a tab reuses its rows
 * and its scroll offset. requestTag_ names the column of the pending list request and currentTag_
 * the tab on screen; refreshing_ marks a page-1 load.
 */
#include "tools/native/JVToolInfoViewController.h"

#include <algorithm>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/DataEngine.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/Screen.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"
#include "ui/ZVNavigationBarDecorator.h"
#include "ui/ZVSimpleHUD.h"

namespace {
// Compared with an error's domain to tell transport failures from other failures.
constexpr const char* kTransportDomain = "kZVHTTPConnectionErrorDomain";
// Pause before the pull-to-refresh indicator is stopped after an answer.
constexpr double kRefreshEndDelay = 0.3;
}  // namespace

// Answers nothing when all tabs fit on the screen; otherwise centres the tab in the view and
// clamps the result. E.g. with tab width w, tab 3 of 10 and view width S: x = 3.5w − S/2, kept
// between 0 and 10w − S so the strip never scrolls past either end.
std::optional<float> JVToolInfoViewController::stripOffsetForTab(int index, int columns, float viewWidth,
                                                                 float screenWidth) {
    if (columns * kTabWidth <= screenWidth) return std::nullopt;
    const float x = kTabWidth * index + kTabWidth / 2 - viewWidth / 2;
    return std::clamp(x, 0.0f, columns * kTabWidth - screenWidth);
}

void JVToolInfoViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    pf::Value p(parameters);
    // toolCode is replaced only when the parameters carry it; subjectId is always set.
    if (p.has("toolCode")) setToolCode(p["toolCode"].intValue());
    setSubjectId(p["subjectId"].stringValue());
}

JVToolInfoViewController::~JVToolInfoViewController() = default;

// ---- Layout ---------------------------------------------------------------------------------------

void JVToolInfoViewController::viewDidLoad() {
    JVRichViewController::viewDidLoad();
    if (auto nav = navigationController()) ZVNavigationBarDecorator::decorateNavigationController(nav);
    JV::setCustomTitle(*navigationItem(), "新闻");
    JV::setBackButtonWithTarget(
        *navigationItem(), pf::Action(self<JVToolInfoViewController>(), &JVToolInfoViewController::backButtonPressed),
        "返回");
    view()->setBackgroundColor(pf::Color::patternWithImage(CustomDir::imageWithFileName("home_mainBg")));
    customInitView();
    initLoadingView();
    // The loading view starts over the table's whole frame; the column answer later moves both
    // below the strip.
    loadingBgView()->setFrame(static_cast<const pf::View&>(*infoTable_).frame());
    requestToolColumn();
    showLoading();
}

void JVToolInfoViewController::customInitView() {
    // Handlers from an earlier build are dropped, so every column is loaded again.
    handlers_.clear();
    const pf::Rect bounds = view()->bounds();
    infoTable_ = pf::make<PullListView>(bounds);
    infoTable_->setBackgroundColor(pf::Color::clear());
    infoTable_->setSeparatorStyle(pf::TableView::SeparatorStyle::None);
    // The table stays hidden until some column's rows arrive.
    infoTable_->setHidden(true);
    view()->addSubview(infoTable_);
    stripBackground_ = pf::make<pf::View>(pf::Rect(0, 0, bounds.size.width, kStripHeight));
    stripBackground_->setBackgroundColor(pf::Color::patternWithImage(CustomDir::imageWithFileName("tab_common")));
    view()->addSubview(stripBackground_);
    // The strip is 42 high and sits over a background kStripHeight high; both stay hidden until
    // two or more columns arrive.
    tabStrip_ = pf::make<pf::HorizontalTableView>(pf::Rect(0, 0, bounds.size.width, 42), kTabWidth);
    tabStrip_->setBackgroundColor(pf::Color::clear());
    tabStrip_->setTableDelegate(self<JVToolInfoViewController>());
    tabStrip_->setHidden(true);
    view()->addSubview(tabStrip_);
}

void JVToolInfoViewController::backButtonPressed() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Results --------------------------------------------------------------------------------------

void JVToolInfoViewController::requestToolColumn() {
    // Columns have their own task slot, separate from listTask_, so a column request never cancels
    // a list request.
    if (columnTask_) dataEngine().cancelTask(columnTask_);
    columnTask_ = dataEngine().requestNativeToolColumn(
        toolCode_, subjectId_, "",
        pf::Action(self<JVToolInfoViewController>(), &JVToolInfoViewController::onRequestToolColumnListResult), {});
    lifetime().add(columnTask_);
}

void JVToolInfoViewController::onRequestToolColumnListResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (columnTask_) dataEngine().cancelTask(columnTask_);
    columnTask_ = nullptr;
    if (!result || !result->isSuccess()) {
        ZVLogInfo("获取新闻ToolColumn失败");
        // columnFailed_ makes retryLoading ask for the columns again instead of a column's rows.
        columnFailed_ = true;
        loadingBgView()->failLoading(result ? result->error() : std::nullopt, "获取资讯列表");
        return;
    }
    columnFailed_ = false;
    // Only an array answer replaces columns_; items that are not column items are skipped.
    if (const pf::Array* list = result->data().asArray()) {
        columns_.clear();
        for (const auto& item : *list)
            if (auto column = item.as<K6ToolColumnItem>()) columns_.push_back(column);
    }
    // One column gets no strip; the table and loading view then take the full height.
    const bool strip = columns_.size() >= 2;
    tabStrip_->setHidden(!strip);
    stripBackground_->setHidden(!strip);
    if (strip) tabStrip_->reloadData();
    const float y = strip ? kStripHeight : 0;
    const pf::Rect frame(0, y, view()->bounds().size.width, view()->bounds().size.height - y);
    infoTable_->setFrame(frame);
    loadingBgView()->setFrame(frame);
    if (!columns_.empty()) {
        // The first column is loaded as a refresh, which shows the full-page loading view because
        // it has no handler yet.
        refreshing_ = true;
        requestSectionInfoWithIndexTag(0);
    } else {
        ZVLogInfo("新闻栏目为空");
        loadingBgView()->emptyMessage("暂无资讯");
    }
}

pf::Ref<JVTimelineHandler> JVToolInfoViewController::getHandlerWithTag(int index) const {
    // Tags are the column index plus 10, e.g. column 0 ↔ tag 10; nullptr when the column has no
    // handler yet.
    for (const auto& h : handlers_)
        if (h->handlerTag() == index + 10) return h;
    return nullptr;
}

void JVToolInfoViewController::requestSectionInfoWithIndexTag(int index) {
    if (index < 0 || size_t(index) >= columns_.size()) return;
    // Recorded so the answer can find its column, since the callback carries no index.
    requestTag_ = index;
    const auto& column = columns_[size_t(index)];
    auto handler = getHandlerWithTag(index);
    // The full-page loading view appears only for a refresh of a column that has no handler.
    if (refreshing_ && !handler) {
        infoTable_->setHidden(true);
        if (!loadingBgView()->superview()) view()->addSubview(loadingBgView());
        loadingBgView()->startLoading();
    }
    // A load-more asks for the page after the handler's current one, e.g. 2 → 3; a refresh or a
    // first load asks for 1.
    const int32_t page = handler && !refreshing_ ? int32_t(handler->currentPage()) + 1 : 1;
    // Only one list request is pending at a time; a newer one cancels it.
    if (listTask_) dataEngine().cancelTask(listTask_);
    listTask_ = dataEngine().requestNativeToolInfosWithColumnId(
        column->columnId(), 1, page, kPageSize,
        pf::Action(self<JVToolInfoViewController>(), &JVToolInfoViewController::onRequestSectionInfoListResult), {});
    if (listTask_) lifetime().add(listTask_);
}

void JVToolInfoViewController::onRequestSectionInfoListResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (listTask_) dataEngine().cancelTask(listTask_);
    listTask_ = nullptr;
    // Guards against a column index that no longer fits columns_.
    if (size_t(requestTag_) >= columns_.size()) return;
    auto handler = getHandlerWithTag(requestTag_);
    if (!result || !result->isSuccess()) {
        ZVLogInfo("获取栏目 %s 的信息列表失败", columns_[size_t(requestTag_)]->columnName().c_str());
        // A failed refresh shows a message if the column already has rows, or the full-page
        // failure view if it has none; either way the pull indicator stops after the delay.
        if (refreshing_) {
            if (handler && !handler->dataSource().empty()) {
                const bool transport = result && result->error() && result->error()->domain() == kTransportDomain;
                showRefreshResult(transport ? "网络不给力，请稍后再试" : "加载失败，请稍后再试");
            } else {
                if (!loadingBgView()->superview()) view()->addSubview(loadingBgView());
                loadingBgView()->failLoading(result ? result->error() : std::nullopt, "获取资讯列表");
            }
            lifetime().performAfterDelay(kRefreshEndDelay, [this] { doneLoadingWithTableView(); });
        } else {
            // A failed load-more only shows a HUD and leaves the rows as they are.
            ZVSimpleHUD::showError(result ? result->error() : std::nullopt, "加载失败");
        }
        if (handler) handler->setLoadMoreState(2);
        refreshing_ = false;
        return;
    }
    loadingBgView()->stopLoading();
    // A static empty array stands in when the payload is not an array, so such an answer is
    // treated as zero rows.
    static const pf::Array kNone;
    const pf::Array& rows = result->data().asArray() ? *result->data().asArray() : kNone;
    const size_t n = rows.size();
    if (handler) {
        // A full page (25 rows, n > 24) shows the load-more cell.
        handler->setNeedLoadMoreCell(n > 24);
        // A refresh replaces the rows and resets the page to 1; a load-more appends and advances
        // the page.
        if (refreshing_) {
            handler->setCurrentPage(1);
            handler->mutableDataSource().clear();
        } else {
            handler->setCurrentPage(handler->currentPage() + 1);
        }
        for (const auto& row : rows) handler->mutableDataSource().push_back(row);
    } else {
        // First answer for a column: its handler is made here and kept in handlers_.
        handler = JVTimelineHandler::create();
        handler->setVc(self<JVRichViewController>());
        handler->setNavigationController(navigationController());
        handler->setDelegate(pf::Ref<TableViewCDelegate>(self<JVToolInfoViewController>()));
        handler->setHandlerTag(requestTag_ + 10);
        handler->setCurrentPage(1);
        handler->setDataSource(rows);
        handler->setNeedLoadMoreCell(n > 24);
        handlers_.push_back(handler);
    }
    // Binds this column's handler to the shared table, so the table now shows its rows.
    handler->handlerWithTableView(*infoTable_);
    if (!handler->dataSource().empty()) {
        infoTable_->setHidden(false);
        loadingBgView()->removeFromSuperview();
        // 25 or more rows keep load-more on with state 0; fewer end paging with state 3.
        handler->setLoadMoreState(n >= 25 ? 0 : 3);
        // Rows exist but this answer brought none, which means a load-more found nothing further.
        if (n == 0) ZVSimpleHUD::showWithTitle("", "已无更多内容");
    } else if (refreshing_ && n == 0) {
        infoTable_->setHidden(true);
        if (!loadingBgView()->superview()) view()->addSubview(loadingBgView());
        loadingBgView()->emptyMessage("暂无资讯");
        handler->setLoadMoreState(3);
    }
    infoTable_->reloadData();
    // refreshing_ is cleared last, after the delayed stop of the pull indicator is scheduled.
    if (refreshing_) lifetime().performAfterDelay(kRefreshEndDelay, [this] { doneLoadingWithTableView(); });
    refreshing_ = false;
}

void JVToolInfoViewController::doneLoadingWithTableView() {
    if (infoTable_) infoTable_->setPullListIsRefreshing(false);
}

void JVToolInfoViewController::retryLoading() {
    if (!loadingBgView()->superview()) view()->addSubview(loadingBgView());
    loadingBgView()->startLoading();
    // Retries the step that failed: the columns, or else a refresh of the tab on screen.
    if (columnFailed_) {
        requestToolColumn();
    } else {
        refreshing_ = true;
        requestSectionInfoWithIndexTag(currentTag_);
    }
}

// ---- Tab strip ------------------------------------------------------------------------------------

int JVToolInfoViewController::numberOfCells(pf::HorizontalTableView&) { return int(columns_.size()); }

// The image and label carry tags so fillCell and setTabLook can find them again; a 1-wide divider
// sits at the cell's right edge.
pf::Ref<pf::View> JVToolInfoViewController::cellViewForRect(pf::HorizontalTableView&, const pf::Rect& rect) {
    auto cell = pf::make<pf::View>(rect);
    auto image = pf::make<pf::ImageView>(pf::Rect(0, 0, rect.size.width, rect.size.height));
    image->setTag(kTabImageTag);
    cell->addSubview(image);
    auto label = pf::make<pf::Label>(pf::Rect(0, 0, rect.size.width, kStripHeight));
    label->setTag(kTabLabelTag);
    label->setBackgroundColor(pf::Color::clear());
    label->setFont(themeManager().getFontWithIdentifier("kGuessCenterTagTextSize"));
    label->setTextAlignment(pf::TextAlignment::Center);
    cell->addSubview(label);
    auto line = pf::make<pf::ImageView>(pf::Rect(rect.size.width - 1, 0, 1, kStripHeight));
    line->setImage(CustomDir::imageWithFileName("tab_line"));
    cell->addSubview(line);
    return cell;
}

// The selected tab uses the highlighted image and is 41 high; the others use kStripHeight.
void JVToolInfoViewController::setTabLook(pf::View& cell, bool selected) {
    if (auto label = std::dynamic_pointer_cast<pf::Label>(cell.viewWithTag(kTabLabelTag))) {
        label->setBackgroundColor(pf::Color::clear());
        ColorIdentifier::customInitLabelWithColorId(
            *label, selected ? "kGuessCenterTagHoverTextColor" : "kGuessCenterTagTextColor");
    }
    if (auto image = std::dynamic_pointer_cast<pf::ImageView>(cell.viewWithTag(kTabImageTag))) {
        image->setImage(CustomDir::imageWithFileName(selected ? "tab_180_highlighted" : "tab_common"));
        pf::Rect frame = image->frame();
        frame.size.height = selected ? 41 : kStripHeight;
        image->setFrame(frame);
    }
}

void JVToolInfoViewController::fillCell(pf::HorizontalTableView&, pf::View& cell, int index) {
    if (auto label = std::dynamic_pointer_cast<pf::Label>(cell.viewWithTag(kTabLabelTag)))
        label->setText(size_t(index) < columns_.size() ? columns_[size_t(index)]->columnName() : "");
    // Only the tab equal to currentTag_ is drawn selected, so tab 0 starts selected.
    setTabLook(cell, index == currentTag_);
}

void JVToolInfoViewController::didSelectCell(pf::HorizontalTableView& table, pf::View& cell, pf::View* previous,
                                             int index) {
    // Tapping the tab already on screen does nothing.
    if (index == currentTag_) return;
    // The tab being left keeps its scroll offset for when it is shown again, and its handler's
    // tasks are cancelled.
    if (auto current = getHandlerWithTag(currentTag_)) {
        current->setContentOffset(infoTable_->contentOffset().y);
        current->cancelAllTask();
    }
    // A list request still pending belongs to the tab being left, so it is dropped.
    if (listTask_) dataEngine().cancelTask(listTask_);
    listTask_ = nullptr;
    currentTag_ = index;
    // With no previous cell, cell 0 is reset, since it is the tab drawn selected at first.
    if (previous) setTabLook(*previous, false);
    else if (auto first = table.cellAtIndex(0)) setTabLook(*first, false);
    setTabLook(cell, true);
    auto handler = getHandlerWithTag(index);
    // A kept handler is bound to the table again; if it has no rows, the column is refreshed.
    if (handler) {
        handler->addNotificationObsever();
        handler->handlerWithTableView(*infoTable_);
        if (!handler->dataSource().empty()) {
            infoTable_->setHidden(false);
            loadingBgView()->removeFromSuperview();
        } else {
            refreshing_ = true;
            requestSectionInfoWithIndexTag(index);
        }
        infoTable_->reloadData();
    } else {
        refreshing_ = true;
        requestSectionInfoWithIndexTag(index);
    }
    // The column comes back where it was left, once the table has laid out its rows.
    const float offset = handler ? handler->contentOffset() : 0;
    // Held weakly so a screen closed before the block runs is skipped.
    pf::Weak<JVToolInfoViewController> weak = self<JVToolInfoViewController>();
    pf::DispatchQueue::main().async([weak, offset] {
        auto me = weak.lock();
        if (!me || !me->infoTable_) return;
        const pf::Size size = me->infoTable_->bounds().size;
        me->infoTable_->scrollRectToVisible({0, offset, size.width, size.height}, false);
    });
    const float screenWidth = pf::Screen::main().bounds().size.width;
    // Scrolls the strip only when the tabs are wider than the screen.
    if (auto x = stripOffsetForTab(index, int(columns_.size()), view()->bounds().size.width, screenWidth))
        table.setContentOffset({*x, 0}, true);
}

// ---- Handlers ---------------------------------------------------------------------------------------

pf::Ref<pf::TableView> JVToolInfoViewController::getCurrentTableViewWithHandler(PullListViewHandler&) {
    // Every handler shares this one table.
    return infoTable_;
}

void JVToolInfoViewController::tableHandlerLoadMoreTriggered(PullListViewHandler& handler, int64_t) {
    // The tag minus 10 gives the column index.
    requestSectionInfoWithIndexTag(int(handler.handlerTag() - 10));
    handler.setLoadMoreState(1);
}

void JVToolInfoViewController::tableRefreshWithHandler(PullListViewHandler& handler) {
    // A pull on a column reloads it from page 1.
    refreshing_ = true;
    requestSectionInfoWithIndexTag(int(handler.handlerTag() - 10));
}

// Any change a handler makes to its rows redraws the shared table.
void JVToolInfoViewController::tableDataModifiedWithHandler(PullListViewHandler&) { infoTable_->reloadData(); }
