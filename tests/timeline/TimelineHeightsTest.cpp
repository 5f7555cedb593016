/*
 * Checks the height rules for timeline rows and for the quoted-info box by comparing computed
 * heights against sums of fixed parts. Each case parses a reply through the summary factory and
 * pins the stored title and text heights. It then asks InfoSummaryBaseCell::heightForCell or
 * InfoSummaryOriginalInfoView::getOriginalInfoHeight for the height. Tests whose text is really
 * measured (PK descriptions, recalculated quoted text) compare heights at two widths rather than
 * against constants.
 */
#include <gtest/gtest.h>

#include "pf/foundation/Json.h"
#include "model/DiscussInfoSummary.h"
#include "model/InfoSummary.h"
#include "timeline/InfoSummaryBaseCell.h"
#include "timeline/InfoSummaryOriginalInfoView.h"

namespace {

// Builds through the type factory, then pins the stored text heights so the sums are exact.
pf::Ref<InfoSummary> summary(const std::string& reply, float titleHeight = 20, float textHeight = 40) {
    auto v = pf::Json::parse(std::string_view(reply));
    EXPECT_TRUE(v.has_value()) << reply;
    // On a parse failure an empty value still goes to the factory, so the reply is reported by
    // both expectations instead of stopping the test here.
    auto s = InfoSummary::infoSummaryWithDictionary(v ? *v : pf::Value());
    EXPECT_TRUE(s) << reply;
    // The factory may return a null ref; pinning is skipped then, and the looping callers stop at
    // their ASSERT_TRUE.
    if (s) {
        s->setOriginTitleHeight(titleHeight);
        s->setHeight(textHeight);
    }
    return s;
}

// An image entry with a non-empty url; the type-21 cases with an empty url expect the bare height,
// so only this one adds the image part.
const std::string kImage = R"({"url":"http://img.example/a.jpg"})";
// Raw JSON text spliced into replies: a pk with two titled items, neither selected nor finished.
const std::string kTwoPk = R"("pk":{"itemList":[{"title":"red"},{"title":"blue"}]})";

}  // namespace

