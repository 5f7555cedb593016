// The native calendar and lottery tools reached as a user reaches them: the portal's home lists
// them, the home grid shows them, a tap opens the tool's screen through the router.
#include <cmath>

#include <gtest/gtest.h>

#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/DataEngine.h"
#include "model/JVTool.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/DateFormat.h"
#include "pf/ui/Label.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"
#include "tools/JVToolManager.h"
#include "tools/calendar/K6CalendarTableCell.h"
#include "tools/calendar/K6ToolCalendarDetailViewController.h"
#include "tools/calendar/K6ToolCalendarViewController.h"
#include "tools/grid/K6ToolListView.h"
#include "tools/grid/K6ToolView.h"
#include "ui/JVRouter.h"

namespace {

// Opens registered screens by class name, as the application's router does.
class OpeningRouter : public JVRouter {
public:
    void openScreen(const std::string& className, const pf::Dictionary& parameters,
                    const pf::Ref<pf::ViewController>& from, Presentation presentation) override {
        opened.push_back(className);
        auto screen = std::dynamic_pointer_cast<pf::ViewController>(pf::ClassRegistry::create(className));
        if (!screen) return;
        if (auto routable = std::dynamic_pointer_cast<JVRoutable>(screen)) routable->applyRouteParameters(parameters);
        JVRouter::show(screen, from, presentation);
    }
    std::vector<std::string> opened;
};

class ToolsFromGridTest : public pftest::ScreenTest {
protected:
    ToolsFromGridTest() { JVRouter::setShared(router); }
    ~ToolsFromGridTest() override {
        JVRouter::setShared(nullptr);
        JVToolManager::releaseInstance();
        pf::DateFormat::setDefaultTimeZone("");
    }
    // The sample calendar's days are Chinese ones.
    void SetUp() override {
        pf::DateFormat::setDefaultTimeZone("Asia/Shanghai");
        pftest::ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }
    // The home's grid with the portal's tools; taps the named one.
    void openFromGrid(const std::string& name) {
        std::vector<pf::Ref<JVTool>> tools;
        auto facade = dataEngine().requestK6HomeInfoWithObserver(
            pf::Action(screenHolder_, [&tools](pf::Ref<ZVTaskResult> r) {
                if (!r || !r->isSuccess()) return;
                if (const pf::Array* list = r->data()["tools"].asArray())
                    for (const auto& t : *list)
                        if (auto tool = t.as<JVTool>()) tools.push_back(tool);
            }),
            {});
        runUntilIdle();
        ASSERT_FALSE(tools.empty());
        auto screen = show(pf::make<pf::ViewController>());
        auto grid = pf::make<K6ToolListView>();
        grid->initWithFrame({0, 0, 320, 371}, tools, {}, navigation().self<pf::NavigationController>());
        screen->view()->addSubview(grid);
        ui().layout();
        for (const auto& icon : grid->toolViews())
            if (icon->tool() && icon->tool()->name() == name) {
                // Turn the grid to the icon's page, as a user would before tapping it.
                auto scroll = grid->scrollView();
                const float width = scroll->bounds().size.width;
                scroll->setContentOffset({std::floor(icon->frame().origin.x / width) * width, 0});
                ui().layout();
                ASSERT_TRUE(ui().tap(icon->button()));
                fastForwardBy(1);
                return;
            }
        FAIL() << "no tool " << name;
    }

    std::shared_ptr<OpeningRouter> router = std::make_shared<OpeningRouter>();
    pf::Ref<pf::Object> screenHolder_ = pf::make<pf::Object>();
};

TEST_F(ToolsFromGridTest, TheCalendarListsTheActionsAndOpensADetail) {
    openFromGrid("活动日历");
    auto calendar = top<K6ToolCalendarViewController>();
    ASSERT_TRUE(calendar);
    EXPECT_EQ(router->opened, std::vector<std::string>{"K6ToolCalendarViewController"});
    auto table = calendar->tablePage(1);
    ASSERT_TRUE(table);
    auto cells = table->visibleCells();
    ASSERT_EQ(cells.size(), 5u);
    std::vector<std::string> times;
    for (const auto& c : cells) times.push_back(std::dynamic_pointer_cast<K6CalendarTableCell>(c)->timeLabel()->text());
    EXPECT_EQ(times, (std::vector<std::string>{"20:00", "10:00", "07:07", "14:30", ""}));
    ASSERT_TRUE(ui().tap(cells[2]));
    fastForwardBy(1);
    auto detail = top<K6ToolCalendarDetailViewController>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->actionId(), "c103");
}

}  // namespace
