// The bets block of an info page: its height by text and matches, its rows, and a tap on a
// match reaching the detail screen through the cell's delegate; the factory picks it for type 41.
#include <gtest/gtest.h>

#include "BettingTestSupport.h"
#include "betting/JVBetsInfoBlockCell.h"
#include "detail/blocks/JVInfoBlockCellFactory.h"
#include "model/BetsInfoBlock.h"
#include "pf/foundation/Json.h"
#include "pf/ui/Button.h"

using namespace bettest;

namespace {

// No server is used, because the block is parsed from local JSON.
class BetsBlockTest : public BettingScreenTest {
protected:
    BetsBlockTest() : BettingScreenTest(pftest::ScreenServer::None) {}
};

// Taps stands in as the cell's delegate and records each index passed to betMatchDidClickAtIndex.
struct Taps : pf::Object, JVInfoBlockCellDelegate {
    std::vector<int32_t> indexes;
    void betMatchDidClickAtIndex(int32_t index, JVInfoBlockCell&) override { indexes.push_back(index); }
};

// Builds a type-41 block holding the given number of matches, with ids m101, m102 and so on,
// separated by commas. The text is spliced raw into the JSON, so it must not contain quotes.
pf::Ref<InfoBlock> block(const std::string& text, int matches) {
    std::string list;
    for (int i = 0; i < matches; ++i)
        list += std::string(i ? "," : "") + R"({"guessingId":"m10)" + std::to_string(i + 1) +
                R"(","title":"春季联赛","teamA":"烈焰战队","teamB":"寒霜军团","gameName":"幻晶奇谭"})";
    return InfoBlock::infoBlockWithDictinary(
        *pf::Json::parse(R"({"resType":41,"text":")" + text + R"(","guessSet":[)" + list + "]}"));
}

TEST_F(BetsBlockTest, HeightsAndRowsFollowTheMatches) {
    auto three = block("", 3);
    ASSERT_TRUE(three);
    // With three matches and no text the height is 223, and the factory reports the same class and
    // height for this block.
    EXPECT_EQ(JVBetsInfoBlockCell::heightWithBlock(three), 223);
    EXPECT_EQ(JVInfoBlockCellFactory::cellClassForBlock(three), "JVBetsInfoBlockCell");
    EXPECT_EQ(JVInfoBlockCellFactory::cellHeightWithBlock(three), 223);
    auto table = pf::make<pf::TableView>(pf::Rect(0, 0, 320, 400));
    auto cell = JVBetsInfoBlockCell::cellWithBlock(three, *table);
    ASSERT_TRUE(cell);
    auto taps = pf::make<Taps>();
    // The delegate is set through the interface type, so the cell's callbacks reach Taps.
    cell->setDelegate(std::static_pointer_cast<JVInfoBlockCellDelegate>(taps));
    cell->setFrame(pf::Rect(0, 80, 320, 223));
    ui().window().addSubview(cell);
    ui().layout();
    EXPECT_TRUE(ui().findByText("相关竞猜"));
    size_t leagues = 0;
    for (const auto& label : ui().findAll<pf::Label>(cell)) leagues += label->text() == "春季联赛";
    EXPECT_EQ(leagues, 3u);
    // Tapping the first match's teams line reports index 0 to the delegate.
    ASSERT_TRUE(ui().tapText("烈焰战队 VS 寒霜军团"));
    EXPECT_EQ(taps->indexes, std::vector<int32_t>{0});
    writeScreenshot("JVBetsInfoBlockCell-three");

    auto withText = block("本周的比赛都在这里", 1);
    // When text is present, its measured height is added to the fixed parts of the cell for one
    // match.
    EXPECT_EQ(JVBetsInfoBlockCell::heightWithBlock(withText), withText->textHeight() + 15 + 30 + 61 + 5);
}

}  // namespace
