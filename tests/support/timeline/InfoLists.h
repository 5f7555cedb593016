// What the tests of the info lists share, the timeline's and the people's: a router that records
// what it is asked to open, a screen that owns one list and fills it with infos of the portal, a
// recorder of the info-change notifications, and reading the rows back by id.
#pragma once

#include <string>
#include <vector>

#include "support/timeline/FakeSoundPlayer.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/DataEngine.h"
#include "model/InfoSummary.h"
#include "pf/runtime/NotificationCenter.h"
#include "support/runtime/NotificationLog.h"
#include "support/screens/Hud.h"
#include "support/screens/PortalSession.h"
#include "support/screens/Routers.h"
#include "support/screens/ScreenTest.h"
#include "support/base/Installed.h"
#include "timeline/lists/JVTable_InfoList.h"
#include "timeline/lists/JVTableCounts.h"
#include "ui/JVRichViewController.h"
#include "ui/JVRouter.h"
#include "ui/RichInfoTextMeasurer.h"
#include "ui/ZVSimpleHUD.h"

namespace tltest {

using pftest::hudText;
using pftest::RecordingRouter;
using InstalledRouter = pftest::InstalledRouter<>;

// The text measurer the application installs at start, so rows are as high as their drawn text;
// the one in place before comes back when it ends.
struct AppTextMeasurer {
    pftest::Installed installed{&InfoTextMeasurer::install, &InfoTextMeasurer::current,
                                std::make_shared<RichInfoTextMeasurer>()};
};

using pftest::NotificationLog;

// A screen owning one info list, filled with the infos of the ids (in that order).
class InfoListScreen : public JVRichViewController, public JVTableAction, public JVTableCounts {
public:
    explicit InfoListScreen(std::vector<std::string> ids, bool praiseList = false)
        : ids_(std::move(ids)), praiseList_(praiseList) {}
    pf::Ref<JVTable_InfoList> list;
    std::vector<std::pair<std::string, int32_t>> counts;

    void viewDidLoad() override {
        JVRichViewController::viewDidLoad();
        list = JVTable_Base::create<JVTable_InfoList>(pf::Rect(0, 0, 320, 504));
        list->setVc(self<JVRichViewController>());
        list->setNavigationController(navigationController());
        list->setDelegate(std::dynamic_pointer_cast<JVTableAction>(self<InfoListScreen>()));
        view()->addSubview(list->tableView());
        if (!ids_.empty())
            lifetime().add(dataEngine().requestInfoListWithIds(
                ids_, pf::Action(self<InfoListScreen>(), &InfoListScreen::onInfos), {}));
    }
    void onInfos(pf::Ref<ZVTaskResult> result, pf::Value) {
        if (!result->isSuccess()) return;
        list->setDataSource(*result->data().asArray());
        list->setLoadMoreState(3);
    }
    void praiseCountMinus(int32_t n) override { counts.push_back({"praise", n}); }
    void myDiscussCountMinus(int32_t n) override { counts.push_back({"discuss", n}); }
    void liveCountMinus(int32_t n) override { counts.push_back({"live", n}); }

private:
    std::vector<std::string> ids_;
    bool praiseList_;
};

// The first row of the list whose info has the id (a Praise row's info too).
inline pf::Ref<InfoSummary> rowWithId(JVTable_InfoList& list, const std::string& id) {
    for (const auto& row : list.dataSource())
        if (auto info = TimelineCellActions::rowInfo(row); info && info->infoId() == id) return info;
    return nullptr;
}

inline int rowIndexOf(JVTable_InfoList& list, const std::string& id) {
    for (size_t i = 0; i < list.dataSource().size(); ++i)
        if (auto info = TimelineCellActions::rowInfo(list.dataSource()[i]); info && info->infoId() == id) return int(i);
    return -1;
}

// The cell that shows the row (scrolled into view first).
inline pf::Ref<InfoSummaryBaseCell> cellFor(JVTable_InfoList& list, const std::string& id) {
    int row = rowIndexOf(list, id);
    if (row < 0) return nullptr;
    list.tableView()->scrollToRowAtIndexPath(pf::IndexPath(0, row), pf::TableView::ScrollPosition::Top, false);
    list.tableView()->layoutIfNeeded();
    return pf::cast<InfoSummaryBaseCell>(list.tableView()->cellForRowAtIndexPath(pf::IndexPath(0, row)));
}

}  // namespace tltest
