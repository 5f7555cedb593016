// "好友动态": the infos of the people the signed-in user follows. The first stage fetches up to
// 500 ids of the feed (group 2) with the first 25 infos; later pages fetch the next 25 ids'
// infos. The rows and everything done with them are the timeline handler's. Opened by the
// bubble page. Hub: requestInfoIdsWithGroup, requestInfoListWithIds.
#pragma once

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "timeline/lists/JVTimelineHandler.h"
#include "ui/JVRichViewController.h"
#include "ui/PullListView.h"

class JVMeNewsFeedListViewController : public JVRichViewController, public TableViewCDelegate {
public:
    static constexpr size_t kPageSize = 25;

    JVMeNewsFeedListViewController();

    // ---- Layout --------------------------------------------------------------------------------
    void viewDidLoad() override;
    void customInitView();

    // ---- Requests and results ------------------------------------------------------------------
    void requestInfoList();
    void requestInfoSummaries();
    void onRequestInfoListResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onRequestInfoSummariesResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void retryLoading() override;
    void doneRefreshWithTableView();
    void backButtonPressed();

    // ---- Handler callbacks ---------------------------------------------------------------------
    pf::Ref<pf::TableView> getCurrentTableViewWithHandler(PullListViewHandler&) override;
    void tableHandlerLoadMoreTriggered(PullListViewHandler&, int64_t currentPage) override;
    void tableRefreshWithHandler(PullListViewHandler&) override;
    void tableDataModifiedWithHandler(PullListViewHandler&) override;

    const pf::Ref<PullListView>& infoTableView() const { return infoTableView_; }
    const pf::Ref<JVTimelineHandler>& infoHandler() const { return infoHandler_; }
    const std::vector<std::string>& infoIds() const { return infoIds_; }
    size_t idsOffset() const { return idsOffset_; }

private:
    pf::Ref<PullListView> infoTableView_;
    pf::Ref<JVTimelineHandler> infoHandler_;
    pf::Ref<ZVTaskFacade> requestInfoListTask_, requestInfoSummariesTask_;
    std::vector<std::string> infoIds_;
    size_t idsOffset_ = 0;
};
