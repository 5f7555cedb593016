/*
 * One list screen that works in three modes chosen by type_: private-message conversations,
 * notices, or friend news. loadView builds the JVTable_GeneralList, and viewWillAppear calls
 * loadMoreData, which issues the request for the mode and keeps its task in t_. Each dataReturn
 * callback clears t_, shows the empty or failure state on the loading background, and passes rows
 * to addToArrayAndReload, which replaces or appends to sortDataArray_ and hands it to the table.
 * isPullRefresh_ and needRefreshing_ decide both which page is asked for and whether results
 * replace the list. Friend news pages through a list of trend ids, with curIndex_ as the cursor.
 */
#include "people/screens/messages/JVMeMsgListViewController.h"

#include <algorithm>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "model/Conversation.h"
#include "model/PrivateMessage.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "people/screens/messages/MessageNotifications.h"
#include "people/screens/messages/conversation/JVMeConversationViewController.h"
#include "ui/JVUI.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"
#include "ui/ZVNavigationBarDecorator.h"
#include "ui/ZVSimpleHUD.h"

namespace {

// Holds the title, table type, empty-list text and the operation name used in failure messages for
// one mode.
struct MessageListKind {
    const char* title;
    int32_t tableType;
    const char* emptyText;
    const char* operation;
};

// Any type other than FriendNews or Notices gets the private-message texts.
MessageListKind messageListKindOf(int32_t type) {
    switch (type) {
        case JVMeMsgListViewController::FriendNews:
            return {"好友动态", JVTable_GeneralList::FriendNews, "你的好友都好安静", "获取获取好友动态"};
        case JVMeMsgListViewController::Notices:
            return {"通知", JVTable_GeneralList::Notices, "你还没有收到通知", "获取通知"};
        default: return {"私信", JVTable_GeneralList::Conversations, "你还没有收到私信", "获取私信"};
    }
}

}  // namespace

JVMeMsgListViewController::JVMeMsgListViewController(int32_t type) : type_(type) {}

void JVMeMsgListViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    // loadView reads type_, so a route type only changes the mode if it arrives before the view
    // loads.
    if (parameters.has("type")) type_ = parameters["type"].intValue();
}

// ---- Layout -------------------------------------------------------------------------------------------

void JVMeMsgListViewController::loadView() {
    JovaBaseViewController::loadView();
    const float H = pf::Screen::main().bounds().size.height;
    const float W = pf::Screen::main().bounds().size.width;
    // The screen is 64 points shorter than the display.
    setView(JVUI::textureBackgroundView(pf::Rect(0, 0, W, H - 64)));
    auto me = self<JVMeMsgListViewController>();
    table_ = JVTable_Base::create<JVTable_GeneralList>(pf::Rect());
    table_->dropTextureBackground();  // the screen itself is the texture
    table_->setNavigationController(navigationController());
    table_->setDelegate(std::static_pointer_cast<JVTableAction>(me));
    table_->setCanPullRefresh(true);
    const MessageListKind kind = messageListKindOf(type_);
    table_->setType(kind.tableType);
    // Only private-message mode gets the write button and a link back to the screen.
    if (type_ == PrivateMessages) {
        JV::setRightButtonWithTitle(*navigationItem(), "写私信",
                                    pf::Action(me, &JVMeMsgListViewController::writeMessage));
        table_->setVc(me);
    }
    // Notices never show a load-more cell, and tableLoadMoreTriggered ignores them.
    if (type_ == Notices) table_->setNeedShowLoadMoreCell(false);
    JV::setCustomTitle(*navigationItem(), kind.title);
    view()->addSubview(table_->tableView());
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &JVMeMsgListViewController::backButtonPressed));
}

void JVMeMsgListViewController::viewDidLoad() {
    JovaBaseViewController::viewDidLoad();
    table_->setNavigationController(navigationController());
    showLoading();
    // Only private-message mode listens for unread polls, to clear the badge of the conversation
    // that was read.
    if (type_ == PrivateMessages)
        lifetime().observe(
            pf::Action(self<JVMeMsgListViewController>(), &JVMeMsgListViewController::unreadMsgHasPolled),
            kNotificationUnreadPrivateMessageGot);
    isPullRefresh_ = false;
    hasRequested_ = false;
}

// ---- Lifecycle ----------------------------------------------------------------------------------------

