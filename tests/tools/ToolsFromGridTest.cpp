// The native calendar and lottery tools reached as a user reaches them: the portal's home lists
// them, the home grid shows them, a tap opens the tool's screen through the router.
#include <cmath>

#include <gtest/gtest.h>

#include <ctime>

#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/DataEngine.h"
#include "model/JVTool.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/DateFormat.h"
#include "pf/foundation/Json.h"
#include "pf/ui/Label.h"
#include "share/ShareInstall.h"
#include "share/screens/JVShareListView.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"
#include "support/ui/UiDriverAlerts.h"
#include "tools/JVToolManager.h"
#include "tools/calendar/K6CalendarTableCell.h"
#include "tools/calendar/K6ToolCalendarDetailViewController.h"
#include "tools/calendar/K6ToolCalendarViewController.h"
#include "tools/grid/K6ToolListView.h"
#include "tools/grid/K6ToolView.h"
#include "tools/lottery/K6AddressPrizeView.h"
#include "tools/lottery/K6ToolLotteryRecordViewController.h"
#include "tools/lottery/K6ToolLotteryResultViewController.h"
#include "tools/lottery/K6ToolLotteryViewController.h"
#include "ui/JVRouter.h"
#include "ui/ScreenServices.h"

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
    ~ToolsFromGridTest() override {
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
            pf::Action(screenHolder_,
                       [&tools](pf::Ref<ZVTaskResult> r) {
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
    ScreenServices::Replacement routing{{.router = router}};
    pf::Ref<pf::Object> screenHolder_ = pf::make<pf::Object>();
};

TEST_F(ToolsFromGridTest, TheCalendarListsTheActionsAndOpensADetail) {
    // The sample calendar lies around the real today.
    clock().set(pf::Date(double(std::time(nullptr))));
    openFromGrid("活动日历");
    auto calendar = top<K6ToolCalendarViewController>();
    ASSERT_TRUE(calendar);
    EXPECT_EQ(router->opened, std::vector<std::string>{"K6ToolCalendarViewController"});
    auto table = calendar->tablePage(1);
    ASSERT_TRUE(table);
    auto cells = table->visibleCells();
    // Today's page: today's actions only, in time order, then the sign-up without hours.
    ASSERT_EQ(cells.size(), 4u);
    std::vector<std::string> times;
    for (const auto& c : cells) times.push_back(std::dynamic_pointer_cast<K6CalendarTableCell>(c)->timeLabel()->text());
    EXPECT_EQ(times, (std::vector<std::string>{"07:07", "10:00", "20:00", ""}));
    ASSERT_TRUE(ui().tap(cells[0]));
    fastForwardBy(1);
    auto detail = top<K6ToolCalendarDetailViewController>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->actionId(), "c103");
}

TEST_F(ToolsFromGridTest, TheLotteryDrawsTakesTheDetailsSharesAndListsThePrizes) {
    ShareInstall::install();
    // Two draws left: the second ends in the share state.
    portal()->query("UPDATE lottery_users SET remain=2 WHERE user_id='10001'");
    openFromGrid("幸运抽奖");
    auto lottery = top<K6ToolLotteryViewController>();
    ASSERT_TRUE(lottery);
    EXPECT_EQ(router->opened, std::vector<std::string>{"K6ToolLotteryViewController"});
    ASSERT_TRUE(pftest::visibleAlert());
    ASSERT_TRUE(pftest::pressAlertButton(ui(), "我知道了"));
    const auto leaveResult = [&] {
        auto result = top<K6ToolLotteryResultViewController>();
        ASSERT_TRUE(result);
        result->backButtonPressed();
        fastForwardBy(1);
        ASSERT_EQ(top<K6ToolLotteryViewController>(), lottery);
    };

    // The seed's first outcome: the card back, picture 2, whose form asks for an account and a phone.
    ASSERT_TRUE(ui().tap(lottery->startButton()));
    fastForwardBy(8);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lottery->lotteryToolView()->shownPicture(i), 1);
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(lottery->lampLit(i));
    fastForwardBy(1);
    auto result = top<K6ToolLotteryResultViewController>();
    ASSERT_TRUE(result);
    auto form = std::dynamic_pointer_cast<K6AddressPrizeView>(result->prizeView());
    ASSERT_TRUE(form);
    form->entries()[0]->setText("player.one@xinggang.com");
    form->entries()[1]->setText("13800138000");
    form->submitButtonPressed();
    runUntilIdle();
    EXPECT_TRUE(result->successView());
    auto stored = portal()->query("SELECT awarded, addresses FROM lottery_awards WHERE lottery_id='d10001-1'");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(pf::Value(stored[0])["awarded"].intValue(), 1);
    EXPECT_EQ(pf::Json::parse(pf::Value(stored[0])["addresses"].stringValue()),
              pf::Json::parse(R"([{"type":2,"addressName":"游戏账号","content":"player.one@xinggang.com"},)"
                              R"({"type":1,"addressName":"手机号码","content":"13800138000"}])"));
    fastForwardBy(2);  // the toast
    leaveResult();
    EXPECT_EQ(lottery->info()->remainCount(), 1);
    EXPECT_EQ(lottery->buttonState(), K6ToolLotteryViewController::Ready);

    // A miss: three pictures that are not all one, and no draw left but the one for sharing.
    ASSERT_TRUE(ui().tap(lottery->remoteButton()));
    fastForwardBy(9);
    std::set<int> shown;
    for (int i = 0; i < 3; ++i) shown.insert(lottery->lotteryToolView()->shownPicture(i));
    EXPECT_GT(shown.size(), 1u);
    for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(lottery->lampLit(i));
    leaveResult();
    EXPECT_EQ(lottery->info()->remainCount(), 0);
    EXPECT_EQ(lottery->buttonState(), K6ToolLotteryViewController::Share);

    // Shared through the board: one more draw.
    ASSERT_TRUE(ui().tap(lottery->startButton()));
    fastForwardBy(0.5);
    auto board = std::dynamic_pointer_cast<JVShareListView>(lottery->shareListView());
    ASSERT_TRUE(board);
    EXPECT_EQ(board->shareType, JVShareListView::DiyCard);
    EXPECT_TRUE(board->window());
    board->shareFinishWithIsSuccess(true, 9);
    fastForwardBy(2);
    EXPECT_EQ(lottery->info()->remainCount(), 1);
    EXPECT_EQ(lottery->buttonState(), K6ToolLotteryViewController::Ready);

    // The portal grants the day's draw for sharing: the phone card, picture 1; then a day to wait.
    ASSERT_TRUE(ui().tap(lottery->startButton()));
    fastForwardBy(8);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lottery->lotteryToolView()->shownPicture(i), 0);
    fastForwardBy(1);
    leaveResult();
    EXPECT_EQ(lottery->buttonState(), K6ToolLotteryViewController::Wait);
    EXPECT_GT(lottery->info()->nextTime(), 86000);

    // The prizes: the two won here above the seed's two.
    ASSERT_TRUE(lottery->recordButton()->isEnabled());
    ASSERT_TRUE(ui().tap(lottery->recordButton()));
    fastForwardBy(1);
    auto records = top<K6ToolLotteryRecordViewController>();
    ASSERT_TRUE(records);
    ASSERT_EQ(records->lotteryRecordArray().size(), 4u);
    std::set<std::string> names;
    for (const auto& meed : records->lotteryRecordArray()) names.insert(meed->name());
    EXPECT_TRUE(names.count("限定卡背"));
    EXPECT_TRUE(names.count("十元话费卡"));
    EXPECT_TRUE(ui().findByText("限定卡背"));
}

}  // namespace
