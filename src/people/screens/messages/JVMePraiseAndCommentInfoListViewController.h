// "评论我" (list type 2: comments on the user's posts, in comment rows) and "赞我" (list type 3:
// the user's posts others praised, in timeline rows), paged 25 at a time by time with
// pull-to-refresh. Opened by the bubble page with the route parameter "listType". Hub:
// requestList (13 comments, 12 praises). Posts "Notification_PopoUnreadCount" with
// {"commentCount": 0} or {"praiseCount": 0} after every page.
#pragma once

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "ui/JVRichViewController.h"
#include "ui/JVRouter.h"
#include "ui/JVTable_Base.h"

class JVMePraiseAndCommentInfoListViewController : public JVRichViewController,
                                                   public JVTableAction,
                                                   public JVRoutable {
public:
    enum ListType : int32_t { Comments = 2, Praises = 3 };
    static constexpr int32_t kPageSize = 25;

    JVMePraiseAndCommentInfoListViewController();
    void applyRouteParameters(const pf::Dictionary& parameters) override;
    int32_t listType() const { return listType_; }
    void setListType(int32_t type) { listType_ = type; }

    // ---- Layout --------------------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;

    // ---- Requests and results ------------------------------------------------------------------
    // The page after the row (none: the first page, or a refresh).
    void loadMoreData(const pf::Value& last);
    void dataReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void addToTable(const pf::Array& rows);
    void postNotification();
    void retryLoading() override;
    void backButtonPressed();
    const pf::Ref<JVTable_Base>& currentTable() const { return infoTable_; }

    // ---- Table callbacks -----------------------------------------------------------------------
    void tableLoadMoreTriggered(PullListView& table, const pf::Value& lastObject) override;
    bool tableRefreshTriggered(PullListView& table) override;
    void tableDataSourceModified(JVTable_Base& table) override;

private:
    const char* emptyText() const;
    int32_t listType_ = Comments;
    pf::Ref<JVTable_Base> infoTable_;
    bool isPullRefresh_ = false;
    pf::Ref<ZVTaskFacade> t_;
};