void JVMeMsgListViewController::viewWillAppear(bool animated) {
    JovaBaseViewController::viewWillAppear(animated);
    // hasRequested_ is set only in private-message mode; after the first request, each
    // reappearance fetches the newest page and replaces the list instead of appending.
    if (hasRequested_) needRefreshing_ = true;
    loadMoreData();
}

// ---- Requests and results -----------------------------------------------------------------------------

void JVMeMsgListViewController::loadMoreData() {
    // Any request still in flight is cancelled, so only the latest callback fills the list.
    if (t_) dataEngine().cancelTask(t_);
    t_ = nullptr;
    auto me = self<JVMeMsgListViewController>();
    if (type_ == Notices) {
        t_ = dataEngine().requestList(11, "", -1, -1, 0, pf::Action(me, &JVMeMsgListViewController::dataReturnNotice),
                                      {});
    } else if (type_ == PrivateMessages) {
        int64_t maxTime = -1;
        // When appending, the time of the last shown conversation's message is sent as maxTime; on
        // first load, refresh or reappearance it stays -1.
        if (!sortDataArray_.empty() && !needRefreshing_ && !isPullRefresh_) {
            auto last = pf::cast<Conversation>(sortDataArray_[sortDataArray_.size() - 1].asObject());
            if (last && last->message()) maxTime = last->message()->createTime();
        }
        hasRequested_ = true;
        t_ = dataEngine().requestList(17, "", -1, maxTime, kCountPerPage,
                                      pf::Action(me, &JVMeMsgListViewController::dataReturnPrivateMsg), {});
    } else {
        if (!trendsIdArray_.empty() && !isPullRefresh_) {
            // Once the cursor passes the last id, the load-more cell is hidden and no request is
            // made.
            if (curIndex_ >= trendsIdArray_.size()) {
                table_->setLoadMoreState(LoadMoreCell::NoMore);
                table_->setNeedShowLoadMoreCell(false);
                table_->tableView()->reloadData();
                return;
            }
            table_->setLoadMoreState(LoadMoreCell::Loading);
            // With 23 ids and curIndex_ at 20, n is the smaller of 3 and kCountPerPage.
            const size_t n = std::min<size_t>(trendsIdArray_.size() - curIndex_, kCountPerPage);
            std::vector<std::string> ids(trendsIdArray_.begin() + long(curIndex_),
                                         trendsIdArray_.begin() + long(curIndex_ + n));
            t_ = dataEngine().requestTrendsOfIds(ids, pf::Action(me, &JVMeMsgListViewController::dataReturnTrends), {});
        } else {
            // On first load or a pull refresh, this single request returns both the id list and
            // the first page of trends.
            t_ = dataEngine().requestTrendsIdsCount(500, kCountPerPage,
                                                    pf::Action(me, &JVMeMsgListViewController::dataReturnTrends), {});
        }
    }
    lifetime().add(t_);
}

void JVMeMsgListViewController::retryLoading() {
    if (loadingBgView()) loadingBgView()->startLoading();
    loadMoreData();
}

void JVMeMsgListViewController::showEmpty(const char* text) {
    if (!loadingBgView()) return;
    loadingBgView()->emptyMessage(text);
    if (isPullRefresh_) {
        // A refresh that comes back empty also clears the rows shown before.
        sortDataArray_ = pf::Array();
        table_->setDataSource(sortDataArray_);
    }
    view()->addSubview(loadingBgView());
}

void JVMeMsgListViewController::endPullRefresh() {
    if (!isPullRefresh_) return;
    isPullRefresh_ = false;
    table_->doneRefreshTableViewData();
}