TEST(TimelineRowHeight, AddsEachPartTheSummaryHasToTheBase) {
    // Stored text height 40, so T = 50 whenever there is a text.
    const struct {
        // Each case pairs a reply with the row height expected at width 290, for example title and
        // digest on type 20 giving 90 + 50 + 42 = 182.
        std::string reply;
        float height;
    } cases[] = {
        {R"({"infoType":20})", 90},
        {R"({"infoType":20,"title":"t","digest":"d"})", 90 + 50 + 42},
        {R"({"infoType":10,"digest":"d","audios":[{}]})", 90 + 50 + 38},
        {R"({"infoType":10,"images":[{}]})", 90 + 106},
        {R"({"infoType":21,"images":[)" + kImage + R"(],"title":"t"})", 90 + 105 + 42},
        {R"({"infoType":21,"images":[{"url":""}]})", 90},
        {R"({"infoType":22,"title":"t","audios":[{}]})", 90 + 42 + 38},
        {R"({"infoType":23,"digest":"d","radios":[{}]})", 90 + 50 + 40},
        {R"({"infoType":24,"videos":[{}]})", 90 + 100},
        {R"({"infoType":25,"lives":[{}],"title":"t"})", 90 + 150 + 42},
        {R"({"infoType":26,"gallery":[{}]})", 90 + 83},
        {R"({"infoType":27,"special":{"imageUrl":"http://img.example/s.jpg","itemList":[{},{},{}]}})", 90 + 98 + 154},
        {R"({"infoType":27,"special":{"itemList":[{},{},{},{},{}]}})", 90 + 190},
        {R"({"infoType":27,"special":{"itemList":[{}]}})", 90 + 64},
        {R"({"infoType":28})", 90 + 31},
        {R"({"infoType":28,"vote":{"itemList":[{},{},{}]}})", 90 + 31 + 110},
        {R"({"infoType":28,"vote":{"itemList":[{},{"selected":true}]}})", 90 + 31 + 90},
        {R"({"infoType":28,"vote":{"finished":true,"itemList":[{}]}})", 90 + 31 + 45},
        {R"({"infoType":29,)" + kTwoPk + "}", 90 + 73},
        {R"({"infoType":29,"pk":{"itemList":[{},{"selected":true}]}})", 90 + 24 + 73},
        {R"({"infoType":29,"pk":{"finished":true}})", 90 + 24},
    };
    for (const auto& c : cases) {
        auto s = summary(c.reply);
        ASSERT_TRUE(s);
        EXPECT_FLOAT_EQ(InfoSummaryBaseCell::heightForCell(s, 290), c.height) << c.reply;
        // With the third argument true (the table's toolCells), every reply expects the same 89,
        // whatever parts it has.
        EXPECT_FLOAT_EQ(InfoSummaryBaseCell::heightForCell(s, 290, true), 89) << c.reply;
    }
}

// Width 280 here: showing the praise time lifts the bare type-20 row to 116, and adding praise
// users lifts it by 14 more, to 130.
TEST(TimelineRowHeight, PraiseRowsRaiseTheBase) {
    auto s = summary(R"({"infoType":20})");
    s->setShowPraiseTime(true);
    EXPECT_FLOAT_EQ(InfoSummaryBaseCell::heightForCell(s, 280), 116);
    s->setShowPraiseUsers(true);
    EXPECT_FLOAT_EQ(InfoSummaryBaseCell::heightForCell(s, 280), 130);
}

// The helper pins only the outer summary, so the quoted origin's heights are pinned by hand; the
// 88 is 15 + 40 + 20 + 3 + 10, the quoted type-20 box with a digest that QuotedInfoHeight expects
// at width 300.
TEST(TimelineRowHeight, DiscussionReservesTheQuotedBoxAtWidth300) {
    auto s = summary(R"({"infoType":10,"info":{"infoType":20,"title":"t","digest":"d"}})");
    auto discuss = pf::cast<DiscussInfoSummary>(s);
    ASSERT_TRUE(discuss && discuss->originInfo());
    discuss->originInfo()->setOriginTitleHeight(20);
    discuss->originInfo()->setHeight(40);
    EXPECT_FLOAT_EQ(InfoSummaryBaseCell::heightForCell(s, 290), 90 + 88 + 5);
}

// One 400-character description against a short one; the row must exceed base plus PK part and
// grow when the row narrows from 290 to 200.
TEST(TimelineRowHeight, PkViewGrowsWithTheTallerDescriptionAtTheRowWidth) {
    const std::string longText(400, 'x');
    auto s = summary(R"({"infoType":29,"pk":{"itemList":[{"desc":"short"},{"desc":")" + longText + R"("}]}})");
    float wide = InfoSummaryBaseCell::heightForCell(s, 290);
    float narrow = InfoSummaryBaseCell::heightForCell(s, 200);
    EXPECT_GT(wide, 90 + 73);
    EXPECT_GT(narrow, wide);
}

// All cases are measured at box width 300 with stored title height 20 and text height 40.
TEST(QuotedInfoHeight, UsesStoredHeightsByType) {
    // Stored title height 20, text height 40.
    const struct {
        std::string reply;
        float height;
    } cases[] = {
        {R"({"infoType":20,"digest":"d"})", 15 + 40 + 20 + 3 + 10},
        {R"({"infoType":20})", 15 + 20 + 3 + 10},
        {R"({"infoType":10,"digest":"d","audios":[{}],"images":[{}]})", 40 + 15 + 31 + 62 + 10},
        {R"({"infoType":21,"images":[)" + kImage + "]}", 77 + 20 + 5 + 10},
        {R"({"infoType":21,"images":[{"url":""}]})", 15 + 20 + 5 + 10},
        {R"({"infoType":21})", 15 + 20 + 5 + 10},
        {R"({"infoType":22,"audios":[{}]})", 20 + 20 + 33 + 10},
        {R"({"infoType":23,"digest":"d","radios":[{}]})", 20 + 20 + 40 + 40 + 10},
        {R"({"infoType":24,"videos":[{}]})", 77 + 20 + 5 + 10},
        {R"({"infoType":25,"lives":[{}]})", 15 + 20 + 5 + 148 + 10},
        {R"({"infoType":26,"gallery":[{}]})", 20 + 20 + 74 + 10},
        {R"({"infoType":27,"special":{"itemList":[{},{}]}})", 104},
        {R"({"infoType":27,"special":{"itemList":[{},{},{},{},{},{}]}})", 20 + 20 + 118 + 10},
        {R"({"infoType":28,"digest":"d","vote":{"finished":true,"itemList":[{},{},{}]}})",
         20 + 20 + 40 + 125 + 21 + 10},
        {R"({"infoType":28,"digest":"d","vote":{"itemList":[{},{},{}]}})", 20 + 20 + 40 + 110 + 21 + 10},
        {R"({"infoType":28,"vote":{"itemList":[{"selected":true}]}})", 20 + 20 + 35 + 21 + 10},
        // A PK counts the text height even without a text.
        {R"({"infoType":29,)" + kTwoPk + "}", 20 + 20 + 40 + 73 + 10},
        {R"({"infoType":29,"pk":{"itemList":[{},{"selected":true}]}})", 20 + 20 + 40 + 73 + 21 + 10},
    };
    for (const auto& c : cases) {
        auto s = summary(c.reply);
        ASSERT_TRUE(s);
        EXPECT_FLOAT_EQ(InfoSummaryOriginalInfoView::getOriginalInfoHeight(s, 300), c.height) << c.reply;
    }
    // Only the eleven kinds are summaries; any other type reserves the bare box.
    auto other = summary(R"({"infoType":20})");
    // Overriding the type after parsing gives a summary of a kind the box does not handle, which
    // expects 25.
    other->setInfoType(31);
    EXPECT_FLOAT_EQ(InfoSummaryOriginalInfoView::getOriginalInfoHeight(other, 300), 25);
}

// Stored heights are pinned to 1 so that the recalculated result (third argument true) can be told
// apart from the stored one.
TEST(QuotedInfoHeight, RecalculationMeasuresAtTheBoxWidth) {
    const std::string text(300, 'w');
    auto s = summary(R"({"infoType":23,"user":{"nickname":"nick"},"title":"t","digest":")" + text + R"("})", 1, 1);
    // At box width 220 the label and the digest are measured at 200, then 20 + 10 are added, so
    // the recalculated height depends on the measured texts.
    const float measured = InfoSummaryOriginalInfoView::calculationOHALabelHeight("@nick :t", 200) +
                           InfoSummaryOriginalInfoView::calculationOHALabelHeight(text, 200) + 20 + 10;
    EXPECT_FLOAT_EQ(InfoSummaryOriginalInfoView::getOriginalInfoHeight(s, 220, true), measured);
    EXPECT_GT(InfoSummaryOriginalInfoView::getOriginalInfoHeight(s, 220, true),
              InfoSummaryOriginalInfoView::getOriginalInfoHeight(s, 400, true));
    // Without recalculation the stored heights are used: 1 + 20 + 1 + 10 = 32.
    EXPECT_FLOAT_EQ(InfoSummaryOriginalInfoView::getOriginalInfoHeight(s, 220), 1 + 20 + 1 + 10);
    EXPECT_FLOAT_EQ(InfoSummaryOriginalInfoView::calculationOHALabelHeight("", 200), 0);
}

// Title height 0 and text height 33 pinned; the text helper returns the stored 33 whichever flag
// it gets.
TEST(TimelineRowHeight, TextHelpers) {
    auto s = summary(R"({"infoType":20,"digest":"d"})", 0, 33);
    EXPECT_FLOAT_EQ(InfoSummaryBaseCell::textHeigtOfInfoSummary(s, true), 33);
    EXPECT_FLOAT_EQ(InfoSummaryBaseCell::textHeigtOfInfoSummary(s, false), 33);
    EXPECT_EQ(InfoSummaryBaseCell::calculationOHALabelHeight("", true), 0);
    EXPECT_GT(InfoSummaryBaseCell::calculationOHALabelHeight(std::string(500, 'x'), false),
              InfoSummaryBaseCell::calculationOHALabelHeight("x", false));
    InfoSummaryBaseCell cell;
    const std::string word = "width";
    // A null string measures zero width; a larger font size gives a wider string.
    EXPECT_EQ(cell.getWidthWithString(nullptr, 14), 0);
    EXPECT_GT(cell.getWidthWithString(&word, 20), cell.getWidthWithString(&word, 10));
}
