// The signed-in user's follows ("我的关注", type 1) or fans ("我的粉丝", type 2), paged 25 at a
// time by the users' "time", in the general people list (rows, follow buttons and taps are the
// list's). Opened by class name from the own home page's counts with the route parameter
// "type". Hub: requestList (6 follows, 5 fans). The fans list posts "Notification_PopoUnreadCount"
// without userInfo after every page, having cleared the new-fans counter.
#pragma once

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "timeline/lists/JVTable_GeneralList.h"
#include "ui/JVRouter.h"
#include "ui/JovaBaseViewController.h"

class JVMeRelationListViewController : public JovaBaseViewController, public JVTableAction, public JVRoutable {
public:
    enum Type : int32_t { Follows = 1, Fans = 2 };
    static constexpr int32_t kPageSize = 25;

    explicit JVMeRelationListViewController(int32_t type = Follows);
    void applyRouteParameters(const pf::Dictionary& parameters) override;

    // ---- Layout --------------------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;

    // ---- Actions -------------------------------------------------------------------------------
    void loadMoreData();
    void retryLoading() override;
    void backButtonPressed();

    // ---- Results -------------------------------------------------------------------------------
    void dataReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void addToArrayAndReload(const pf::Array& users);

    // ---- Table callbacks -----------------------------------------------------------------------
    void tableLoadMoreTriggered(PullListView& table, const pf::Value& lastObject) override;

    int32_t type() const { return type_; }
    const pf::Ref<JVTable_GeneralList>& table() const { return table_; }
    const pf::Array& sortDataArray() const { return sortDataArray_; }
    bool hasMoreData() const { return hasMoreData_; }

private:
    int32_t type_;
    pf::Array sortDataArray_;
    pf::Ref<JVTable_GeneralList> table_;
    pf::Ref<ZVTaskFacade> t_;
    bool hasMoreData_ = true;
};
