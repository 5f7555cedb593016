// The lottery's prize views: which view a result gets, their sizes, the details form's checks and
// what it hands its delegate, content lines when titles and values differ in number, and copying
// a value with a long press.
#include <gtest/gtest.h>

#include "LotteryTestSupport.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/Text.h"
#include "pf/ui/MenuController.h"
#include "pf/ui/Pasteboard.h"
#include "support/screens/ScreenTest.h"
#include "tools/lottery/K6AddressPrizeView.h"
#include "tools/lottery/K6NothingPrizeView.h"
#include "tools/lottery/K6PrizeViewFactory.h"
#include "tools/lottery/K6TextPrizeView.h"

namespace {

using lotterytest::resultFrom;

// Collects the texts of the labels that are direct subviews of root, in subview order. Labels
// nested deeper and views of other kinds are skipped, so the index arithmetic in the lines test
// holds only while the text view keeps its head texts and line labels at the top level.
std::vector<std::string> textsOf(const pf::Ref<pf::View>& root) {
    std::vector<std::string> out;
    for (const auto& v : root->subviews())
        if (auto label = std::dynamic_pointer_cast<pf::Label>(v)) out.push_back(label->text());
    return out;
}

// Records each submission as one vector: the content of every handed address in order, then the
// error message, or "(none)" when there is none. A test can then compare a whole call with a
// single literal.
struct Submitted : K6BasePrizeViewDelegate {
    std::vector<std::vector<std::string>> calls;  // the contents handed over, then the message
    void submitAddressInfoWithAddresses(const std::vector<pf::Ref<K6LotteryAddress>>& addresses,
                                        const std::optional<std::string>& errString) override {
        std::vector<std::string> call;
        for (const auto& a : addresses) call.push_back(a->content());
        call.push_back(errString.value_or("(none)"));
        calls.push_back(call);
    }
};

class LotteryPrizeViewTest : public pftest::ScreenTest {
protected:
    // Built with ScreenServer::None, because these views are made straight from parsed results and
    // need no portal behind them.
    LotteryPrizeViewTest() : ScreenTest(pftest::ScreenServer::None) {}
};

TEST_F(LotteryPrizeViewTest, TheFactoryPicksTheViewAndItsHeight) {
    const struct {
        const char* json;
        const char* viewClass;
        float height;
    } cases[] = {
        {R"({"hit": false})", "K6NothingPrizeView", 90},
        {R"({"hit": true, "meed": {"lotteryName": "积分礼包"}, "addressList": []})", "K6TextPrizeView", 115},
        {R"({"hit": true, "meed": {"contentTitle": ["卡号", "密码"], "content": ["A1", "B2"]}})", "K6TextPrizeView",
         153},
        {R"({"hit": true, "meed": {}, "addressList": [{"type": 0}, {"type": 1}, {"type": 3}]})", "K6AddressPrizeView",
         244},
    };
    // Each case parses its JSON and checks the class name the factory picks. It then checks that
    // the built view is 320 wide at the case's height. A failing expectation prints the JSON, so
    // the case can be told apart.
    for (const auto& c : cases) {
        auto result = resultFrom(c.json);
        EXPECT_EQ(K6PrizeViewFactory::viewClassForPrize(result), c.viewClass) << c.json;
        auto view = K6PrizeViewFactory::viewWithPrize(result);
        ASSERT_TRUE(view) << c.json;
        EXPECT_EQ(view->frame(), pf::Rect(0, 0, 320, c.height)) << c.json;
    }
    // A null result gives an empty class name, and no view from the factory or from any of the
    // three view classes.
    EXPECT_EQ(K6PrizeViewFactory::viewClassForPrize(nullptr), "");
    EXPECT_FALSE(K6PrizeViewFactory::viewWithPrize(nullptr));
    EXPECT_FALSE(K6TextPrizeView::viewWithPrize(nullptr));
    EXPECT_FALSE(K6AddressPrizeView::viewWithPrize(nullptr));
    EXPECT_FALSE(K6NothingPrizeView::viewWithPrize(nullptr));

    // Three rows: the submit button under the third field, at the height less 36.
    auto form = K6AddressPrizeView::viewWithPrize(resultFrom(cases[3].json));
    // The entry rows start at y 95 and step by 37, so the third sits at 95 + 74 = 169. The
    // button's 208 is the form's 244 less 36, and it lines up on the left with the fields.
    EXPECT_EQ(form->submitButton()->frame().origin.y, 208);
    EXPECT_EQ(form->submitButton()->frame().origin.x, form->entries()[2]->frame().origin.x);
    EXPECT_EQ(form->entries()[2]->frame().origin.y, 95 + 2 * 37);
    EXPECT_EQ(form->entries()[2]->frame().size.width, 137);

    // A long entry name narrows its field so it stays on the screen.
    auto longName = K6AddressPrizeView::viewWithPrize(
        resultFrom(R"({"hit": true, "meed": {}, "addressList": [{"type": 3, "addressName": "详细收件地址与邮编"}]})"));
    // A nine-character entry name takes room from its field. The field must still end within the
    // 320-point width, and so comes out narrower than the usual 137.
    EXPECT_LE(longName->entries()[0]->frame().maxX(), 320);
    EXPECT_LT(longName->entries()[0]->frame().size.width, 137);
}

TEST_F(LotteryPrizeViewTest, LinesFollowTheLongerListAndAMissingPartShowsEmpty) {
    const struct {
        const char* json;
        std::vector<std::string> titles, values;
    } cases[] = {
        {R"({"hit": true, "meed": {"contentTitle": ["卡号"], "content": ["A1", "B2", "C3"]}})",
         {"卡号:", "", ""},
         {"A1", "B2", "C3"}},
        {R"({"hit": true, "meed": {"contentTitle": ["卡号", "密码", "有效期"], "content": ["A1"]}})",
         {"卡号:", "密码:", "有效期:"},
         {"A1", "", ""}},
        {R"({"hit": true, "meed": {"content": ["A1", "B2"]}})", {"", ""}, {"A1", "B2"}},
    };
    for (const auto& c : cases) {
        // The ASSERT below ends the whole test on a failed cast, not just this case.
        auto view = std::dynamic_pointer_cast<K6TextPrizeView>(K6PrizeViewFactory::viewWithPrize(resultFrom(c.json)));
        ASSERT_TRUE(view) << c.json;
        // The height is 115 plus 19 per line, and the line count follows the longer of the two
        // lists. For example, one title and three values give 115 + 19 * 3 = 172.
        EXPECT_EQ(view->frame().size.height, 115 + 19 * float(c.values.size())) << c.json;
        std::vector<std::string> values;
        // copyLabels holds one label per line, with empty text where the value list runs short.
        for (const auto& label : view->copyLabels()) values.push_back(label->text());
        EXPECT_EQ(values, c.values) << c.json;
        // Head texts first, then a title before each value.
        auto texts = textsOf(view);
        std::vector<std::string> titles;
        // With two head texts and three lines there are eight texts, and i takes 2, 4 and 6. The i
        // + 1 bound keeps only titles that have their value after them. A missing title comes out
        // empty, without the colon.
        for (size_t i = 2; i + 1 < texts.size(); i += 2) titles.push_back(texts[i]);
        EXPECT_EQ(titles, c.titles) << c.json;
    }
}

TEST_F(LotteryPrizeViewTest, EntriesAreCheckedByType) {
    // Builds an entry of the given type with a fixed name. The loop below always passes a minimum
    // of 1 and a maximum of 100.
    auto entry = [](int type, int minLength = 0, int maxLength = 0) {
        auto a = pf::make<K6LotteryAddress>();
        a->setType(type);
        a->setAddressName("收件人");
        a->setMinLength(minLength);
        a->setMaxLength(maxLength);
        return a;
    };
    // One hundred single-unit characters sit exactly at the maximum given to the entry. One more
    // character is over it.
    const std::string hundred(100, 'x');
    // A full delivery address with the winner's note for the courier: 100 and 101 characters.
    const std::string address = "广东省深圳市南山区粤海街道科技园南区高新南七道18号创维大厦A座1203室";
    const std::string noted = address +
                              "（工作日白天送达，到楼下请先打电话，联系不上请放一楼前台代收，周末家中无人请勿派送，"
                              "快递柜也可以，非常感谢各位快递师傅辛苦了）";
    const std::string overNoted = address +
                                  "（工作日白天送达，到楼下请先打电话，联系不上请放一楼前台代收，周末家中无人请勿派送，"
                                  "快递柜也可以，非常感谢各位快递师傅辛苦了！）";
    // These guard the fixture strings themselves. Lengths count UTF-16 units, so an edit to either
    // string stops the test here, before the address cases rely on the limit and one past it.
    ASSERT_EQ(pf::text::utf16Length(noted), K6AddressPrizeView::kLongestAddress);
    ASSERT_EQ(pf::text::utf16Length(overNoted), K6AddressPrizeView::kLongestAddress + 1);
    const struct {
        int type;
        std::string text;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {0, "", "请填写详细收件人"},
        {0, hundred, nullptr},
        {0, hundred + "x", "请填写详细收件人"},
        {0, "一二三", nullptr},
        {1, "13800138000", nullptr},
        {1, "1380013800", "手机号码格式错误"},
        {1, "1380013800a", "手机号码格式错误"},
        {1, "13", "手机号码格式错误"},
        {1, "+1380013800", nullptr},  // a sign still reads as one integer
        {2, "player.one@xinggang.com", nullptr},
        {2, "a_b%c+d@mail-1.example.info", nullptr},
        {2, "player@localhost", "游戏账号格式错误"},
        {2, "player@xinggang.community", "游戏账号格式错误"},
        {2, "player@xinggang.com\n", "游戏账号格式错误"},
        {2, "", "游戏账号格式错误"},
        // A delivery address counts as detailed from 10 characters on, up to the field's 100.
        {3, "", "请填写详细收件地址"},
        {3, "杭州市西湖区文三路", "请填写详细收件地址"},  // 9
        {3, "广州市天河区体育西路", nullptr},             // 10
        {3, "上海市浦东新区张江路1号", nullptr},
        {3, address, nullptr},
        {3, noted, nullptr},
        {3, overNoted, "请填写详细收件地址"},
        {7, "", nullptr},
    };
    // The validator returns a message or nothing. Both sides map "nothing" to "(accepted)", so a
    // mismatch prints readable text. Type 7 is accepted even when empty. Type 0 uses the same
    // message for empty and for too long text.
    for (const auto& c : cases) {
        auto message = K6AddressPrizeView::validate(*entry(c.type, 1, 100), c.text);
        EXPECT_EQ(message.value_or("(accepted)"), c.message ? c.message : "(accepted)") << c.type << " " << c.text;
    }
}

TEST_F(LotteryPrizeViewTest, SubmittingHandsOverTheEntriesBeforeTheFirstRejection) {
    // The name entry allows 1 to 8 characters. The phone and address entries carry no lengths in
    // the JSON.
    auto result = resultFrom(R"({"hit": true, "meed": {"lotteryId": "r2"}, "addressList": [
        {"type": 0, "addressName": "收件人", "minLength": 1, "maxLength": 8},
        {"type": 1, "addressName": "手机号码"},
        {"type": 3, "addressName": "收件地址"}]})");
    auto form = K6AddressPrizeView::viewWithPrize(result);
    auto delegate = std::make_shared<Submitted>();
    form->setDelegate(delegate);
    const struct {
        std::vector<std::string> texts;
        std::vector<std::string> handed;
    } cases[] = {
        {{"张三", "138", ""}, {"张三", "手机号码格式错误"}},
        {{"", "138", ""}, {"请填写详细收件人"}},
        {{"张三", "13800138000", "上海市浦东新区张江路1号"},
         {"张三", "13800138000", "上海市浦东新区张江路1号", "(none)"}},
    };
    // Each case fills all three entries and presses submit once. Exactly one delegate call follows
    // even when an entry fails. It holds the contents checked before the failure, then that
    // entry's message. An empty name fails first, so only the message is handed. All valid entries
    // give the three contents and "(none)".
    for (const auto& c : cases) {
        // Cleared so that each case sees only its own submission.
        delegate->calls.clear();
        for (size_t i = 0; i < 3; ++i) form->entries()[i]->setText(c.texts[i]);
        form->submitButtonPressed();
        ASSERT_EQ(delegate->calls.size(), 1u);
        EXPECT_EQ(delegate->calls[0], c.handed);
    }
}

