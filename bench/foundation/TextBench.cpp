// Text paths that run for every label the rich-text layout measures: UTF-16 counting and index
// conversion, token scanning with the markup regex, and date text of list cells.
#include <benchmark/benchmark.h>

#include <string>

#include "pf/foundation/DateFormat.h"
#include "pf/foundation/Regex.h"
#include "pf/foundation/Text.h"

namespace {

// Each repeat appends one segment holding CJK text, a bracketed token, ASCII words, an emoji
// outside the BMP (two UTF-16 units) and a URL; an argument of 64 gives 64 segments.
std::string sampleText(size_t repeats) {
    std::string s;
    for (size_t i = 0; i < repeats; ++i) s += "今天的比赛太精彩了[微笑] great game \U0001F600 http://x.cn/a?b=1 ";
    return s;
}

void BM_Utf16Length(benchmark::State& state) {
    std::string s = sampleText(size_t(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(pf::text::utf16Length(s));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}
BENCHMARK(BM_Utf16Length)->Arg(1)->Arg(64);

void BM_SubstringAtEnd(benchmark::State& state) {
    std::string s = sampleText(size_t(state.range(0)));
    // n counts UTF-16 units. The range covers the last 10 units, which needs n >= 10; one segment
    // already holds more than that.
    int64_t n = pf::text::utf16Length(s);
    for (auto _ : state) benchmark::DoNotOptimize(pf::text::substring(s, pf::Range(n - 10, 10)));
}
BENCHMARK(BM_SubstringAtEnd)->Arg(1)->Arg(64);

void BM_MarkupTokens(benchmark::State& state) {
    std::string s = sampleText(size_t(state.range(0)));
    // Compiled once outside the loop. The pattern matches a bracketed run with no ']' and no
    // whitespace inside, as in the bracketed token of each segment.
    auto re =
        pf::Regex::compile("\\[([^\\]\\s]+)\\]", pf::Regex::CaseInsensitive | pf::Regex::DotMatchesLineSeparators);
    for (auto _ : state) benchmark::DoNotOptimize(re->matches(s));
}
BENCHMARK(BM_MarkupTokens)->Arg(1)->Arg(64);

void BM_PercentEncode(benchmark::State& state) {
    // Fixed at 4 segments, so this benchmark takes no argument.
    std::string s = sampleText(4);
    for (auto _ : state)
        benchmark::DoNotOptimize(pf::text::percentEncode(s, pf::text::AllowedCharacters::urlQueryValue()));
}
BENCHMARK(BM_PercentEncode);

void BM_DateText(benchmark::State& state) {
    pf::Date d(1700000000.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(pf::DateFormat::format(d, "MM-dd HH:mm", "en_US_POSIX", "Asia/Shanghai"));
}
BENCHMARK(BM_DateText);

}  // namespace

BENCHMARK_MAIN();
