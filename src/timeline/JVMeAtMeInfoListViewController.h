// The @-me screen: discussions and comments that mention the signed-in user, on two pages under a
// drop-down title ("@我的讨论", "@我的评论"), each paged by time with pull-to-refresh, load-more
// and its own placeholder. Opened from the me tab's bubble page by class name.
// Hub: requestList (types 14 and 15). Posts "Notification_PopoUnreadCount" after every page
// that arrives; observes none itself (its lists follow the info-change notifications).
#pragma once

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "pf/ui/Button.h"
#include "pf/ui/ScrollView.h"
#include "timeline/lists/JVTable_AtMe.h"
#include "timeline/lists/JVTable_Comment.h"
#include "timeline/lists/NeighbourRows.h"
#include "ui/JVLoadingView.h"
#include "ui/JVRichViewController.h"

class JVMeAtMeInfoListViewController : public JVRichViewController, public JVTableAction, public JVGoupViewDelegate {
public:
    static constexpr int32_t kPageSize = 25;
    static constexpr const char* kDiscussTitle = "@我的讨论";
    static constexpr const char* kCommentTitle = "@我的评论";

    JVMeAtMeInfoListViewController();
    ~JVMeAtMeInfoListViewController() override;

    // ---- Layout --------------------------------------------------------------------------------
    void viewDidLoad() override;

    // ---- Actions -------------------------------------------------------------------------------
    void backButtonPressed();
    void clickGroup();
    void closeGroup();
    void groupViewDidSelectRow(pf::View& view, int32_t row) override;
    // 1 the discussions, any other value the comments.
    void showTableIndex(int32_t index);
    void loadMoreDiscuss(const pf::Value& last);
    void loadMoreComment(const pf::Value& last);
    void retryLoadingDiscuss();
    void retryLoadingComment();
    void postNotification();
    // Clears the unread counter of the discussion page (or the comment page) and tells the me tab.
    void postNotification(bool discussPage);

    // ---- Results -------------------------------------------------------------------------------
    void dataReturnAtDiscuss(pf::Ref<ZVTaskResult> result, pf::Value context);
    void dataReturnAtComment(pf::Ref<ZVTaskResult> result, pf::Value context);

    // ---- Table callbacks -----------------------------------------------------------------------
    void tableLoadMoreTriggered(PullListView& table, const pf::Value& lastObject) override;
    bool tableRefreshTriggered(PullListView& table) override;

    // The page shown: the comments when the drop-down's row 1 is selected.
    pf::Ref<JVTable_Base> currentTable() const;
    int32_t selectedIndex() const;
    const pf::Ref<JVTable_AtMe>& infoTable() const { return infoTable_; }
    const pf::Ref<JVTable_Comment>& commentTable() const { return commentTable_; }
    const pf::Ref<JVLoadingView>& loadingViewDiscuss() const { return loadingViewDiscuss_; }
    const pf::Ref<JVLoadingView>& loadingViewComment() const { return loadingViewComment_; }
    const pf::Ref<pf::View>& groupSelectView() const { return groupSelectView_; }
    const pf::Ref<pf::Button>& groupSelectBtn() const { return groupSelectBtn_; }
    const pf::Ref<pf::Button>& fakeButton() const { return fakeButton_; }

private:
    // One page of the screen: its list, placeholder, request and flags.
    struct Page {
        pf::Ref<JVTable_Base> table;
        pf::Ref<JVLoadingView> loading;
        pf::Ref<ZVTaskFacade> task;
        bool hasRequested = false, isPullRefresh = false;
        int32_t listType = 14;
        const char* emptyText = "";
    };
    void loadMore(Page& page, const pf::Value& last,
                  void (JVMeAtMeInfoListViewController::*result)(pf::Ref<ZVTaskResult>, pf::Value));
    void dataReturn(Page& page, const pf::Ref<ZVTaskResult>& result);
    void addToTable(Page& page, const pf::Array* rows);
    static int64_t timeOf(const pf::Value& row);

    pf::Ref<pf::ScrollView> scollView_;
    pf::Ref<JVTable_AtMe> infoTable_;
    pf::Ref<JVTable_Comment> commentTable_;
    pf::Ref<pf::Button> groupArrow_;
    pf::Ref<pf::View> groupSelectView_;
    int32_t selectedIndex_ = 0;  // mirrors the drop-down, which may not be registered yet
    pf::Ref<pf::Button> groupSelectBtn_;
    pf::Ref<pf::Button> fakeButton_;
    pf::Ref<JVLoadingView> loadingViewDiscuss_, loadingViewComment_;
    Page discuss_, comment_;
};
