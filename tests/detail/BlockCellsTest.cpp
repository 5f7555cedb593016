// The info-block cells of the detail screen: the factory's table of classes and heights, a class
// registered from outside, row backgrounds, the text and picture cells' heights and layout, the
// picture tap in both image modes, and the picture placeholder's geometry.
#include <gtest/gtest.h>

#include "DetailTestSupport.h"
#include "api/RunInfo.h"
#include "detail/blocks/JVInfoBlockCellFactory.h"
#include "detail/blocks/JVPictureInfoBlockCell.h"
#include "detail/blocks/JVTextInfoBlockCell.h"
#include "model/InfoTextMeasurer.h"
#include "ui/ScreenServices.h"

using namespace detailtest;

namespace {

// A cell class of another subsystem, registered for a type of its own.
class OutsideBlockCell : public JVInfoBlockCell {
public:
    // The name handed to the base constructor is the same one under which the class is registered
    // and dequeued below.
    OutsideBlockCell() : JVInfoBlockCell("OutsideBlockCell") {}
    // Answers 61 only for a block of type 77, and 0 for any other type or a null block; the
    // factory table expects 61 for resType 77.
    static float heightWithBlock(const pf::Ref<InfoBlock>& b) { return b && b->blockType() == 77 ? 61 : 0; }
    static pf::Ref<OutsideBlockCell> cellWithBlock(const pf::Ref<InfoBlock>& b, pf::TableView& t) {
        // Any other block, or a null one, gets no cell rather than a cell of this class.
        return b && b->blockType() == 77 ? dequeue<OutsideBlockCell>(t, "OutsideBlockCell") : nullptr;
    }
};
// The lambda runs once during static initialization, before main and so before any test here; the
// bool only gives it a place to run.
const bool kOutsideRegistered = [] {
    // Registering the class by name comes before tying it to type 77, so the factory can find it
    // by name when a type-77 block arrives.
    pf::ClassRegistry::addAs<OutsideBlockCell, JVInfoBlockCell>("OutsideBlockCell");
    JVInfoBlockCellFactory::registerCellClass<OutsideBlockCell>("OutsideBlockCell", 77);
    return true;
}();

}  // namespace

// Each case gives the class name the factory must choose, an exact height when it is 0 or more,
// and a marker when it is negative: -1 asks only for a height above 5, and -2 checks neither the
// height nor the built cell's class.
TEST_F(BlockTableTest, FactoryClassesAndHeights) {
    const struct {
        const char* json;
        const char* cellClass;
        float height;  // < 0: only positive
    } cases[] = {
        {R"({"resType":10,"text":"讨论正文"})", "", 0},
        {R"({"resType":99,"text":"不认识的块"})", "", 0},
        {R"({"resType":20,"text":"正文"})", "JVTextInfoBlockCell", -1},
        {R"({"resType":21,"image":{"url":"http://img.example/a.jpg","width":640,"height":480}})",
         "JVPictureInfoBlockCell", 217 + 10},
        {R"({"resType":21,"text":""})", "JVPictureInfoBlockCell", 10},
        {R"({"resType":41,"text":"竞猜"})", "JVBetsInfoBlockCell", -2},
        {R"({"resType":77,"text":"外来的块"})", "OutsideBlockCell", 61},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto b = block(c.json);
        ASSERT_TRUE(b);
        EXPECT_EQ(JVInfoBlockCellFactory::cellClassForBlock(b), c.cellClass);
        const float h = JVInfoBlockCellFactory::cellHeightWithBlock(b);
        // Example: the 640 by 480 picture expects 217 + 10, and 217 is 480 * 290 / 640 = 217.5
        // taken down, as the no-size case further on also floors.
        if (c.height >= 0) {
            EXPECT_FLOAT_EQ(h, c.height);
        } else if (c.height == -1) {
            EXPECT_GT(h, 5);
        }
        auto cell = JVInfoBlockCellFactory::cellWithBlock(b, *table->table);
        // An empty class name (resType 10 and the unknown 99) means the factory must build no cell
        // at all.
        if (std::string(c.cellClass).empty()) {
            EXPECT_FALSE(cell);
        } else if (c.height != -2) {
            EXPECT_EQ(cell ? cell->className() : "", c.cellClass);
        }
    }
    // A null block gets the empty class name.
    EXPECT_EQ(JVInfoBlockCellFactory::cellClassForBlock(nullptr), "");
}

