// The infos of one guide column, page by page (25 a page), with pull-to-refresh. Opened from a
// tile of the guide tool (K6ToolGuideColumnsViewController). Hub:
// requestNativeToolInfosWithColumnId (sort 1, by time).
#pragma once

#include "model/K6ToolColumnItem.h"
#include "timeline/lists/JVTable_InfoList.h"
#include "ui/JVRichViewController.h"
#include "ui/JVTable_Base.h"

class ZVTaskFacade;
class ZVTaskResult;

class K6ToolGuideInfoListViewController : public JVRichViewController, public JVTableAction {
public:
    static constexpr int32_t kPageSize = 25;

    const pf::Ref<K6ToolColumnItem>& item() const { return item_; }
    void setItem(const pf::Ref<K6ToolColumnItem>& item) { item_ = item; }
    const std::string& subjectId() const { return subjectId_; }
    void setSubjectId(const std::string& subjectId) { subjectId_ = subjectId; }

    void viewDidLoad() override;
    void requestData();
    void dataReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void retryLoading() override;
    bool tableRefreshTriggered(PullListView& table) override;
    void tableLoadMoreTriggered(PullListView& table, const pf::Value& lastObject) override;
    void backButtonPressed();

    const pf::Ref<JVTable_InfoList>& list() const { return list_; }
    int32_t pageCounter() const { return page_; }

private:
    pf::Ref<K6ToolColumnItem> item_;
    std::string subjectId_;
    pf::Ref<JVTable_InfoList> list_;
    pf::Ref<ZVTaskFacade> task_;
    bool pullRefresh_ = false;
    int32_t page_ = 1;
};
