// A list of comments (the signed-in user's own, those that mention him, those on his infos), each
// row showing the comment above the commented info quoted in a box. A tap opens an action sheet
// (reply, view, delete by list kind); the quoted box votes, sets live reminders, refreshes a live
// and opens galleries. Follows "Notification_MyCommentChange", "Notification_VoteChange" and
// "Notification_LiveSettingChange". The owner pages it; it may adopt JVTableCounts
// (commentCountMinus).
//
//   auto list = JVTable_Base::create<JVTable_Comment>(pf::Rect(320, 0, 320, 504));
//   list->setIsATTable(true);
//
// Hub: deleteCommentWithId, joinWithInfoId, subscribeLiveWithInfoId, unsubscribeLiveWithInfoId,
// requestInfoListWithIds, requestGalleryWithInfoId.
#pragma once

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "model/JVResponseObject.h"
#include "pf/runtime/Lifetime.h"
#include "pf/ui/ActionSheet.h"
#include "pf/ui/AlertView.h"
#include "timeline/InfoSummaryOriginalInfoView.h"
#include "timeline/lists/NeighbourRows.h"
#include "ui/JVTable_Base.h"
#include "timeline/lists/TimelineCellActions.h"
#include "ui/ZVSimpleHUD.h"

class Comment;
class ImageItem;
class JVRichViewController;

// Serves as the table's row source and as the delegate of each comment row, the quoted info box,
// its action sheet, alert and HUD. As TimelineCellActionsOwner it lends its table, navigation
// controller, view controller and a separate row array to a TimelineCellActions, which handles
// galleries inside quoted infos.
class JVTable_Comment : public JVTable_Base,
                        public JVCommentMeTableCellDelegate,
                        public InfoSummaryOriginalInfoViewDelegate,
                        public pf::ActionSheetDelegate,
                        public pf::AlertViewDelegate,
                        public ZVSimpleHUDDelegate,
                        public TimelineCellActionsOwner {
public:
    static constexpr float kLoadMoreHeight = 55.0f;

    explicit JVTable_Comment(std::optional<pf::Rect> frame = std::nullopt);
    ~JVTable_Comment() override;

    // vc_ is weak, so vc() returns null once the view controller is released; every caller must
    // check the result before using it.
    pf::Ref<JVRichViewController> vc() const { return vc_.lock(); }
    void setVc(const pf::Ref<JVRichViewController>& vc) { vc_ = vc; }
    bool isMyComments() const { return isMyComments_; }
    // Both setters only store the flag. Nothing is reloaded, so rows already on screen keep their
    // current look until the table reloads.
    void setIsMyComments(bool on) { isMyComments_ = on; }
    bool isATTable() const { return isATTable_; }
    void setIsATTable(bool on) { isATTable_ = on; }
    const pf::Ref<Comment>& currentComment() const { return currentComment_; }

    // ---- Table ---------------------------------------------------------------------------------
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;

    // ---- The comment row -----------------------------------------------------------------------
    void cellButtonPressed(pf::TableViewCell& cell) override;
    void userInfoPressed(pf::TableViewCell& cell) override;
    void voteItemAtIndex(int32_t index, pf::TableViewCell& cell) override;
    void originButtonPressed(pf::TableViewCell& cell) override;

    // ---- The quoted box ------------------------------------------------------------------------
    void previewImageItem(const pf::Ref<ImageItem>& item) override;
    void playVideoItem(const pf::Ref<VideoItem>& item) override;
    void playLiveItem(const pf::Ref<LiveItem>& item) override;
    void setAlarmWithLiveInfo(const pf::Ref<InfoSummary>& info, bool on) override;
    void requestLiveInfo(const std::string& infoId) override;
    void previewGallery(const pf::Ref<InfoSummary>& info, int32_t clickIndex) override;
    void clickSpecialItem(const pf::Ref<SpecialItem>& item) override;
    void moreSpecials(const pf::Ref<InfoSummary>& info) override;

    // ---- Sheet, alert, HUD ---------------------------------------------------------------------
    void actionSheetClickedButtonAtIndex(pf::ActionSheet& sheet, int64_t index) override;
    void alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) override;
    void hudWasCanceled(const pf::Value& context) override;

    // ---- TimelineCellActionsOwner (the gallery of a quoted gallery) ------------------------------
    pf::Ref<pf::TableView> actionTableView() override { return tableView(); }
    // Returns noInfoRows_ by mutable reference, not the data source. Whatever TimelineCellActions
    // does to its rows acts on that array and not on the comment rows the table shows.
    pf::Array& actionRows() override { return noInfoRows_; }
    pf::Ref<pf::NavigationController> actionNavigationController() override { return nav(); }
    pf::Ref<JVRichViewController> actionViewController() override { return vc(); }
    pf::Value actionPoster() override;
    const pf::Ref<TimelineCellActions>& actions() const { return actions_; }

    // ---- Results and notifications -------------------------------------------------------------
    void onDeleteCommentResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onVoteResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onRemindInfoResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onUnremindInfoResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onRequestLiveInfoSummariesResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void commentStateChange(const pf::Notification& notification);
    void voteDidChange(const pf::Notification& notification);
    void remindStateChange(const pf::Notification& notification);

protected:
    void additionInitialize() override;

private:
    pf::Ref<pf::NavigationController> nav() const;
    pf::Ref<Comment> commentAt(size_t row) const;
    pf::Ref<Comment> commentOfCell(pf::TableViewCell& cell) const;
    void openDetail(const std::string& infoId);
    // Takes the task field by reference, so it acts on the member itself rather than on a copy of
    // the Ref.
    void drop(pf::Ref<ZVTaskFacade>& task);
    void tellCount(int32_t amount);
    bool isMine(const pf::Value& object) const;

    pf::Ref<Comment> currentComment_;
    // Each kind of request has its own task field: deleting, voting, fetching a live info and
    // setting a reminder.
    pf::Ref<ZVTaskFacade> deleteCommentTask_;
    std::string votedCommentId_;  // the comment whose quoted vote runs
    pf::Ref<ZVTaskFacade> voteTask_;
    pf::Ref<ZVTaskFacade> requestLiveInfoTask_;
    pf::Ref<ZVTaskFacade> remindTask_;
    pf::Ref<InfoSummary> liveInfoSummary_;
    pf::Ref<TimelineCellActions> actions_;
    // The row array lent to TimelineCellActions through actionRows(); it is kept apart from the
    // list's data source.
    pf::Array noInfoRows_;
    // Both flags stay false until their setters run.
    bool isMyComments_ = false, isATTable_ = false;
    pf::Weak<JVRichViewController> vc_;
    // A pf::Lifetime, the same kind of object the general list uses to hold its observe()
    // subscriptions and end them with clear().
    pf::Lifetime lifetime_;
};