void JVMeMsgListViewController::dataReturnPrivateMsg(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    t_ = nullptr;
    if (result->isSuccess()) {
        const pf::Array* rows = result->data().asArray();
        const size_t n = rows ? rows->size() : 0;
        // An empty page shows the empty state only when nothing is shown yet or on a refresh;
        // otherwise paging simply ends.
        if (n == 0 && (sortDataArray_.empty() || isPullRefresh_)) {
            showEmpty(messageListKindOf(type_).emptyText);
        } else {
            if (loadingBgView()) {
                loadingBgView()->stopLoading();
                loadingBgView()->removeFromSuperview();
            }
            // A full page means more may follow; a shorter page marks the end.
            const bool more = n >= size_t(kCountPerPage);
            table_->setLoadMoreState(more ? LoadMoreCell::MoreAvailable : LoadMoreCell::NoMore);
            table_->setNeedShowLoadMoreCell(more);
            addToArrayAndReload(rows ? *rows : pf::Array());
        }
    } else {
        if (loadingBgView()) loadingBgView()->failLoading(result->error(), messageListKindOf(type_).operation);
        table_->setLoadMoreState(LoadMoreCell::Failed);
        // The error HUD appears only when a refresh on reappearance fails, and the flag is cleared
        // so the next load appends again.
        if (needRefreshing_) {
            needRefreshing_ = false;
            if (result->error()) ZVSimpleHUD::showError(*result->error(), "刷新失败");
        }
    }
    endPullRefresh();
}

void JVMeMsgListViewController::dataReturnNotice(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    t_ = nullptr;
    if (result->isSuccess()) {
        // A successful load clears the matching unread badge.
        postNotification();
        const pf::Array* rows = result->data().asArray();
        if ((!rows || rows->empty()) && (sortDataArray_.empty() || isPullRefresh_)) {
            showEmpty(messageListKindOf(type_).emptyText);
        } else {
            if (loadingBgView()) {
                loadingBgView()->stopLoading();
                loadingBgView()->removeFromSuperview();
            }
            table_->setNeedShowLoadMoreCell(false);
            addToArrayAndReload(rows ? *rows : pf::Array());
        }
    } else {
        if (loadingBgView()) loadingBgView()->failLoading(result->error(), messageListKindOf(type_).operation);
        table_->setLoadMoreState(LoadMoreCell::Failed);
    }
    endPullRefresh();
}

void JVMeMsgListViewController::dataReturnTrends(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    t_ = nullptr;
    if (!result->isSuccess()) {
        if (loadingBgView()) loadingBgView()->failLoading(result->error(), messageListKindOf(type_).operation);
        table_->setLoadMoreState(LoadMoreCell::Failed);
        return endPullRefresh();
    }
    postNotification();
    const pf::Value& data = result->data();
    // This is computed before the cursor changes: with known ids the reply is a plain array of
    // trends, otherwise a dictionary with "trendIds" and "trends".
    const bool idsKnown = !trendsIdArray_.empty() && !isPullRefresh_;
    // A dictionary with no ids, or an empty id list, means there is no news to show.
    if (data.asDictionary() && (!data["trendIds"].asArray() || data["trendIds"].asArray()->empty())) {
        if (loadingBgView()) {
            loadingBgView()->emptyMessage(messageListKindOf(type_).emptyText);
            view()->addSubview(loadingBgView());
        }
        return endPullRefresh();
    }
    if (loadingBgView()) {
        loadingBgView()->stopLoading();
        loadingBgView()->removeFromSuperview();
    }
    pf::Array page;
    if (idsKnown) {
        if (const pf::Array* rows = data.asArray()) page = *rows;
        // The cursor advances by the same count that loadMoreData requested.
        curIndex_ += std::min<size_t>(trendsIdArray_.size() - curIndex_, kCountPerPage);
    } else {
        trendsIdArray_.clear();
        if (const pf::Array* ids = data["trendIds"].asArray())
            for (const auto& id : *ids) trendsIdArray_.push_back(id.stringValue());
        if (const pf::Array* rows = data["trends"].asArray()) page = *rows;
        // The first page covers ids from index 0, so the cursor moves past those received, capped
        // at one page.
        curIndex_ = std::min<size_t>(kCountPerPage, page.size());
    }
    // An empty page moves on to the next ids at once.
    if (page.empty() && curIndex_ < trendsIdArray_.size()) {
        loadMoreData();
        return endPullRefresh();
    }
    const bool more = page.size() >= size_t(kCountPerPage);
    table_->setLoadMoreState(more ? LoadMoreCell::MoreAvailable : LoadMoreCell::NoMore);
    table_->setNeedShowLoadMoreCell(more);
    // The vertical timeline image is added only once, when the list is still empty; it is placed
    // one screen height above the top.
    if (sortDataArray_.empty()) {
        const float H = pf::Screen::main().bounds().size.height;
        auto line = pf::make<pf::ImageView>(pf::Rect(24, -H, 2, H));
        line->setImage(themeManager().themedImageNamed("timeline_line"));
        table_->tableView()->addSubview(line);
    }
    addToArrayAndReload(page);
    endPullRefresh();
}