// Of three text rows only the third is the last cell, and only its background picture is
// resizable; every row's background holds exactly one image view that fills the cell's bounds.
TEST_F(BlockTableTest, LastRowGetsTheStretchableFooter) {
    table->show({block(R"({"resType":20,"text":"第一段"})"), block(R"({"resType":20,"text":"第二段"})"),
                 block(R"({"resType":20,"text":"最后一段"})")});
    for (int32_t row = 0; row < 3; ++row) {
        auto cell = table->cell(row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->isLastCell(), row == 2);
        auto background = cell->backgroundView();
        ASSERT_TRUE(background && background->subviews().size() == 1u);
        auto image = pf::cast<pf::ImageView>(background->subviews()[0]);
        ASSERT_TRUE(image && image->image());
        EXPECT_EQ(image->image()->isResizable(), row == 2) << row;
        EXPECT_EQ(image->frame().size, cell->bounds().size);
    }
}

TEST_F(BlockTableTest, PictureHeightsAndLayout) {
    auto withText = block(
        R"({"resType":21,"text":"赛前合影","image":{"url":"http://img.example/a.jpg","width":640,"height":480}})");
    auto bare = block(R"({"resType":21,"image":{"url":"http://img.example/b.jpg","width":640,"height":480}})");
    auto textOnly = block(R"({"resType":21,"text":"没有图片的段落"})");
    ASSERT_TRUE(withText && bare && textOnly);
    EXPECT_FLOAT_EQ(JVPictureInfoBlockCell::properImageHeightOfBlock(withText), 217);
    // Text and picture together add 20 on top of both; the picture alone adds 10 and the text
    // alone adds 10, so the second 10 appears only when both are present.
    EXPECT_FLOAT_EQ(JVPictureInfoBlockCell::heightWithBlock(withText), withText->textHeight() + 217 + 20);
    EXPECT_FLOAT_EQ(JVPictureInfoBlockCell::heightWithBlock(bare), 217 + 10);
    EXPECT_FLOAT_EQ(JVPictureInfoBlockCell::heightWithBlock(textOnly), textOnly->textHeight() + 10);
    // No size from the server: 320 by 190, scaled into the column.
    EXPECT_FLOAT_EQ(JVPictureInfoBlockCell::properImageHeightOfBlock(block(R"({"resType":21,"image":{"url":"x"}})")),
                    std::floor(190.f * 290 / 320));
    // A block that is not a picture block has no image height.
    EXPECT_FLOAT_EQ(JVPictureInfoBlockCell::properImageHeightOfBlock(block(R"({"resType":20,"text":"a"})")), 0);

    table->show({withText, bare, textOnly});
    auto first = table->cell<JVPictureInfoBlockCell>(0);
    auto second = table->cell<JVPictureInfoBlockCell>(1);
    auto third = table->cell<JVPictureInfoBlockCell>(2);
    ASSERT_TRUE(first && second && third);
    // With text, the image sits 15 from the left and 15 below the label's height, at the column
    // width of 290.
    EXPECT_EQ(first->imgView()->frame(), pf::Rect(15, first->label()->frame().size.height + 15, 290, 217));
    EXPECT_FALSE(second->label()->isHidden() && second->imgView()->frame().origin.y != 5);
    // Without text, the label is hidden and the image moves up to y 5.
    EXPECT_EQ(second->imgView()->frame(), pf::Rect(15, 5, 290, 217));
    EXPECT_TRUE(second->label()->isHidden());
    EXPECT_TRUE(third->imgView()->isHidden());
    EXPECT_FALSE(third->label()->isHidden());
    picture("JVPictureInfoBlockCell-rows");
}

// The same tap is tried in picture mode and in text-only mode; the mode is a shared run setting,
// so it is put back to pictures at the end for the tests that follow.
TEST_F(BlockTableTest, PictureTapHandsBothUrlsInEveryImageMode) {
    for (bool textOnly : {false, true}) {
        SCOPED_TRACE(textOnly ? "text only" : "pictures");
        ScreenServices::currentRunInfo().setInTextOnlyMode(textOnly);
        table->show({block(R"({"resType":21,"image":{"url":"http://img.example/a.jpg","width":640,"height":480}})")});
        auto cell = table->cell<JVPictureInfoBlockCell>(0);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(ui.tap(cell->coverButton()));
        ASSERT_FALSE(owner->calls.empty());
        // The owner's last call names the preview URL, then the full URL, then the image view's
        // frame, which is the bare-picture layout 15,5,290,217.
        EXPECT_EQ(owner->last(), "image " + cell->previerImageUrl() + " http://img.example/a.jpg 15,5,290,217");
        // The preview URL must be filled in and must differ from the full one, in both modes.
        EXPECT_NE(cell->previerImageUrl(), "");
        EXPECT_NE(cell->previerImageUrl(), "http://img.example/a.jpg");
        if (textOnly) {
            EXPECT_TRUE(cell->contentImageView()->image());
        }  // the placeholder
    }
    ScreenServices::currentRunInfo().setInTextOnlyMode(false);
}

// A rich paragraph is its measured text height plus 5; a title (hierarchy 1) is measured at the
// title size over 290 and gets 10 more.
TEST_F(BlockTableTest, TextAndTitleRows) {
    auto paragraph = block(R"({"resType":20,"text":"比赛第三局，@小明 打出了 #精彩操作#","isRich":true})");
    auto title = block(R"({"resType":20,"text":"第二节 决赛回顾","hierarchy":1})");
    ASSERT_TRUE(paragraph && title);
    EXPECT_FLOAT_EQ(JVTextInfoBlockCell::heightWithBlock(paragraph), paragraph->textHeight() + 5);
    EXPECT_FLOAT_EQ(JVTextInfoBlockCell::heightWithBlock(title),
                    InfoTextMeasurer::measure(title->text(), false, "kTimelineTitleSize", 290) + 10);
    table->show({title, paragraph});
    auto titleCell = table->cell<JVTextInfoBlockCell>(0);
    ASSERT_TRUE(titleCell);
    EXPECT_EQ(titleCell->label()->frame().origin, pf::Point(15, 5));
    // The title label's font is the subtitle size cut down to whole points, although the height
    // above is measured at the title size.
    EXPECT_FLOAT_EQ(titleCell->label()->font().pointSize,
                    float(int32_t(TimelineTheme::fontSize("kTimelineSubTitleSize"))));
    EXPECT_TRUE(ui.findByText("第二节 决赛回顾") || !titleCell->label()->isHidden());
    picture("JVTextInfoBlockCell-rows");
}

TEST(PicturePlaceholder, IconFitsSixPointsInsideAndIsLeftOutBelowThat) {
    auto bgOnly = JVPictureInfoBlockCell::placeHolderWithSize({290, 5});
    ASSERT_TRUE(bgOnly);
    // The top-left pixel serves as the background colour that every other pixel is compared with.
    const auto bg = bgOnly->pixelAt(0, 0);
    // At 5 high there is no room for the icon with its 6 points of margin, so every sampled pixel
    // (every 7th column, all rows) must be the background.
    for (int x = 0; x < bgOnly->pixelWidth(); x += 7)
        for (int y = 0; y < bgOnly->pixelHeight(); ++y) ASSERT_EQ(bgOnly->pixelAt(x, y), bg) << x << "," << y;

    // 290 x 20: the icon is drawn 14 high (20 - 6), centred, keeping its proportions.
    auto img = JVPictureInfoBlockCell::placeHolderWithSize({290, 20});
    ASSERT_EQ(img->size(), pf::Size(290, 20));
    // The scale turns pixel coordinates back into points.
    const float s = img->scale();
    bool iconSeen = false;
    for (int x = 0; x < img->pixelWidth(); ++x) {
        for (int y = 0; y < img->pixelHeight(); ++y) {
            if (img->pixelAt(x, y) == bg) continue;
            iconSeen = true;
            // A 14-high icon centred in 20 spans y 3 to 17; half a point of slack on each side
            // allows for smoothed edges.
            EXPECT_GE(y / s, 3 - 0.5f);
            EXPECT_LE(y / s, 17 + 0.5f);
            // Horizontally the icon must stay within 9 points either side of the centre column
            // 145.
            EXPECT_GE(x / s, 145 - 9.f);
            EXPECT_LE(x / s, 145 + 9.f);
        }
    }
    EXPECT_TRUE(iconSeen);
}
