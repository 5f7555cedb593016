// Note markup of a 100 kB article against a bare libxml2 parse and walk of the same text: the
// builder's own work (cut, print, strip) should stay within three times the parse.
#include <benchmark/benchmark.h>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <string>

#include "share/OpenPlatform/Evernote/OpenNote_Evernote.h"

namespace {

// About 100 kB of article: paragraphs with links, pictures, emphasis and a few scripts.
const std::string& article() {
    static const std::string text = [] {
        std::string s = "<html><head><title>新版本前瞻</title></head><body><div class=\"article\">";
        int i = 0;
        while (s.size() < 100 * 1024) {
            s += "<p class=\"para\">幻晶卡牌新版本下周上线 & 新增三个系列，<b>限时活动</b>开启。"
                 "<a href=\"https://k5community.example/info/" +
                 std::to_string(i) + "\" target=\"_blank\">详情</a><br><img src=\"https://img.k5community.example/" +
                 std::to_string(i) + ".jpg\" width=\"300\"></p>";
            if (++i % 40 == 0) s += "<script>var x = 1;</script><!-- ad -->";
        }
        return s + "</div></body></html>";
    }();
    return text;
}

size_t walk(const xmlNode* node) {
    size_t n = 0;
    for (; node; node = node->next) {
        ++n;
        for (const xmlAttr* a = node->properties; a; a = a->next) ++n;
        n += walk(node->children);
    }
    return n;
}

void BM_LibxmlParseAndWalk(benchmark::State& state) {
    const auto& text = article();
    for (auto _ : state) {
        htmlDocPtr doc = htmlReadMemory(text.data(), int(text.size()), nullptr, nullptr, HTML_PARSE_NOERROR);
        benchmark::DoNotOptimize(walk(xmlDocGetRootElement(doc)));
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_LibxmlParseAndWalk)->Unit(benchmark::kMillisecond);

void BM_NoteMarkup(benchmark::State& state) {
    const auto& text = article();
    for (auto _ : state) benchmark::DoNotOptimize(OpenNote_Evernote::buildEverNoteWithString(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_NoteMarkup)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