void JVMeMsgListViewController::addToArrayAndReload(const pf::Array& rows) {
    // A pull refresh, a reappearance refresh in private mode, and every notice load replace the
    // list; all other loads append.
    if (isPullRefresh_ || (type_ == PrivateMessages && needRefreshing_) || type_ == Notices) {
        sortDataArray_ = rows;
        needRefreshing_ = false;
    } else {
        for (const auto& r : rows) sortDataArray_.push_back(r);
    }
    table_->setDataSource(sortDataArray_);
}

void JVMeMsgListViewController::postNotification() {
    if (type_ == Notices) {
        runInfo().setUnreadNoticeCount(0);
        // Posts a zero count for this badge; private-message mode posts nothing here.
        pf::NotificationCenter::defaultCenter().post(kNotificationPopoUnreadCount, {}, {{kKeyOfAdviceCount, 0}});
    } else if (type_ == FriendNews) {
        runInfo().setUnreadDynamicCount(0);
        pf::NotificationCenter::defaultCenter().post(kNotificationPopoUnreadCount, {}, {{kKeyOfDynamicCount, 0}});
    } else if (type_ != PrivateMessages) {
        ZVLogError("wrong type of MsgListViewController");
    }
}

// ---- Actions ------------------------------------------------------------------------------------------

void JVMeMsgListViewController::unreadMsgHasPolled(pf::Ref<pf::Notification> notification) {
    if (!notification || !notification->userInfo().has(kKeyOfUserId)) return;
    const std::string peer = notification->userInfo()[kKeyOfUserId].stringValue();
    for (size_t i = 0; i < sortDataArray_.size(); ++i) {
        auto c = pf::cast<Conversation>(sortDataArray_[i].asObject());
        if (!c || !c->user() || c->user()->userId() != peer) continue;
        // Subtracts this conversation's unread count from the total and clamps at 0: 5 − 3 gives
        // 2, while 2 − 3 gives 0.
        const int32_t left = runInfo().unreadMessageCount() - c->unreadCount();
        runInfo().setUnreadMessageCount(left < 1 ? 0 : left);
        pf::NotificationCenter::defaultCenter().post(kNotificationPopoUnreadCount, {},
                                                     {{kKeyOfLetterCount, runInfo().unreadMessageCount()}});
        c->setUnreadCount(0);
        table_->tableView()->reloadData();
        // Only the first conversation with this peer is updated.
        return;
    }
}

void JVMeMsgListViewController::writeMessage() {
    // Opens the friends list as a modal screen and passes this screen as its delegate.
    JVRouter::shared()->openScreen("JVMeFriendsListViewController",
                                   {{"delegate", pf::Value(pf::Ref<pf::Object>(self<JVMeMsgListViewController>()))}},
                                   self<pf::ViewController>(), JVRouter::Presentation::Modal);
}

void JVMeMsgListViewController::viewDidSelectAUser(const pf::Ref<JVUser>& user) {
    if (!user) return;
    // A weak reference is captured, so a screen that has already closed does not push the
    // conversation.
    lifetime().performAfterDelay(0.3,
                                 [weak = pf::Weak<JVMeMsgListViewController>(self<JVMeMsgListViewController>()), user] {
                                     if (auto me = weak.lock()) me->showConversationWithUser(user);
                                 });
}

void JVMeMsgListViewController::showConversationWithUser(const pf::Ref<JVUser>& user) {
    if (auto nav = navigationController())
        nav->pushViewController(pf::make<JVMeConversationViewController>(user), true);
}

void JVMeMsgListViewController::backButtonPressed() {
    // willPopToPrevious runs before the screen is popped.
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Table callbacks ----------------------------------------------------------------------------------

void JVMeMsgListViewController::tableLoadMoreTriggered(PullListView&, const pf::Value&) {
    if (type_ == Notices) return;
    table_->setLoadMoreState(LoadMoreCell::Loading);
    loadMoreData();
}

bool JVMeMsgListViewController::tableRefreshTriggered(PullListView&) {
    // The flag is set before loading, so the request asks for the newest page and the result
    // replaces the list.
    isPullRefresh_ = true;
    retryLoading();
    return true;
}
