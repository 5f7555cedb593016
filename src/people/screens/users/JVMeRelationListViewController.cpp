/*
 * Lists the signed-in user's follows or fans in a JVTable_GeneralList, one page at a time.
 * viewDidLoad takes the title and list type from the kind table and asks for the first page; each
 * later page is requested when the table triggers load more. loadMoreData passes the time of the
 * last loaded user as the upper bound, and -1 for the first page. It cancels any request still
 * running, so only one is in flight. dataReturn appends each page to sortDataArray_ and gives the
 * whole array back to the table. A short page ends paging.
 */
#include "people/screens/users/JVMeRelationListViewController.h"

#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "model/JVUser.h"
#include "model/ModelNotifications.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/NavigationController.h"
#include "ui/LoadMoreCell.h"
#include "ui/UINavigationItemJV.h"

namespace {

// Per-type constants, so a single code path serves both lists.
struct RelationListKind {
    const char* title;
    int32_t listType;     // of the general list
    int32_t requestType;  // of the hub's requestList
    const char* emptyText;
    const char* operation;
};

// Any type other than Fans gets the follows kind.
RelationListKind relationListKindOf(int32_t type) {
    if (type == JVMeRelationListViewController::Fans)
        return {"我的粉丝", JVTable_GeneralList::Fans, 5, "你还没有粉丝,是不是头像不够萌？", "获取粉丝"};
    return {"我的关注", JVTable_GeneralList::Follows, 6, "你还没有关注任何人", "获取关注"};
}

}  // namespace

JVMeRelationListViewController::JVMeRelationListViewController(int32_t type) : type_(type) {}

void JVMeRelationListViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    // A present "type" other than Fans becomes Follows; for example, 7 gives Follows. A missing
    // key keeps the constructor's type.
    if (parameters.has("type")) type_ = parameters["type"].intValue() == Fans ? Fans : Follows;
}

// ---- Layout -------------------------------------------------------------------------------------------

void JVMeRelationListViewController::loadView() {
    JovaBaseViewController::loadView();
    auto me = self<JVMeRelationListViewController>();
    table_ = JVTable_Base::create<JVTable_GeneralList>(pf::Rect());
    table_->setNavigationController(navigationController());
    table_->setDelegate(std::static_pointer_cast<JVTableAction>(me));
    // The back button is added only inside a navigation controller.
    if (navigationController())
        JV::setBackButtonWithTarget(*navigationItem(),
                                    pf::Action(me, &JVMeRelationListViewController::backButtonPressed));
}

void JVMeRelationListViewController::viewDidLoad() {
    JovaBaseViewController::viewDidLoad();
    // Reset so the first request is always made.
    hasMoreData_ = true;
    const RelationListKind kind = relationListKindOf(type_);
    JV::setCustomTitle(*navigationItem(), kind.title);
    table_->setNavigationController(navigationController());
    table_->setType(kind.listType);
    view()->addSubview(table_->tableView());
    loadMoreData();
    showLoading();
}

// ---- Actions ------------------------------------------------------------------------------------------

void JVMeRelationListViewController::loadMoreData() {
    // Once paging has ended, a trigger only shows the no-more cell and sends nothing.
    if (!hasMoreData_) {
        table_->setLoadMoreState(LoadMoreCell::NoMore);
        return;
    }
    const pf::Array& rows = table_->dataSource();
    // Null when the list is empty or the last row is not a JVUser.
    auto last = rows.empty() ? nullptr : pf::cast<JVUser>(rows[rows.size() - 1].asObject());
    table_->setLoadMoreState(LoadMoreCell::Loading);
    // Only one request runs at a time; a newer trigger replaces the older one.
    if (t_) dataEngine().cancelTask(t_);
    auto user = runInfo().user();
    // For example, a last user with time 5000 asks for rows up to 5000. An empty list or a time of
    // 0 gives -1.
    const int64_t maxTime = last && last->time() != 0 ? last->time() : -1;
    // With no signed-in user the id sent is an empty string. The task is added to lifetime().
    t_ = lifetime().add(dataEngine().requestList(
        relationListKindOf(type_).requestType, user ? user->userId() : std::string(), -1, maxTime, kPageSize,
        pf::Action(self<JVMeRelationListViewController>(), &JVMeRelationListViewController::dataReturn), {}));
}

void JVMeRelationListViewController::retryLoading() {
    if (loadingBgView()) loadingBgView()->startLoading();
    loadMoreData();
}

void JVMeRelationListViewController::backButtonPressed() {
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Results ------------------------------------------------------------------------------------------

void JVMeRelationListViewController::dataReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    // Progress reports are ignored; t_ is cleared only by the final result.
    if (!result || result->isProgress()) return;
    t_ = nullptr;
    // hasMoreData_ stays set on failure, so retryLoading can request the same page again.
    if (!result->isSuccess()) {
        if (loadingBgView()) loadingBgView()->failLoading(result->error(), relationListKindOf(type_).operation);
        table_->setLoadMoreState(LoadMoreCell::Failed);
        return;
    }
    // The fans list clears the unread-fans count and posts the notification on every successful
    // page, later pages included.
    if (type_ == Fans) {
        runInfo().setUnreadFansCount(0);
        pf::NotificationCenter::defaultCenter().post(kNotificationPopoUnreadCount);
    }
    // Data that is not an array counts as an empty page.
    const pf::Array* page = result->data().asArray();
    const size_t count = page ? page->size() : 0;
    // Only before any rows are loaded: an empty page shows the kind's empty text, and otherwise
    // the loading background is removed.
    if (sortDataArray_.empty()) {
        if (count == 0) {
            if (loadingBgView()) loadingBgView()->emptyMessage(relationListKindOf(type_).emptyText);
            return;
        }
        if (loadingBgView()) {
            loadingBgView()->stopLoading();
            loadingBgView()->removeFromSuperview();
        }
    }
    // A full page means more may exist. With kPageSize 25, a page of 25 keeps paging and a page of
    // 24 ends it.
    if (count > size_t(kPageSize - 1)) {
        table_->setLoadMoreState(LoadMoreCell::MoreAvailable);
        table_->setNeedShowLoadMoreCell(true);
    } else {
        hasMoreData_ = false;
        table_->setNeedShowLoadMoreCell(false);
        table_->setLoadMoreState(LoadMoreCell::NoMore);
    }
    addToArrayAndReload(page ? *page : pf::Array());
}

void JVMeRelationListViewController::addToArrayAndReload(const pf::Array& users) {
    // Rows are appended as received, with no check for duplicates across pages.
    for (const auto& u : users) sortDataArray_.push_back(u);
    table_->setDataSource(sortDataArray_);
}

// ---- Table callbacks ----------------------------------------------------------------------------------

void JVMeRelationListViewController::tableLoadMoreTriggered(PullListView&, const pf::Value&) { loadMoreData(); }
