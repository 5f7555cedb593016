// The gallery row (carousel, badge, title and text; its height with and without a title, a text
// and a resource) and the resource row (title, description, two choices or the chosen line).
// Rows built alone here stay in text-only mode, so no picture is fetched; the screen tests show
// them with the portal's pictures.
#include <gtest/gtest.h>

#include "DetailTestSupport.h"
#include "detail/rows/JVInfoGalleryCell.h"
#include "detail/rows/JVInfoResourceCell.h"
#include "media/JVInfoGalleryImageView.h"
#include "model/Info.h"
#include "model/Resource.h"
#include "model/VoteItem.h"
#include "api/RunInfo.h"
#include "pf/graphics/TextLayout.h"
#include "ui/CreateRichAttributeLabelFrowString.h"
#include "ui/ScreenServices.h"

using namespace detailtest;

namespace {

pf::Ref<Info> info(const std::string& json) {
    auto v = pf::Json::parse(std::string_view(json));
    EXPECT_TRUE(v.has_value()) << json;
    return v ? Info::infoWithDictionary(*v) : nullptr;
}

std::string pictures(int n) {
    std::string out = "[";
    for (int i = 0; i < n; ++i)
        out += std::string(i ? "," : "") + R"({"url":"http://img.example/)" + std::to_string(i) + R"(.png"})";
    return out + "]";
}

std::string gallery(int pictures_, const std::string& title, const std::string& text, bool resource) {
    return R"({"infoType":26,"title":")" + title + R"(","bList":[{"resType":26,"text":")" + text + R"(","gallery":)" +
           pictures(pictures_) + "}]" + (resource ? R"(,"resource":{"resId":"r","title":"t","desc":"d"})" : "") + "}";
}

float contentHeight(const std::string& text, bool rich) {
    return CreateRichAttributeLabelFrowString::sharedInstance().calculationOHALabelHeight(
        text, rich, int32_t(TimelineTheme::fontSize("kTimelineContentSize")), 290);
}

struct RowsTest : BlockTableTest {
    void SetUp() override {
        BlockTableTest::SetUp();
        ScreenServices::currentRunInfo().setInTextOnlyMode(true);
    }
    void TearDown() override {
        ScreenServices::currentRunInfo().setInTextOnlyMode(false);
        BlockTableTest::TearDown();
    }
    // The row in the window at the top, laid out.
    template <class Cell>
    void place(const pf::Ref<Cell>& cell) {
        cell->setFrame(pf::Rect(0, 64, 320, cell->frame().size.height));
        ui.window().addSubview(cell);
        ui.layout();
    }
};

}  // namespace

