// Drives a timeline whose list view belongs to a screen (the news feed, the tool information
// columns): it is the list view's data source and delegate, makes one timeline cell per info,
// carries out the cells' actions (TimelineCellActions) and follows the praise, vote and
// live-reminder notifications. It never reloads the list view itself: when its rows changed it
// tells the owner (tableDataModifiedWithHandler), who reloads.
//
//   handler_ = JVTimelineHandler::create();
//   handler_->setDelegate(self<TableViewCDelegate>());
//   handler_->setVc(self<JVRichViewController>());
//   handler_->setNavigationController(navigationController());
//   handler_->handlerWithTableView(*listView_);
#pragma once

#include "pf/runtime/Lifetime.h"
#include "timeline/InfoSummaryBaseCell.h"
#include "timeline/lists/TimelineCellActionForwarder.h"
#include "ui/PullListViewHandler.h"

class JVRichViewController;

class JVTimelineHandler : public PullListViewHandler,
                          public TimelineCellActionForwarder,
                          public TimelineCellActionsOwner,
                          protected ScreenServices {
public:
    static constexpr float kCellWidth = 290.0f;
    static constexpr float kLoadMoreHeight = 44.0f;

    // A handler that already follows the notifications.
    static pf::Ref<JVTimelineHandler> create();
    JVTimelineHandler();
    ~JVTimelineHandler() override;

    pf::Ref<JVRichViewController> vc() const { return vc_.lock(); }
    void setVc(const pf::Ref<JVRichViewController>& vc) { vc_ = vc; }
    void setNavigationController(const pf::Ref<pf::NavigationController>& nav) { navC_ = nav; }
    float contentOffset() const { return contentOffset_; }
    void setContentOffset(float y) { contentOffset_ = y; }

    // Observing starts on creation; the tool columns stop and resume it as they switch.
    void addNotificationObsever();
    void cancelAllTask();
    pf::Ref<pf::TableView> getConnectTableview();
    void loadMore();

    // ---- Table ---------------------------------------------------------------------------------
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;

    // ---- Notifications -------------------------------------------------------------------------
    void praiseStateChange(const pf::Notification& notification);
    void voteStateChange(const pf::Notification& notification);
    void liveSettingChange(const pf::Notification& notification);

    // ---- TimelineCellActionsOwner ---------------------------------------------------------------
    pf::Ref<pf::TableView> actionTableView() override { return getConnectTableview(); }
    pf::Array& actionRows() override { return mutableDataSource(); }
    pf::Ref<pf::NavigationController> actionNavigationController() override { return navC_.lock(); }
    pf::Ref<JVRichViewController> actionViewController() override { return vc(); }
    pf::Value actionPoster() override;

private:
    pf::Weak<pf::NavigationController> navC_;
    pf::Weak<JVRichViewController> vc_;
    float contentOffset_ = 0;
    pf::Lifetime observers_;
};
