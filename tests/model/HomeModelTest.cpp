/*
 * Round-trips home-screen models through the keyed archiver with the shared roundTrip helper, and
 * checks which fields come back and how missing or null input reads. Each model is first built
 * from a JSON reply, so every test covers the dictionary factory and the archive together.
 */
#include "ModelTestSupport.h"
#include "model/HeadInfo.h"
#include "model/InfoBanner.h"
#include "model/RecommendInfoSummary.h"

TEST(HomeModels, HeadInfoArchivesEveryFieldAndAMissingSummaryAsNone) {
    auto head = HeadInfo::headInfoWithDictionary(json(R"({"infoId":"1","imageUrl":"i","title":"t",
        "sourceId":"s","sourceName":"n","summary":null})"));
    auto back = roundTrip(head);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->infoId(), "1");
    EXPECT_EQ(back->imageUrl(), "i");
    EXPECT_EQ(back->title(), "t");
    // The reply's "summary" was null, so desc() is an empty string after the archive; the next
    // check shows that a present "summary" fills desc().
    EXPECT_EQ(back->desc(), "");
    EXPECT_EQ(back->sourceId(), "s");
    EXPECT_EQ(back->sourceName(), "n");
    EXPECT_EQ(HeadInfo::headInfoWithDictionary(json(R"({"summary":"d"})"))->desc(), "d");
    // An empty value is not a dictionary, so the factory gives no object rather than an empty one.
    EXPECT_EQ(HeadInfo::headInfoWithDictionary(pf::Value()), nullptr);
}

TEST(HomeModels, BannerTypeFromTextSurvivesTheArchive) {
    auto banner = InfoBanner::bannerWithDictionary(json(R"({"infoId":"9","infoType":"24","text":"T","imageUrl":"I"})"));
    // "24" arrives as text and is already the number 24 before archiving.
    EXPECT_EQ(banner->infoType(), 24);
    auto back = roundTrip(banner);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->infoType(), 24);
    EXPECT_EQ(back->bannerText(), "T");
    EXPECT_EQ(back->bannerImage(), "I");
}

TEST(HomeModels, ArraysOfModelsRoundTripAsStored) {
    auto news = RecommendInfoSummary::summaryWithDictionary(json(R"({"infoId":"1","slug":"s","title":"no fallback"})"));
    auto noSlug = RecommendInfoSummary::summaryWithDictionary(json(R"({"infoId":"2","title":"t"})"));
    // Without a "slug" the subtitle stays empty; the title is not used in its place.
    EXPECT_EQ(noSlug->subtitle(), "");
    // The whole array is archived as one value, so each element must come back as its own
    // RecommendInfoSummary.
    pf::Data bytes = pf::KeyedArchiver::archivedData(pf::Value(pf::Array{pf::Value(news), pf::Value(noSlug)}));
    auto back = pf::KeyedUnarchiver::unarchiveObject(bytes);
    ASSERT_TRUE(back && back->isArray());
    auto first = (*back)[0].as<RecommendInfoSummary>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->subtitle(), "s");
    EXPECT_EQ((*back)[1].as<RecommendInfoSummary>()->infoId(), "2");
}