TEST_F(RowsTest, GalleryRowHeights) {
    const float title = pf::TextLayout::sizeOfString("冠军之夜", pf::Font::systemFont(21), 290).height;
    const float text = contentHeight("图集说明", false);
    const struct {
        std::string json;
        float height;
    } cases[] = {
        {gallery(3, "", "", true), 315 + 5},
        {gallery(3, "", "", false), 315 + 10},
        {gallery(3, "冠军之夜", "", true), title + 10 + 315 + 5},
        {gallery(3, "冠军之夜", "图集说明", false), title + 10 + 315 + text + 10 + 10},
        // Not a gallery, or a gallery whose first block is another kind: no row.
        {R"({"infoType":20,"bList":[{"resType":26,"gallery":[{"url":"a"}]}]})", 0},
        {R"({"infoType":26,"bList":[{"resType":20,"text":"x"}]})", 0},
        {R"({"infoType":26,"bList":[]})", 0},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(JVInfoGalleryCell::heightWithInfo(info(c.json)), c.height) << c.json;
}

TEST_F(RowsTest, GalleryRowStartsAtTheSecondPictureAndLaysOutItsTexts) {
    auto several = info(gallery(4, "", "图集说明", false));
    auto row = JVInfoGalleryCell::cellWithInfo(several, *table->table);
    place(row);
    EXPECT_EQ(row->flowCover()->numberOfItems(), 4);
    EXPECT_EQ(row->flowCover()->currentItemIndex(), 1);
    EXPECT_EQ(row->indexLabel()->text(), "2/4");
    EXPECT_TRUE(row->titleLabel()->isHidden());
    EXPECT_FLOAT_EQ(row->contentLabel()->frame().origin.y, 315);
    // Without a resource the row closes the section with the stretchable footer.
    EXPECT_TRUE(row->backgroundImageView()->image()->isResizable());
    // In text-only mode every picture is the default one and nothing is fetched.
    for (const auto& [index, view] : row->flowCover()->visibleItemViews()) {
        auto tile = pf::cast<JVInfoGalleryImageView>(view);
        ASSERT_TRUE(tile);
        EXPECT_FALSE(tile->download());
        ASSERT_TRUE(tile->imageView()->image());
        EXPECT_EQ(tile->imageView()->image()->size(), TimelineTheme::image("photo_default")->size());
        EXPECT_TRUE(tile->failedImageView()->isHidden());
    }

    auto titled = info(gallery(1, "冠军之夜", "图集说明", true));
    row = JVInfoGalleryCell::cellWithInfo(titled, *table->table);
    const float title = pf::TextLayout::sizeOfString("冠军之夜", pf::Font::systemFont(21), 290).height;
    EXPECT_EQ(row->flowCover()->currentItemIndex(), 0);
    EXPECT_EQ(row->indexLabel()->text(), "1/1");
    EXPECT_FALSE(row->titleLabel()->isHidden());
    EXPECT_FLOAT_EQ(row->titleLabel()->frame().origin.y, 315);
    EXPECT_FLOAT_EQ(row->contentLabel()->frame().origin.y, 315 + title + 10);
    EXPECT_FALSE(row->backgroundImageView()->image()->isResizable());  // a resource row follows
}

TEST_F(RowsTest, GalleryRowBadgeFollowsTheCarouselAndATapReachesTheDelegate) {
    struct Taps : pf::Object, JVInfoGalleryCellDelegate {
        std::vector<std::string> heard;
        void imageDidClickAtIndex(int32_t i, const std::vector<pf::Ref<ImageItem>>& g, JVInfoGalleryCell&) override {
            heard.push_back(std::to_string(i) + "/" + std::to_string(g.size()));
        }
    };
    auto taps = pf::make<Taps>();
    auto row = JVInfoGalleryCell::cellWithInfo(info(gallery(5, "", "", false)), *table->table);
    row->setDelegate(taps);
    place(row);
    // The cover-flow options of the row: fade beyond half an item over two.
    EXPECT_NEAR(row->flowCover()->alphaForOffset(0.5f), 1, 1e-5);
    EXPECT_NEAR(row->flowCover()->alphaForOffset(1.5f), 0.5, 1e-5);
    ui.drag({300, 64 + 140}, {40, 64 + 140}, 0.2, 4);  // a fling to the left
    ui.advance(3);
    const int current = row->flowCover()->currentItemIndex();
    EXPECT_GT(current, 1);
    EXPECT_EQ(row->flowCover()->scrollOffset(), float(current));
    EXPECT_EQ(row->indexLabel()->text(), std::to_string(current + 1) + "/5");
    ASSERT_TRUE(ui.tap(row->flowCover()->itemViewAtIndex(current)));
    EXPECT_EQ(taps->heard, (std::vector<std::string>{std::to_string(current) + "/5"}));
}

TEST_F(RowsTest, ResourceRowChoicesAndTheChosenLine) {
    const std::string desc = "选择你想要的卡组攻略，我们会把最新的打法推送给你。";
    const float d = contentHeight(desc, true);
    auto resource = Resource::resourceWithDictionary(*pf::Json::parse(
        R"({"resId":"r1","title":"卡组攻略","desc":")" + desc +
        R"(","itemList":[{"itemId":"a","title":"快攻"},{"itemId":"b","title":"控制"},{"itemId":"c","title":"中速"}]})"));
    EXPECT_FLOAT_EQ(JVInfoResourceCell::heightWithResource(resource), 32 + d + 3 + 31 + 5);
    auto row = pf::make<JVInfoResourceCell>();
    row->prepareWithResource(resource);
    row->setFrame(pf::Rect(0, 0, 320, JVInfoResourceCell::heightWithResource(resource)));  // as the table sizes it
    place(row);
    EXPECT_FALSE(row->button1()->isHidden());
    EXPECT_FALSE(row->button2()->isHidden());
    EXPECT_FLOAT_EQ(row->button1()->frame().origin.y, 32 + d + 3);
    EXPECT_FLOAT_EQ(row->button2()->frame().origin.y, 32 + d + 3);
    EXPECT_EQ(row->button2()->titleForState(pf::Control::StateNormal), "控制");  // only the first two offered
    EXPECT_TRUE(row->selectedView()->isHidden());
    EXPECT_EQ(detailtest::rect(row->bgImageView()->frame()), detailtest::rect(row->contentView()->bounds()));
    ui.writePNG(pftest::UiDriver::artifactsDir() + "/screens/JVInfoResourceCell-open.png");

    // The second item chosen: one line in the buttons' place.
    resource->resourceItems()->at(1)->setSelected(true);
    row->prepareWithResource(resource);
    EXPECT_TRUE(row->button1()->isHidden());
    EXPECT_TRUE(row->button2()->isHidden());
    EXPECT_FALSE(row->selectedView()->isHidden());
    EXPECT_EQ(detailtest::rect(row->selectedView()->frame()), detailtest::rect(pf::Rect(15, 32 + d + 3, 290, 31)));
    EXPECT_EQ(row->selectedLabel()->text(), "控制 卡组攻略");
    // An item chosen beyond the second is not found: the buttons stay.
    resource->resourceItems()->at(1)->setSelected(false);
    resource->resourceItems()->at(2)->setSelected(true);
    row->prepareWithResource(resource);
    EXPECT_FALSE(row->button1()->isHidden());
    EXPECT_TRUE(row->selectedView()->isHidden());

    // Without title and description the choices sit at 5; without items there are none.
    auto bare = Resource::resourceWithDictionary(
        *pf::Json::parse(R"({"resId":"r2","itemList":[{"itemId":"a","title":"是"},{"itemId":"b","title":"否"}]})"));
    EXPECT_FLOAT_EQ(JVInfoResourceCell::heightWithResource(bare), 41);
    row->prepareWithResource(bare);
    EXPECT_FLOAT_EQ(row->button1()->frame().origin.y, 5);
    EXPECT_TRUE(row->titleLabel()->isHidden());
    EXPECT_TRUE(row->descLabel()->isHidden());
    auto empty = Resource::resourceWithDictionary(*pf::Json::parse(R"({"resId":"r3","title":"t"})"));
    EXPECT_FLOAT_EQ(JVInfoResourceCell::heightWithResource(empty), 32 + 31 + 5);
    row->prepareWithResource(empty);
    EXPECT_TRUE(row->button1()->isHidden() && row->button2()->isHidden() && row->selectedView()->isHidden());
}
