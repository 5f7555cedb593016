// The betting hot paths: the match-list parser (JSON, models, day grouping) against a plain JSON
// parse of the same reply, and one frame of a match list of 200 matches (rows laid out and drawn).
#include <benchmark/benchmark.h>

#include <string>

#include "betting/matches/JVTable_GuessList.h"
#include "betting/parsers/BetMatchesResponseParser.h"
#include "pf/foundation/Json.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/ui/Screen.h"
#include "pf/ui/Window.h"

namespace {

std::string reply(int matches) {
    std::string list;
    const int64_t start = 1772294400000;  // a day's midnight in milliseconds
    for (int i = 0; i < matches; ++i) {
        if (i) list += ",";
        std::string id = std::to_string(i);
        list += R"({"guessingId":"m)" + id + R"(","title":"春季联赛 第)" + id +
                R"(轮","teamA":"烈焰战队","teamB":"寒霜军团",)"
                R"("rateType":1,"status":2,"betCount":12,"endTime":)" +
                std::to_string(start + int64_t(i) * 3600000) + R"(,"guessingItemList":[{"itemId":"a)" + id +
                R"(","title":"烈焰战队","rate":"1.60","joinCount":3,"points":120},)"
                R"({"itemId":"b)" +
                id +
                R"(","title":"寒霜军团","rate":"2.40","joinCount":2,"points":80}],)"
                R"("recordVOList":[{"voteTeam":"烈焰战队","point":20}]})";
    }
    return R"({"resCode":0,"data":{"leagueList":[{"leagueId":"L1","leagueName":"春季联赛"}],"guessingList":[)" + list +
           "]}}";
}

void BM_PlainJsonOf1000Matches(benchmark::State& state) {
    std::string body = reply(1000);
    for (auto _ : state) benchmark::DoNotOptimize(pf::Json::parse(body));
}
BENCHMARK(BM_PlainJsonOf1000Matches)->Unit(benchmark::kMillisecond);

void BM_ParseAndGroup1000Matches(benchmark::State& state) {
    pf::Data body = pf::Data::fromString(reply(1000));
    BetMatchesResponseParser parser;
    for (auto _ : state) benchmark::DoNotOptimize(parser.parseData(body));
}
BENCHMARK(BM_ParseAndGroup1000Matches)->Unit(benchmark::kMillisecond);

void BM_MatchListFrameOf200(benchmark::State& state) {
    BetMatchesResponseParser parser;
    auto result = parser.parseData(pf::Data::fromString(reply(200)));
    auto window = pf::make<pf::Window>(pf::Screen::main().bounds());
    window->setBackgroundColor(pf::Color::white());
    window->makeKeyAndVisible();
    auto list = JVTable_Base::create<JVTable_GuessList>(pf::Rect(0, 64, 320, 504));
    list->setNeedShowLoadMoreCell(true);
    list->setDataDict(*result->data()["BetMatches"].asDictionary());
    window->addSubview(list->tableView());
    auto ctx = pf::GraphicsContext::imageContext(window->bounds().size, pf::Screen::main().scale());
    float y = 0;
    for (auto _ : state) {
        // Each frame scrolls on, so rows are reused and filled, then the window is drawn.
        y = y > 20000 ? 0 : y + 300;
        list->tableView()->setContentOffset({0, y});
        window->layoutIfNeeded();
        window->render(*ctx);
    }
}
BENCHMARK(BM_MatchListFrameOf200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
