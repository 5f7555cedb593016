// The videos of one column of the video tool: its child columns as a bar of icon tabs (more than
// two), and the selected child column's videos page by page (25 a page), by time or by heat as
// chosen in the title's drop-down. Every child column and order keeps its pages while the screen
// lives. Opened from a tile of the video tool through the router ("parentItem").
// Hub: requestNativeToolColumn (child columns), requestNativeToolInfosWithColumnId (sort 1 or 2).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/K6ToolColumnItem.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/ScrollView.h"
#include "timeline/lists/JVTable_InfoList.h"
#include "timeline/lists/NeighbourRows.h"
#include "tools/native/cells/K6VideoColumnItemView.h"
#include "ui/JVRichViewController.h"
#include "ui/JVRouter.h"
#include "ui/JVTable_Base.h"

class ZVTaskFacade;
class ZVTaskResult;

class K6ToolVideoInfoListViewController : public JVRichViewController,
                                          public JVTableAction,
                                          public JVDropdwonSelectViewDelegate,
                                          public JVRoutable {
public:
    static constexpr int32_t kPageSize = 25;
    static constexpr float kTabWidth = 70;
    static constexpr float kBarHeight = 65;

    // The bar's offset that centres tab i within the bar's limits (none when it fits the screen).
    static std::optional<float> barOffsetForTab(int index, int columns, float screenWidth);

    void applyRouteParameters(const pf::Dictionary& parameters) override;
    const pf::Ref<K6ToolColumnItem>& parentItem() const { return parentItem_; }
    void setParentItem(const pf::Ref<K6ToolColumnItem>& item) { parentItem_ = item; }

    void viewDidLoad() override;
    void requestColumn();
    void columnDataReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void reloadColumnsUI();
    void setSelectedColumn(int index);
    void columnClicked(pf::Ref<pf::Object> sender);
    void groupViewDidSelectRow(pf::View& view, int32_t row) override;
    void groupDropdown(bool open) override {}
    void requestData();
    void dataReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void retryLoading() override;
    bool tableRefreshTriggered(PullListView& table) override;
    void tableLoadMoreTriggered(PullListView& table, const pf::Value& lastObject) override;
    void backButtonPressed();

    const std::vector<pf::Ref<K6ToolColumnItem>>& columns() const { return columns_; }
    int selectedColumn() const { return selectedColumn_; }
    int selectedSort() const { return selectedSort_; }
    const pf::Ref<JVTable_InfoList>& list() const { return list_; }
    const pf::Ref<pf::ScrollView>& scrollViewColumn() const { return scrollViewColumn_; }
    std::vector<pf::Ref<K6VideoColumnItemView>> tabs() const;
    // The cached list of a child column in an order (0 time, 1 heat).
    const pf::Array* cachedList(const std::string& columnId, int sort) const;

private:
    std::map<std::string, pf::Array>& lists(int sort) { return sort == 1 ? heatLists_ : timeLists_; }
    std::map<std::string, int32_t>& pages(int sort) { return sort == 1 ? heatPages_ : timePages_; }
    std::string selectedColumnId() const;
    void cancelRequest();
    void showCached(const pf::Array& cached);

    pf::Ref<K6ToolColumnItem> parentItem_;
    std::vector<pf::Ref<K6ToolColumnItem>> columns_;
    int selectedColumn_ = 0;
    int selectedSort_ = 0;
    std::map<std::string, pf::Array> timeLists_, heatLists_;
    std::map<std::string, int32_t> timePages_, heatPages_;
    bool pullRefresh_ = false;
    pf::Ref<JVTable_InfoList> list_;
    pf::Ref<pf::ImageView> imgViewColumnBg_;
    pf::Ref<pf::ScrollView> scrollViewColumn_;
    pf::Ref<pf::View> selectView_;
    pf::Ref<ZVTaskFacade> task_;
};