TEST_F(LotteryPrizeViewTest, CopyingAValueWithALongPress) {
    auto view = std::dynamic_pointer_cast<K6TextPrizeView>(K6PrizeViewFactory::viewWithPrize(
        resultFrom(R"({"hit": true, "meed": {"lotteryName": "十元话费卡", "description": "全国通用充值卡一张",
                       "contentTitle": ["卡号", "密码"], "content": ["HF2026-0815", "731904"]}})")));
    ASSERT_TRUE(view);
    // Placed at y 80 in the window and laid out, so that touches at the labels' centres reach
    // them.
    view->setFrame({0, 80, 320, view->frame().size.height});
    ui().window().addSubview(view);
    ui().layout();
    // Holds 0.6 s between touch down and touch up, long enough for the label to treat it as a long
    // press.
    auto longPress = [this](const pf::Ref<pf::View>& v) {
        ui().touchDown(pftest::UiDriver::centerOf(*v));
        ui().advance(0.6);
        ui().touchUp(pftest::UiDriver::centerOf(*v));
    };
    const auto& labels = view->copyLabels();
    ASSERT_EQ(labels.size(), 2u);
    auto& menu = pf::MenuController::sharedMenuController();

    // A second long press moves the highlight: only the last pressed value stays highlighted, and
    // the menu offers Copy alone.
    longPress(labels[0]);
    EXPECT_TRUE(labels[0]->isHighlightedForCopy());
    longPress(labels[1]);
    EXPECT_FALSE(labels[0]->isHighlightedForCopy());
    EXPECT_TRUE(labels[1]->isHighlightedForCopy());
    ASSERT_TRUE(menu.isMenuVisible());
    EXPECT_EQ(menu.visibleActions(), std::vector<pf::EditAction>{pf::EditAction::Copy});
    // Waits out the menu's fade so the screenshot shows it fully.
    ui().advance(pf::MenuController::kFadeDuration);
    writeScreenshot("K6TextPrizeView-copy");

    // Tapping Copy puts the highlighted second value on the general pasteboard, then clears its
    // highlight and hides the menu.
    ASSERT_TRUE(ui().tapText(pf::MenuController::titleOf(pf::EditAction::Copy)));
    EXPECT_EQ(pf::Pasteboard::generalPasteboard().string(), "731904");
    EXPECT_FALSE(labels[1]->isHighlightedForCopy());
    EXPECT_FALSE(menu.isMenuVisible());

    // The owner clears every highlight.
    longPress(labels[0]);
    // clearCopyLabelMark leaves the shared menu alone. The test hides the menu itself below, since
    // the shared controller outlives this test.
    view->clearCopyLabelMark();
    EXPECT_FALSE(labels[0]->isHighlightedForCopy());
    menu.setMenuVisible(false, false);
}

}  // namespace
