// A list of infos shown as timeline cells inside another feature's screen (source, subject and
// user pages, the praise-and-comment and @-me screens, the hot-topic screen, tool and bet pages).
// It owns its table, makes one timeline cell per row, carries out the cells' actions
// (TimelineCellActions) and keeps its copies of the infos in step with the praise, vote,
// live-reminder and discussion notifications. Its owner fills the rows and pages them.
//
//   auto list = JVTable_Base::create<JVTable_InfoList>(pf::Rect(0, 0, 320, 460));
//   list->setVc(self<JVRichViewController>());
//   list->setDelegate(self<JVTableAction>());     // may also adopt JVTableCounts
//   list->setDataSource(page);                    // then setLoadMoreState(0, 2 or 3)
//
// Four kinds: ordinary, praise-users (isShowPraiseUsers), praise list of Praise rows
// (isShowPraiseLastTime) and live reminders (isLiveInfolist).
#pragma once

#include <cstdint>

#include "pf/runtime/Lifetime.h"
#include "timeline/InfoSummaryBaseCell.h"
#include "timeline/lists/JVTableCounts.h"
#include "timeline/lists/TimelineCellActionForwarder.h"
#include "timeline/widgets/PraiseUsersView.h"
#include "ui/JVTable_Base.h"

class JVRichViewController;

class JVTable_InfoList : public JVTable_Base,
                         public TimelineCellActionForwarder,
                         public PraiseUserViewDelegate,
                         public TimelineCellActionsOwner {
public:
    static constexpr float kCellWidth = 280.0f;
    static constexpr float kLoadMoreHeight = 55.0f;

    explicit JVTable_InfoList(std::optional<pf::Rect> frame = std::nullopt);
    ~JVTable_InfoList() override;

    pf::Ref<JVRichViewController> vc() const { return vc_.lock(); }
    void setVc(const pf::Ref<JVRichViewController>& vc) { vc_ = vc; }
    bool isShowPraiseUsers() const { return isShowPraiseUsers_; }
    void setIsShowPraiseUsers(bool on) { isShowPraiseUsers_ = on; }
    bool isShowPraiseLastTime() const { return isShowPraiseLastTime_; }
    void setIsShowPraiseLastTime(bool on);
    bool needCareDiscussState() const { return needCareDiscussState_; }
    void setNeedCareDiscussState(bool on);
    bool isLiveInfolist() const { return isLiveInfolist_; }
    void setIsLiveInfolist(bool on) { isLiveInfolist_ = on; }
    bool isTool() const { return isTool_; }
    void setIsTool(bool on) { isTool_ = on; }
    int32_t listTag() const { return listTag_; }
    void setListTag(int32_t tag) { listTag_ = tag; }

    // ---- Table ---------------------------------------------------------------------------------
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;

    // ---- Notifications -------------------------------------------------------------------------
    void praiseStateChange(const pf::Notification& notification);
    void voteStateChange(const pf::Notification& notification);
    void liveSettingChange(const pf::Notification& notification);
    void myDiscussChanged(const pf::Notification& notification);
    void soundPlayerStateChangeNotification(const pf::Notification& notification);

    // ---- Cells ---------------------------------------------------------------------------------
    void userDidSelect(const pf::Ref<JVUser>& user) override;
    void cancelPraiseInfoTask() { actions_->cancelPraiseInfoTask(); }
    void cancelJoinInfoTask() { actions_->cancelJoinInfoTask(); }

    // ---- TimelineCellActionsOwner ---------------------------------------------------------------
    pf::Ref<pf::TableView> actionTableView() override { return tableView(); }
    pf::Array& actionRows() override { return mutableDataSource(); }
    pf::Ref<pf::NavigationController> actionNavigationController() override;
    pf::Ref<JVRichViewController> actionViewController() override { return vc(); }
    pf::Value actionPoster() override;
    int32_t actionListTag() const override { return listTag_; }
    void praiseApplied(const std::string& infoId, bool praiseRow) override;

protected:
    void additionInitialize() override;
    // The timeline cell of an info row, filled and wired to this list.
    pf::Ref<pf::TableViewCell> infoCell(pf::TableView& table, const pf::Ref<InfoSummary>& info, int32_t row);
    // The info a row shows, with the kind's flags set on it.
    pf::Ref<InfoSummary> preparedInfo(size_t row);
    // Sends the owner a count change when it adopts JVTableCounts.
    void tellCounts(void (JVTableCounts::*operation)(int32_t), int32_t amount);

private:
    pf::Weak<JVRichViewController> vc_;
    bool isShowPraiseUsers_ = false, isShowPraiseLastTime_ = false, needCareDiscussState_ = false;
    bool isLiveInfolist_ = false, isTool_ = false;
    int32_t listTag_ = 0;
    pf::Lifetime discussObserver_;
    pf::Lifetime lifetime_;
};
