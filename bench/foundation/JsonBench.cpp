// Decoding list replies: about 1 MB of 25-item pages of news items (whole:1), and one page alone
// (whole:0), parsed into pf::Value, next to simdjson's own DOM parse of the same bytes (the floor
// under ours, which builds on it).
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <random>
#include <string>

#include "pf/foundation/Json.h"

namespace {

// Pool of 25 words mixing multi-byte UTF-8 text, ASCII and full-width punctuation, so the
// generated strings are mostly non-ASCII.
const char* const kWords[] = {"足球",  "英超", "曼联", "比赛", "进球", "球迷", "教练", "转会", "冠军",
                              "联赛",  "精彩", "瞬间", "今天", "新闻", "评论", "直播", "赛季", "首发",
                              "Messi", "NBA",  "2:1",  "，",   "！",   "“",    "”"};

// Concatenates n words with no separator, each picked by random() % 25; n of 0 gives an empty
// string.
std::string words(std::mt19937& random, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += kWords[random() % (sizeof kWords / sizeof *kWords)];
    return s;
}

// Builds one news item as a JSON object with a nested author object, a two-entry tags array and an
// images array. publishTime comes from the id: infoId 3000000 gives 1500000000000 + 2991000000 =
// 1502991000000. score is (random() % 500) / 100.0, so 0 to 4.99, written by to_string with six
// decimals, e.g. "3.170000".
std::string item(std::mt19937& random, int64_t infoId) {
    std::string s =
        "{\"infoId\":" + std::to_string(infoId) + ",\"type\":" + std::to_string(random() % 11 + 1) + ",\"title\":\"" +
        words(random, 10) + "\",\"summary\":\"" + words(random, 30) +
        "\",\"source\":\"新浪体育\",\"url\":\"https://news.example.com/info/" + std::to_string(infoId) +
        ".html\",\"publishTime\":" + std::to_string(1500000000000LL + infoId * 997) +
        ",\"commentCount\":" + std::to_string(random() % 5000) + ",\"upCount\":" + std::to_string(random() % 900) +
        ",\"downCount\":" + std::to_string(random() % 90) + ",\"hot\":" + (random() % 2 ? "true" : "false") +
        ",\"score\":" + std::to_string((random() % 500) / 100.0) +
        ",\"author\":{\"uid\":" + std::to_string(10000000 + random() % 9000000) + ",\"nickname\":\"" +
        words(random, 2) + "\",\"avatar\":\"https://img.example.com/avatar/" + std::to_string(random()) +
        ".jpg\",\"level\":" + std::to_string(random() % 20) + ",\"vip\":false,\"sign\":null}" + ",\"tags\":[\"" +
        words(random, 1) + "\",\"" + words(random, 1) + "\"],\"images\":[";
    // Zero to three images per item, so item lengths vary.
    int images = int(random() % 4);
    for (int i = 0; i < images; ++i) {
        std::string id = std::to_string(random());
        // A comma only between entries keeps the array valid JSON.
        if (i) s += ',';
        s += "{\"url\":\"https://img.example.com/news/" + id + ".jpg\",\"thumb\":\"https://img.example.com/news/" + id +
             "_s.jpg\",\"width\":" + std::to_string(320 + random() % 960) +
             ",\"height\":" + std::to_string(240 + random() % 720) + ",\"size\":" + std::to_string(random() % 400000) +
             ",\"desc\":\"" + words(random, 4) + "\"}";
    }
    return s + "]}";
}

// Built on the first call only (a function-local static) with the fixed seed 2024, so every
// benchmark run parses the same bytes.
const std::string& reply() {
    static const std::string r = [] {
        std::mt19937 random(2024);
        std::string s = "{\"code\":0,\"msg\":\"成功\",\"data\":{\"pages\":[";
        int64_t infoId = 3000000;
        // The size test runs before each page, so whole 25-item pages are added until the text
        // reaches 1 << 20 = 1048576 bytes; the last page carries it a little past 1 MiB.
        for (int page = 1; s.size() < (1u << 20); ++page) {
            if (page > 1) s += ',';
            s += "{\"page\":" + std::to_string(page) + ",\"pageSize\":25,\"hasMore\":true,\"items\":[";
            for (int i = 0; i < 25; ++i) {
                if (i) s += ',';
                // infoId keeps counting across pages from 3000000, so every item in the reply has
                // its own id.
                s += item(random, infoId++);
            }
            s += "]}";
        }
        return s + "],\"serverTime\":1500000000000}}";
    }();
    return r;
}

// One 25-item page alone, the size of a usual list reply.
const std::string& page() {
    // Uses a different seed (7) and ids 4000000 to 4000024, so its bytes are not a slice of
    // reply().
    static const std::string p = [] {
        std::mt19937 random(7);
        std::string s = "{\"code\":0,\"msg\":\"成功\",\"data\":{\"page\":1,\"pageSize\":25,\"items\":[";
        for (int i = 0; i < 25; ++i) {
            if (i) s += ',';
            s += item(random, 4000000 + i);
        }
        return s + "]}}";
    }();
    return p;
}

// A nonzero argument selects the whole reply of about 1 MiB and 0 selects the single page,
// matching the "whole" argument name.
const std::string& input(benchmark::State& state) { return state.range(0) ? reply() : page(); }

// Parses the same text afresh on each iteration; throughput is reported in input bytes per second.
void BM_PfJsonParse(benchmark::State& state) {
    const std::string& text = input(state);
    for (auto _ : state) {
        auto v = pf::Json::parse(text);
        benchmark::DoNotOptimize(v);
        if (!v) state.SkipWithError("parse failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_PfJsonParse)->ArgName("whole")->Arg(1)->Arg(0);

// The padded copy is made once outside the loop because simdjson needs padding after the input.
// The parser is reused, so its internal buffers are allocated on the first parse and only reused
// after that.
void BM_SimdjsonDomParse(benchmark::State& state) {
    simdjson::padded_string text(input(state));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        // root refers into the parser's buffers and stays valid only until the next parse with
        // that parser.
        auto err = parser.parse(text).get(root);
        benchmark::DoNotOptimize(root);
        if (err) state.SkipWithError("parse failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_SimdjsonDomParse)->ArgName("whole")->Arg(1)->Arg(0);

// Parses the whole reply once outside the timed loop, so only serialization is timed. Throughput
// is counted against the input's size, not the output's, so the figure can be compared directly
// with the parse benchmarks.
void BM_PfJsonWrite(benchmark::State& state) {
    pf::Value v = *pf::Json::parse(reply());
    for (auto _ : state) {
        std::string out = pf::Json::write(v);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(reply().size()));
}
BENCHMARK(BM_PfJsonWrite);

}  // namespace

BENCHMARK_MAIN();
