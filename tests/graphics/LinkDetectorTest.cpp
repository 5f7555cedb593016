#include <gtest/gtest.h>

#include "pf/graphics/LinkDetector.h"

using pf::DetectedLink;
using pf::LinkDetector;
using pf::Range;
using Kind = DetectedLink::Kind;

TEST(LinkDetector, FindsLinksInATableOfTexts) {
    const struct {
        const char* text;
        std::vector<DetectedLink> links;
    } cases[] = {
        {"no links here", {}},
        {"see http://example.com/a?b=1#c now", {{Range(4, 26), "http://example.com/a?b=1#c", Kind::Web}}},
        {"HTTPS://Example.COM/Path", {{Range(0, 24), "https://example.com/Path", Kind::Web}}},
        {"访问www.baidu.com看看", {{Range(2, 13), "http://www.baidu.com", Kind::Web}}},
        {"去 example.cn/x/y. 吧", {{Range(2, 14), "http://example.cn/x/y", Kind::Web}}},
        {"(see www.a.org/path)", {{Range(5, 14), "http://www.a.org/path", Kind::Web}}},
        {"wiki http://en.wikipedia.org/wiki/C_(language), ok",
         {{Range(5, 41), "http://en.wikipedia.org/wiki/C_(language)", Kind::Web}}},
        {"写信给 someone@Mail.example.com 吧", {{Range(4, 24), "mailto:someone@mail.example.com", Kind::Email}}},
        {"mailto:a.b@c.io", {{Range(0, 15), "mailto:a.b@c.io", Kind::Email}}},
        {"电话 tel:+86-10-1234-5678。", {{Range(3, 20), "tel:+861012345678", Kind::Phone}}},
        {"two: a.com and ftp://files.b.net/x",
         {{Range(5, 5), "http://a.com", Kind::Web}, {Range(15, 19), "ftp://files.b.net/x", Kind::Web}}},
        {"local http://192.168.1.2:8080/p ok", {{Range(6, 25), "http://192.168.1.2:8080/p", Kind::Web}}},
        {"e.g. file.txt v1.2 3.14", {}},
        {"😀 www.x.com", {{Range(3, 9), "http://www.x.com", Kind::Web}}},  // the emoji counts 2
        {"end with dot www.qq.com.", {{Range(13, 10), "http://www.qq.com", Kind::Web}}},
        {"host:port example.com:8080/x", {{Range(10, 18), "http://example.com:8080/x", Kind::Web}}},
    };
    for (const auto& c : cases) {
        auto links = LinkDetector::detect(c.text);
        // A fatal assert on the count keeps the loop below from indexing past the shorter vector.
        ASSERT_EQ(links.size(), c.links.size()) << c.text;
        for (size_t i = 0; i < links.size(); ++i) {
            EXPECT_EQ(links[i].range, c.links[i].range) << c.text;
            EXPECT_EQ(links[i].url, c.links[i].url) << c.text;
            EXPECT_EQ(links[i].kind, c.links[i].kind) << c.text;
        }
    }
}
