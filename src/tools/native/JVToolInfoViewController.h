// The news tool (native code 3): the news columns of one game subject as a strip of tabs (two or
// more columns) over the selected column's infos, page by page. Each column keeps its own
// timeline handler (rows, page, load-more state, scroll position) once it has answered, so a
// column shown before comes back at once where it was left. Opened by the tool opener through the
// router ("toolCode", "subjectId"). Hub: requestNativeToolColumn, requestNativeToolInfosWithColumnId
// (sort 1, 25 a page).
#pragma once

#include <string>
#include <vector>

#include "model/K6ToolColumnItem.h"
#include "pf/ui/HorizontalTableView.h"
#include "timeline/lists/JVTimelineHandler.h"
#include "ui/JVRichViewController.h"
#include "ui/JVRouter.h"
#include "ui/PullListView.h"
#include "ui/PullListViewHandler.h"

class ZVTaskFacade;
class ZVTaskResult;

class JVToolInfoViewController : public JVRichViewController,
                                 public pf::HorizontalTableViewDelegate,
                                 public TableViewCDelegate,
                                 public JVRoutable {
public:
    static constexpr int32_t kPageSize = 25;
    static constexpr float kTabWidth = 90;
    static constexpr float kStripHeight = 35;
    static constexpr int64_t kTabImageTag = 999;
    static constexpr int64_t kTabLabelTag = 888;

    // The strip's offset that centres tab i where the strip allows (none when it fits the screen).
    static std::optional<float> stripOffsetForTab(int index, int columns, float viewWidth, float screenWidth);

    void applyRouteParameters(const pf::Dictionary& parameters) override;
    int32_t toolCode() const { return toolCode_; }
    void setToolCode(int32_t code) { toolCode_ = code; }
    const std::string& subjectId() const { return subjectId_; }
    void setSubjectId(const std::string& id) { subjectId_ = id; }
    ~JVToolInfoViewController() override;

    void viewDidLoad() override;
    void customInitView();
    void requestToolColumn();
    void onRequestToolColumnListResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void requestSectionInfoWithIndexTag(int index);
    void onRequestSectionInfoListResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    pf::Ref<JVTimelineHandler> getHandlerWithTag(int index) const;
    void retryLoading() override;
    void backButtonPressed();
    void doneLoadingWithTableView();

    // ---- Tab strip -------------------------------------------------------------------------------
    int numberOfCells(pf::HorizontalTableView& table) override;
    pf::Ref<pf::View> cellViewForRect(pf::HorizontalTableView& table, const pf::Rect& rect) override;
    void fillCell(pf::HorizontalTableView& table, pf::View& cell, int index) override;
    void didSelectCell(pf::HorizontalTableView& table, pf::View& cell, pf::View* previous, int index) override;

    // ---- Handlers --------------------------------------------------------------------------------
    pf::Ref<pf::TableView> getCurrentTableViewWithHandler(PullListViewHandler& handler) override;
    void tableHandlerLoadMoreTriggered(PullListViewHandler& handler, int64_t page) override;
    void tableRefreshWithHandler(PullListViewHandler& handler) override;
    void tableDataModifiedWithHandler(PullListViewHandler& handler) override;

    const std::vector<pf::Ref<K6ToolColumnItem>>& columns() const { return columns_; }
    const pf::Ref<PullListView>& infoTable() const { return infoTable_; }
    const pf::Ref<pf::HorizontalTableView>& tabStrip() const { return tabStrip_; }
    int currentTag() const { return currentTag_; }

private:
    void setTabLook(pf::View& cell, bool selected);

    int32_t toolCode_ = 3;
    std::string subjectId_;
    std::vector<pf::Ref<K6ToolColumnItem>> columns_;
    std::vector<pf::Ref<JVTimelineHandler>> handlers_;
    pf::Ref<PullListView> infoTable_;
    pf::Ref<pf::HorizontalTableView> tabStrip_;
    pf::Ref<pf::View> stripBackground_;
    int currentTag_ = 0;
    int requestTag_ = 0;
    bool refreshing_ = false;
    bool columnFailed_ = false;
    pf::Ref<ZVTaskFacade> columnTask_;
    pf::Ref<ZVTaskFacade> listTask_;
};
