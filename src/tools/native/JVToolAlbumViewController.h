// The picture-album tool: the album columns of one game subject (tool code 8) as a tab strip when
// there are three or more, and the selected column's albums page by page (25 a page); each column's
// albums stay loaded while the screen lives, so switching back shows them at once. Opened by the
// tool opener for native code 8 through the router ("subjectId"). Hub: requestNativeToolColumn
// (code 8), requestNativeToolInfosWithColumnId (sort 1).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/K6ToolColumnItem.h"
#include "ui/JVMenuHead.h"
#include "ui/JVRouter.h"
#include "ui/JVTable_Base.h"
#include "ui/JovaBaseViewController.h"

class JVTable_Album;
class ZVTaskFacade;
class ZVTaskResult;

class JVToolAlbumViewController : public JovaBaseViewController,
                                  public JVTableAction,
                                  public MenuDelegate,
                                  public JVRoutable {
public:
    static constexpr int32_t kPageSize = 25;
    static constexpr int32_t kToolCode = 8;

    void applyRouteParameters(const pf::Dictionary& parameters) override;
    const std::string& subjectId() const { return subjectId_; }
    void setSubjectId(const std::string& subjectId) { subjectId_ = subjectId; }
    const pf::Ref<JVMenuHead>& tableHeadView() const { return tableHeadView_; }

    void viewDidLoad() override;
    void requestAlbumColumn();
    void columnDataReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void reloadColumnsUI();
    void menuViewClickIndex(JVMenuHead& menu, int index) override;
    void requestData();
    void dataReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void retryLoading() override;
    bool tableRefreshTriggered(PullListView& table) override;
    void tableLoadMoreTriggered(PullListView& table, const pf::Value& lastObject) override;
    void backButtonPressed();

    const std::vector<pf::Ref<K6ToolColumnItem>>& columns() const { return columns_; }
    int selectedColumn() const { return selectedColumn_; }
    const pf::Ref<JVTable_Album>& list() const { return list_; }
    // The albums loaded for a column, and its last page.
    const pf::Array* albumsOf(const std::string& columnId) const;
    int32_t pageOf(const std::string& columnId) const;

private:
    void applyPagingLook(const pf::Array* stored);

    std::string subjectId_;
    pf::Ref<JVMenuHead> tableHeadView_;
    std::vector<pf::Ref<K6ToolColumnItem>> columns_;
    int selectedColumn_ = 0;
    std::map<std::string, pf::Array> albums_;
    std::map<std::string, int32_t> pages_;
    pf::Ref<JVTable_Album> list_;
    pf::Ref<ZVTaskFacade> task_;
    bool pullRefresh_ = false;
};
