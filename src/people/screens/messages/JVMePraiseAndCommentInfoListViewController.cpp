#include "people/screens/messages/JVMePraiseAndCommentInfoListViewController.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "model/Comment.h"
#include "model/InfoSummary.h"
#include "model/JVUser.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "people/screens/messages/MessageNotifications.h"
#include "timeline/lists/JVTable_Comment.h"
#include "timeline/lists/JVTable_InfoList.h"
#include "ui/JVUI.h"
#include "ui/UINavigationItemJV.h"

JVMePraiseAndCommentInfoListViewController::JVMePraiseAndCommentInfoListViewController() = default;

void JVMePraiseAndCommentInfoListViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    if (parameters.has("listType")) listType_ = parameters["listType"].intValue();
}

const char* JVMePraiseAndCommentInfoListViewController::emptyText() const {
    return listType_ == Praises ? "还没有人赞你" : "你还没有收到评论";
}

// ---- Layout -------------------------------------------------------------------------------------------

void JVMePraiseAndCommentInfoListViewController::loadView() {
    JVRichViewController::loadView();
    JV::setBackButtonWithTarget(*navigationItem(),
                                pf::Action(self<JVMePraiseAndCommentInfoListViewController>(),
                                           &JVMePraiseAndCommentInfoListViewController::backButtonPressed));
    isPullRefresh_ = false;
}

void JVMePraiseAndCommentInfoListViewController::viewDidLoad() {
    JVRichViewController::viewDidLoad();
    const float W = pf::Screen::main().bounds().size.width, h = pf::Screen::main().bounds().size.height - 64;
    view()->insertSubview(JVUI::textureBackgroundView(pf::Rect(0, 0, W, h)), 0);
    auto me = self<JVMePraiseAndCommentInfoListViewController>();
    if (listType_ == Praises) {
        auto list = JVTable_Base::create<JVTable_InfoList>(pf::Rect(0, 0, W, h));
        list->setIsShowPraiseUsers(true);
        list->setNeedCareDiscussState(false);
        list->setVc(me);
        infoTable_ = list;
    } else {
        auto list = JVTable_Base::create<JVTable_Comment>(pf::Rect(0, 0, W, h));
        list->dropTextureBackground();  // the screen's own texture lies under it
        list->setVc(me);
        infoTable_ = list;
    }
    infoTable_->setCanPullRefresh(true);
    infoTable_->setNavigationController(navigationController());
    infoTable_->setDelegate(std::static_pointer_cast<JVTableAction>(me));
    JV::setCustomTitle(*navigationItem(), listType_ == Praises ? "赞我" : "评论我");
    loadMoreData(pf::Value());
    showLoading();
}

// ---- Requests and results -----------------------------------------------------------------------------

void JVMePraiseAndCommentInfoListViewController::loadMoreData(const pf::Value& last) {
    if (!isPullRefresh_ && infoTable_->loadMoreState() == LoadMoreCell::NoMore) return;
    int64_t maxTime = -1;
    if (!last.isNull()) {
        infoTable_->setLoadMoreState(LoadMoreCell::Loading);
        if (auto c = pf::cast<Comment>(last.asObject())) maxTime = c->createTime();
        else if (auto info = pf::cast<InfoSummary>(last.asObject())) maxTime = info->time();
    } else {
        if (!infoTable_->dataSource().empty() && !isPullRefresh_) return;
        if (!isPullRefresh_ && loadingBgView()) view()->addSubview(loadingBgView());
        if (loadingBgView()) loadingBgView()->startLoading();
    }
    if (listType_ != Comments && listType_ != Praises) {
        ZVLogError("未知类型type");
        return;
    }
    if (t_) dataEngine().cancelTask(t_);
    auto user = runInfo().user();
    t_ = lifetime().add(dataEngine().requestList(listType_ == Comments ? 13 : 12, user ? user->userId() : std::string(),
                                                 -1, maxTime, kPageSize,
                                                 pf::Action(self<JVMePraiseAndCommentInfoListViewController>(),
                                                            &JVMePraiseAndCommentInfoListViewController::dataReturn),
                                                 {}));
}

void JVMePraiseAndCommentInfoListViewController::dataReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    t_ = nullptr;
    if (result->isSuccess()) {
        postNotification();
        const pf::Array* rows = result->data().asArray();
        if ((!rows || rows->empty()) && (infoTable_->dataSource().empty() || isPullRefresh_)) {
            if (loadingBgView()) {
                loadingBgView()->emptyMessage(emptyText());
                if (isPullRefresh_) addToTable(pf::Array());
                view()->addSubview(loadingBgView());
            }
        } else {
            if (loadingBgView()) {
                loadingBgView()->stopLoading();
                loadingBgView()->removeFromSuperview();
            }
            const bool more = rows && rows->size() > size_t(kPageSize - 1);
            infoTable_->setLoadMoreState(more ? LoadMoreCell::MoreAvailable : LoadMoreCell::NoMore);
            infoTable_->setNeedShowLoadMoreCell(more);
            addToTable(rows ? *rows : pf::Array());
        }
    } else {
        infoTable_->setLoadMoreState(LoadMoreCell::Failed);
        if (loadingBgView())
            loadingBgView()->failLoading(result->error(), listType_ == Praises ? "获取赞我" : "获取评论我");
    }
    if (isPullRefresh_) {
        isPullRefresh_ = false;
        infoTable_->doneRefreshTableViewData();
    }
}

void JVMePraiseAndCommentInfoListViewController::addToTable(const pf::Array& rows) {
    if (!infoTable_->tableView()->superview()) view()->addSubview(infoTable_->tableView());
    pf::Array all = isPullRefresh_ ? pf::Array() : infoTable_->dataSource();
    for (const auto& r : rows) all.push_back(r);
    infoTable_->setDataSource(all);
}

void JVMePraiseAndCommentInfoListViewController::postNotification() {
    if (listType_ == Comments) {
        runInfo().setUnreadCommentCount(0);
        pf::NotificationCenter::defaultCenter().post(kNotificationPopoUnreadCount, {}, {{kKeyOfCommentCount, 0}});
    } else if (listType_ == Praises) {
        runInfo().setUnreadPraiseCount(0);
        pf::NotificationCenter::defaultCenter().post(kNotificationPopoUnreadCount, {}, {{kKeyOfPraiseCount, 0}});
    }
}

void JVMePraiseAndCommentInfoListViewController::retryLoading() {
    if (loadingBgView()) loadingBgView()->startLoading();
    loadMoreData(pf::Value());
}

void JVMePraiseAndCommentInfoListViewController::backButtonPressed() {
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Table callbacks ----------------------------------------------------------------------------------

void JVMePraiseAndCommentInfoListViewController::tableLoadMoreTriggered(PullListView&, const pf::Value& last) {
    loadMoreData(last);
}

bool JVMePraiseAndCommentInfoListViewController::tableRefreshTriggered(PullListView&) {
    isPullRefresh_ = true;
    loadMoreData(pf::Value());
    return true;
}

void JVMePraiseAndCommentInfoListViewController::tableDataSourceModified(JVTable_Base& table) {
    if (!table.dataSource().empty() || !loadingBgView()) return;
    loadingBgView()->emptyMessage(emptyText());
    view()->addSubview(loadingBgView());
}
