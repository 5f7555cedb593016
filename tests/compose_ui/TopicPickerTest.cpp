#include <gtest/gtest.h>

#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "compose/input/RequestTipDataManager.h"
#include "compose/screens/JVSpecialStrFilterViewController.h"
#include "model/HanziAndPinYinModel.h"
#include "api/ResponseBuilding.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"

namespace {

// Builds models the picker can filter, with full pinyin and initials computed by ResponseBuilding
// for each name.
pf::Array table(std::initializer_list<const char*> names) {
    pf::Array a;
    for (auto n : names)
        a.push_back(pf::Value(
            HanziAndPinYinModel::initWith(n, ResponseBuilding::fullPinyin(n), ResponseBuilding::pinyinInitials(n))));
    return a;
}

std::vector<std::string> names(const pf::Array& a) {
    std::vector<std::string> out;
    for (const auto& v : a) out.push_back(v.as<HanziAndPinYinModel>()->originHanzi());
    return out;
}

// Cases: empty text keeps all in order, a Hanzi substring, initials in either case, a pinyin
// prefix of one name, and text matching nothing.
TEST(TopicPickerFilter, ChineseInitialsAndPinyinIgnoringCase) {
    const pf::Array all = table({"新版本前瞻", "周末开黑", "卡组分享"});
    const struct {
        const char* text;
        std::vector<std::string> found;
    } cases[] = {
        {"", {"新版本前瞻", "周末开黑", "卡组分享"}},
        {"开黑", {"周末开黑"}},
        {"zmkh", {"周末开黑"}},
        {"ZMKH", {"周末开黑"}},
        {"kazu", {"卡组分享"}},
        {"没有", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(JVSpecialStrFilterViewController::filter(all, c.text)), c.found) << c.text;
    // Topics are wrapped in "#", subjects in "*", each followed by a space.
    EXPECT_EQ(JVSpecialStrFilterViewController::wrapped("新版本", true), "#新版本# ");
    EXPECT_EQ(JVSpecialStrFilterViewController::wrapped("新版本", false), "*新版本* ");
}

struct Inserted : SpecialStrFilterDelegate {
    std::vector<std::string> texts;
    void insertSpecialStr(const std::string& text) override { texts.push_back(text); }
};

class TopicPickerTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
        // Fills the shared tip manager's topic and subject tables before any picker is presented.
        RequestTipDataManager::sharedInstance()->startInputTip();
        RequestTipDataManager::sharedInstance()->startRequestForSuject();
        runUntilIdle();
    }
    void TearDown() override {
        fastForwardBy(2.0);
        if (root()->presentedViewController()) root()->dismissViewController(false);
        runUntilIdle();
        ScreenTest::TearDown();
    }
    pf::Ref<pf::ViewController> root() { return ui().window().rootViewController(); }
    pf::Ref<JVSpecialStrFilterViewController> present(bool topic) {
        auto picker = pf::make<JVSpecialStrFilterViewController>();
        // isTopic picks between the topic list (true) and the subject list (false).
        picker->applyRouteParameters({{"isTopic", topic}});
        picker->setDelegate(delegate);
        root()->presentViewController(ZVPortraitNavigationController::withRootViewController(picker), false);
        fastForwardBy(1.0);
        return picker;
    }
    std::shared_ptr<Inserted> delegate = std::make_shared<Inserted>();
};

TEST_F(TopicPickerTest, ChoosingATopicHandsItBackWrappedAndCloses) {
    auto picker = present(true);
    ASSERT_FALSE(picker->resultArray().empty());
    writeScreenshot("JVSpecialStrFilterViewController-topics");
    ASSERT_TRUE(ui().tap(picker->searchTextField()));
    // Full pinyin of two characters narrows the list to the one name that contains them.
    ui().typeText("kaihei");
    runUntilIdle();
    EXPECT_EQ(names(picker->resultArray()), std::vector<std::string>{"周末开黑"});
    EXPECT_FALSE(picker->clearBtn()->isHidden());
    // Called directly as the table view would on a row tap.
    picker->didSelectRowAtIndexPath(*picker->tableView(), pf::IndexPath(0, 0));
    fastForwardBy(1.0);
    // The chosen topic comes back wrapped, and the picker closes.
    EXPECT_EQ(delegate->texts, std::vector<std::string>{"#周末开黑# "});
    EXPECT_FALSE(root()->presentedViewController());
}

TEST_F(TopicPickerTest, SubjectsShowIconsAndATypedNameGoesBackAsItIs) {
    auto picker = present(false);
    EXPECT_FALSE(picker->resultArray().empty());
    fastForwardBy(1.0);
    writeScreenshot("JVSpecialStrFilterViewController-subjects");
    ASSERT_TRUE(ui().tap(picker->searchTextField()));
    // Text matching no subject empties the list; the return key then hands back the typed text
    // wrapped as a subject.
    ui().typeText("不在列表");
    runUntilIdle();
    EXPECT_TRUE(picker->resultArray().empty());
    ui().pressReturn();
    fastForwardBy(1.0);
    EXPECT_EQ(delegate->texts, std::vector<std::string>{"*不在列表* "});
}

TEST_F(TopicPickerTest, ClearingRestoresTheListAndAnEmptyConfirmHandsBackNothing) {
    auto picker = present(true);
    const size_t all = picker->resultArray().size();
    ASSERT_TRUE(ui().tap(picker->searchTextField()));
    ui().typeText("zmkh");
    runUntilIdle();
    EXPECT_EQ(picker->resultArray().size(), 1u);
    // Clearing restores the full list and hides the clear button again.
    ASSERT_TRUE(ui().tap(picker->clearBtn()));
    EXPECT_EQ(picker->resultArray().size(), all);
    EXPECT_TRUE(picker->clearBtn()->isHidden());
    // Confirming with an empty field hands nothing back but still closes the picker.
    picker->searchResult();
    fastForwardBy(1.0);
    EXPECT_TRUE(delegate->texts.empty());
    EXPECT_FALSE(root()->presentedViewController());
}

}  // namespace
