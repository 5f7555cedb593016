#include "people/screens/messages/JVMeNewsFeedListViewController.h"

#include <algorithm>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"
#include "api/DataEngine.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/NavigationController.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"
#include "ui/ZVNavigationBarDecorator.h"
#include "ui/ZVSimpleHUD.h"

JVMeNewsFeedListViewController::JVMeNewsFeedListViewController() = default;

// ---- Layout -------------------------------------------------------------------------------------------

void JVMeNewsFeedListViewController::viewDidLoad() {
    JVRichViewController::viewDidLoad();
    if (auto nav = navigationController()) ZVNavigationBarDecorator::decorateNavigationController(nav);
    JV::setCustomTitle(*navigationItem(), "好友动态");
    JV::setBackButtonWithTarget(
        *navigationItem(),
        pf::Action(self<JVMeNewsFeedListViewController>(), &JVMeNewsFeedListViewController::backButtonPressed), "返回");
    if (auto bg = themeManager().themedImageNamed("home_mainBg"))
        view()->setBackgroundColor(pf::Color::patternWithImage(bg));
    customInitView();
    initLoadingView();
    if (loadingBgView()) loadingBgView()->setFrame(infoTableView_->pf::View::frame());
    showLoading();
    requestInfoList();
}

void JVMeNewsFeedListViewController::customInitView() {
    infoTableView_ = pf::make<PullListView>(view()->bounds());
    infoTableView_->setBackgroundColor(pf::Color::clear());
    infoTableView_->setSeparatorStyle(pf::TableView::SeparatorStyle::None);
    infoTableView_->setHidden(true);
    view()->addSubview(infoTableView_);
    infoHandler_ = JVTimelineHandler::create();
    infoHandler_->setDelegate(std::static_pointer_cast<TableViewCDelegate>(self<JVMeNewsFeedListViewController>()));
    infoHandler_->setVc(self<JVRichViewController>());
    infoHandler_->setNavigationController(navigationController());
    infoHandler_->handlerWithTableView(*infoTableView_);
}

// ---- Requests and results -----------------------------------------------------------------------------

void JVMeNewsFeedListViewController::requestInfoList() {
    if (requestInfoListTask_) return;
    if (infoHandler_->dataSource().empty() && loadingBgView()) {
        if (!loadingBgView()->superview()) view()->addSubview(loadingBgView());
        loadingBgView()->startLoading();
    }
    idsOffset_ = 0;
    requestInfoListTask_ = lifetime().add(dataEngine().requestInfoIdsWithGroup(
        2, 1, 2,
        pf::Action(self<JVMeNewsFeedListViewController>(), &JVMeNewsFeedListViewController::onRequestInfoListResult),
        {}));
}

void JVMeNewsFeedListViewController::onRequestInfoListResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    requestInfoListTask_ = nullptr;
    if (result->isSuccess()) {
        const pf::Value& data = result->data();
        infoIds_.clear();
        if (const pf::Array* ids = data["infoIds"].asArray())
            for (const auto& id : *ids) infoIds_.push_back(id.stringValue());
        idsOffset_ = kPageSize;
        infoHandler_->setNeedLoadMoreCell(infoIds_.size() > kPageSize);
        infoHandler_->setDataSource(data["infoSummaries"].asArray() ? *data["infoSummaries"].asArray() : pf::Array());
        infoHandler_->setCurrentPage(1);
        infoTableView_->setFrame(view()->bounds());
        infoTableView_->reloadData();
        if (!infoHandler_->dataSource().empty()) {
            infoTableView_->setHidden(false);
            if (loadingBgView()) loadingBgView()->removeFromSuperview();
        } else {
            infoTableView_->setHidden(true);
            if (loadingBgView()) {
                if (!loadingBgView()->superview()) view()->addSubview(loadingBgView());
                loadingBgView()->emptyMessage("没有新资讯");
            }
        }
    } else {
        ZVLogWarning("获取好友动态,500条id和25条资讯失败了,原因 %s",
                     result->error() ? result->error()->localizedDescription().c_str() : "");
        if (!infoHandler_->dataSource().empty()) {
            const bool transport = result->error() && result->error()->domain() == ZVHTTPConnection::kErrorDomain;
            showRefreshResult(transport ? "网络不给力，请稍后再试" : "加载失败，请稍后再试");
        } else if (loadingBgView()) {
            loadingBgView()->failLoading(result->error(), "获取资讯列表");
        }
    }
    lifetime().performAfterDelay(
        0.3, [weak = pf::Weak<JVMeNewsFeedListViewController>(self<JVMeNewsFeedListViewController>())] {
            if (auto me = weak.lock()) me->doneRefreshWithTableView();
        });
}

void JVMeNewsFeedListViewController::requestInfoSummaries() {
    if (requestInfoSummariesTask_ || idsOffset_ >= infoIds_.size()) return;
    const size_t n = std::min(kPageSize, infoIds_.size() - idsOffset_);
    std::vector<std::string> ids(infoIds_.begin() + long(idsOffset_), infoIds_.begin() + long(idsOffset_ + n));
    requestInfoSummariesTask_ = lifetime().add(
        dataEngine().requestInfoListWithIds(ids,
                                            pf::Action(self<JVMeNewsFeedListViewController>(),
                                                       &JVMeNewsFeedListViewController::onRequestInfoSummariesResult),
                                            {}));
}

void JVMeNewsFeedListViewController::onRequestInfoSummariesResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    requestInfoSummariesTask_ = nullptr;
    if (!result->isSuccess()) {
        ZVLogWarning("getInfoList 失败,加载更多失败 原因:%s",
                     result->error() ? result->error()->localizedDescription().c_str() : "");
        if (result->error()) ZVSimpleHUD::showError(*result->error(), "加载失败");
        infoHandler_->setLoadMoreState(LoadMoreCell::Failed);
        return;
    }
    // The ids move on by a page whatever came back, so an empty page does not stop the walk.
    idsOffset_ += kPageSize;
    const pf::Array* page = result->data().asArray();
    if (!page || page->empty()) ZVSimpleHUD::showWithTitle("", "已无更多内容");
    infoHandler_->setNeedLoadMoreCell(infoIds_.size() > idsOffset_);
    if (page)
        for (const auto& row : *page) infoHandler_->mutableDataSource().push_back(row);
    infoHandler_->setCurrentPage(infoHandler_->currentPage() + 1);
    infoHandler_->setLoadMoreState(infoIds_.size() > idsOffset_ ? LoadMoreCell::MoreAvailable : LoadMoreCell::NoMore);
    infoTableView_->reloadData();
}

void JVMeNewsFeedListViewController::retryLoading() { requestInfoList(); }

void JVMeNewsFeedListViewController::doneRefreshWithTableView() { infoTableView_->setPullListIsRefreshing(false); }

void JVMeNewsFeedListViewController::backButtonPressed() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Handler callbacks --------------------------------------------------------------------------------

pf::Ref<pf::TableView> JVMeNewsFeedListViewController::getCurrentTableViewWithHandler(PullListViewHandler&) {
    return infoTableView_;
}

void JVMeNewsFeedListViewController::tableHandlerLoadMoreTriggered(PullListViewHandler&, int64_t) {
    requestInfoSummaries();
    infoHandler_->setLoadMoreState(LoadMoreCell::Loading);
}

void JVMeNewsFeedListViewController::tableRefreshWithHandler(PullListViewHandler&) { requestInfoList(); }

void JVMeNewsFeedListViewController::tableDataModifiedWithHandler(PullListViewHandler&) {
    infoTableView_->reloadData();
}
