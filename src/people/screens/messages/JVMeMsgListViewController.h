// One screen for three message lists of the me tab, chosen at creation by "type": the private-
// message conversations (2, "私信", with "写私信"), the notices (3, "通知") and the friend news
// (1, "好友动态", supported though nothing opens it). Opened by the bubble page. Hub: requestList
// (17 conversations, 11 notices), requestTrendsIdsCount/requestTrendsOfIds (friend news).
// Posts "Notification_PopoUnreadCount" for what was read ({"adviceCount": 0}, {"dynamicCount": 0},
// or {"letterCount": n} as conversations are read); observes "Notification_UnreadPrivateMessageGot".
#pragma once

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "model/JVUser.h"
#include "people/screens/users/JVMeFriendsListViewController.h"
#include "timeline/lists/JVTable_GeneralList.h"
#include "ui/JVRouter.h"
#include "ui/JovaBaseViewController.h"

class JVMeMsgListViewController : public JovaBaseViewController,
                                  public JVTableAction,
                                  public JVRoutable,
                                  public JVMeFriendsListVCDelegate {
public:
    enum Type : int32_t { FriendNews = 1, PrivateMessages = 2, Notices = 3 };
    static constexpr int32_t kCountPerPage = 25;

    explicit JVMeMsgListViewController(int32_t type = PrivateMessages);
    void applyRouteParameters(const pf::Dictionary& parameters) override;

    // ---- Layout --------------------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;

    // ---- Lifecycle -----------------------------------------------------------------------------
    void viewWillAppear(bool animated) override;

    // ---- Requests and results ------------------------------------------------------------------
    void loadMoreData();
    void retryLoading() override;
    void dataReturnTrends(pf::Ref<ZVTaskResult> result, pf::Value context);
    void dataReturnPrivateMsg(pf::Ref<ZVTaskResult> result, pf::Value context);
    void dataReturnNotice(pf::Ref<ZVTaskResult> result, pf::Value context);
    void addToArrayAndReload(const pf::Array& rows);
    void postNotification();

    // ---- Actions -------------------------------------------------------------------------------
    void unreadMsgHasPolled(pf::Ref<pf::Notification> notification);
    void writeMessage();
    // The friends picker's choice (route parameter "delegate" of "JVMeFriendsListViewController").
    void viewDidSelectAUser(const pf::Ref<JVUser>& user) override;
    void showConversationWithUser(const pf::Ref<JVUser>& user);
    void backButtonPressed();

    // ---- Table callbacks -----------------------------------------------------------------------
    void tableLoadMoreTriggered(PullListView& table, const pf::Value& lastObject) override;
    bool tableRefreshTriggered(PullListView& table) override;

    int32_t type() const { return type_; }
    const pf::Ref<JVTable_GeneralList>& table() const { return table_; }
    const pf::Array& sortDataArray() const { return sortDataArray_; }
    bool needRefreshing() const { return needRefreshing_; }

private:
    void endPullRefresh();
    void showEmpty(const char* text);

    int32_t type_;
    pf::Ref<JVTable_GeneralList> table_;
    pf::Array sortDataArray_;
    std::vector<std::string> trendsIdArray_;
    size_t curIndex_ = 0;
    bool needRefreshing_ = false, isPullRefresh_ = false, hasRequested_ = false;
    pf::Ref<ZVTaskFacade> t_;
};
