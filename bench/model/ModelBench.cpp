// A timeline page is built on the parse queue, and every summary measures its text with the
// default plain-text measurer there: a page of 20 summaries of mixed kinds, and an info detail
// with its blocks.
#include <benchmark/benchmark.h>

#include "pf/foundation/Json.h"
#include "model/Info.h"
#include "model/InfoSummary.h"

namespace {

// Builds `count` timeline-item dictionaries; infoType cycles through six kinds by i % 6, so a page
// of 20 holds kinds 10 and 20 four times each and the other four kinds three times each.
pf::Array timelinePage(int count) {
    pf::Array list;
    const int kinds[] = {10, 20, 21, 24, 25, 28};
    for (int i = 0; i < count; ++i) {
        // Each infoId is 9000000000 + i, sent as a string, with non-ASCII title and digest text so
        // measuring sees mixed scripts.
        pf::Dictionary item{
            {"infoId", pf::Value(std::to_string(9000000000LL + i))},
            {"infoType", kinds[i % 6]},
            {"user", pf::Value(pf::Dictionary{{"userId", pf::Value("u" + std::to_string(i))},
                                              {"nickname", pf::Value("玩家")}})},
            {"title", pf::Value("英雄联盟全球总决赛 第" + std::to_string(i) + "场")},
            {"digest",
             pf::Value("今天的比赛非常精彩，双方在第三局打出了本届赛事最长的一波团战。 The match went long.")},
            {"time", int64_t(1700000000000) + i},
            {"commentCount", i},
            {"praiseCount", i * 2},
            {"images",
             pf::Value(pf::Array{pf::Value(pf::Dictionary{{"url", pf::Value("https://img.example/1.jpg")}})})},
        };
        // Every sixth item (i = 0, 6, 12, 18 for a page of 20, all of kind 10) also carries a
        // nested "info" of type 21, so the nested-summary path is part of the work.
        if (i % 6 == 0) item.set("info", pf::Value(pf::Dictionary{{"infoType", 21}, {"title", pf::Value("原文")}}));
        list.push_back(pf::Value(std::move(item)));
    }
    return list;
}

void BM_TimelinePage(benchmark::State& state) {
    // The page is built once, before timing, so only turning dictionaries into summaries is
    // measured.
    const pf::Array page = timelinePage(int(state.range(0)));
    for (auto _ : state) {
        for (const pf::Value& item : page) benchmark::DoNotOptimize(InfoSummary::infoSummaryWithDictionary(item));
    }
    // Iterations times page size, so the reported rate is summaries per second, not pages.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TimelinePage)->Arg(20);

void BM_InfoDetail(benchmark::State& state) {
    pf::Array blocks;
    // Thirty blocks, every third one (i = 0, 3, …, 27, ten in all) of resType 21 and the rest 20,
    // each with text and an image.
    for (int i = 0; i < 30; ++i) {
        blocks.push_back(pf::Value(pf::Dictionary{
            {"resType", i % 3 == 0 ? 21 : 20},
            {"text", pf::Value("一段正文，说明这一局的经过和双方的选择。 A paragraph of the article.")},
            {"image", pf::Value(pf::Dictionary{{"url", pf::Value("https://img.example/b.jpg")}, {"width", 640}})}}));
    }
    const pf::Value info(pf::Dictionary{{"infoType", 20}, {"title", pf::Value("标题")}, {"bList", pf::Value(blocks)}});
    // Only Info::infoWithDictionary on the prebuilt value is timed; DoNotOptimize keeps its result
    // from being discarded.
    for (auto _ : state) benchmark::DoNotOptimize(Info::infoWithDictionary(info));
}
BENCHMARK(BM_InfoDetail);

}  // namespace

BENCHMARK_MAIN();
