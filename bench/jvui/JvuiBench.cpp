/*
 * Times four steps that each timeline post goes through, all on one fixed sample post: parsing its
 * markup into an attributed string with a fresh parser each iteration, computing its label height
 * through the shared builder, two theme lookups by key, and building a sized image URL. The shared
 * instances are fetched once before each loop, so only their calls are timed.
 */
#include <benchmark/benchmark.h>

#include "ui/CreateRichAttributeLabelFrowString.h"
#include "ui/Escaped.h"
#include "ui/MarkupParser.h"
#include "ui/ThemeManager.h"

namespace {
// The sample mixes mentions, bracketed tokens (some holding URLs), a bare web address, a
// hashtag-style run and emoji, so that each kind of markup the parser handles turns up at least
// once.
const std::string kPost =
    "今天 @小明 发了一张图 [图:http://a.cn/1.jpg] 还有链接 www.k5.cn 和表情[微笑]，#话题# 一起来看看吧，"
    "这段文字足够长可以折成好几行 [视:http://v.cn/a.mp4] 😀😀 [大笑] 最后@小红";

void BM_MarkupParse(benchmark::State& state) {
    for (auto _ : state) {
        MarkupParser parser;
        benchmark::DoNotOptimize(parser.getAttributeStringFromMarkup(kPost));
    }
}
BENCHMARK(BM_MarkupParse);

void BM_PostHeight(benchmark::State& state) {
    auto& builder = CreateRichAttributeLabelFrowString::sharedInstance();
    for (auto _ : state) benchmark::DoNotOptimize(builder.calculationOHALabelHeight(kPost, true, 15, 290));
}
BENCHMARK(BM_PostHeight);

void BM_ThemeLookups(benchmark::State& state) {
    auto& theme = ThemeManager::sharedInstance();
    for (auto _ : state) {
        benchmark::DoNotOptimize(theme.getColorDicWithKey("kTimelineContentColor"));
        benchmark::DoNotOptimize(theme.fontsizeWithIdentifier("kTimelineContentSize"));
    }
}
BENCHMARK(BM_ThemeLookups);

void BM_SizedImageUrl(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Escaped::imageURLWithUnescapedString("http://img.example/a/b/c.jpg", {50, 50}, 2));
}
BENCHMARK(BM_SizedImageUrl);
}  // namespace

BENCHMARK_MAIN();
