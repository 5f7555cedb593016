#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "pf/foundation/Regex.h"
#include "pf/foundation/Text.h"

using pf::Range;
using pf::Regex;

TEST(Regex, CaptureRangesAreUtf16OffsetsOfTheOriginalText) {
    // Two emoji (four units) and a space before the first token.
    const std::string text = "\U0001F600\U0001F600 [微笑] and [ok\U00020000]!";
    auto re = Regex::compile("\\[([^\\]\\s]+)\\]", Regex::CaseInsensitive | Regex::DotMatchesLineSeparators);
    ASSERT_TRUE(re);
    EXPECT_EQ(re->numberOfCaptureGroups(), 1u);
    auto all = re->matches(text);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].range(), Range(5, 4));
    EXPECT_EQ(all[0].rangeAt(1), Range(6, 2));
    EXPECT_EQ(all[0].group(1), "微笑");
    EXPECT_EQ(all[1].range(), Range(14, 6));
    EXPECT_EQ(all[1].rangeAt(1), Range(15, 4));
    for (const auto& m : all) {
        EXPECT_EQ(pf::text::substring(text, m.range()), m.group(0));
        EXPECT_EQ(pf::text::substring(text, m.rangeAt(1)), m.group(1));
    }
    EXPECT_EQ(re->numberOfMatches(text), 2u);
}

TEST(Regex, InvalidPatternGivesAnError) {
    pf::Error error;
    EXPECT_FALSE(Regex::compile("(unclosed", Regex::None, &error));
    EXPECT_EQ(error.domain(), Regex::kErrorDomain);
    EXPECT_NE(error.code(), 0);
    EXPECT_FALSE(Regex::compile("[z-a]"));
    EXPECT_FALSE(Regex::compile("a{2,1}"));
}

TEST(Regex, Options) {
    const struct {
        const char* pattern;
        uint32_t options;
        const char* text;
        size_t count;
    } cases[] = {
        {"abc", Regex::None, "ABC abc", 1},
        {"abc", Regex::CaseInsensitive, "ABC abc", 2},
        {"a.b", Regex::None, "a\nb", 0},
        {"a.b", Regex::DotMatchesLineSeparators, "a\nb", 1},
        {"^x$", Regex::None, "x\nx", 0},
        {"^x$", Regex::AnchorsMatchLines, "x\nx", 2},
        {"\\p{Han}+", Regex::None, "中文 and 日本語", 2},
    };
    for (const auto& c : cases) {
        auto re = Regex::compile(c.pattern, c.options);
        ASSERT_TRUE(re) << c.pattern;
        EXPECT_EQ(re->numberOfMatches(c.text), c.count) << c.pattern << " / " << c.text;
    }
}

TEST(Regex, GroupsThatDidNotTakePart) {
    auto re = Regex::compile("(a)|(b)");
    auto m = re->firstMatch("xb");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->range(), Range(1, 1));
    EXPECT_FALSE(m->rangeAt(1).found());
    EXPECT_EQ(m->group(1), "");
    EXPECT_EQ(m->rangeAt(2), Range(1, 1));
    EXPECT_FALSE(m->rangeAt(7).found());
    EXPECT_FALSE(re->firstMatch("xyz"));
}

TEST(Regex, SearchRangeAndEarlyStop) {
    auto re = Regex::compile("\\d+");
    const std::string text = "\U0001F600 12 345 6789";
    auto inRange = re->matches(text, Range(5, 6));  // "345 67"
    ASSERT_EQ(inRange.size(), 2u);
    EXPECT_EQ(inRange[0].range(), Range(6, 3));
    EXPECT_EQ(inRange[1].range(), Range(10, 1));  // cut at the end of the range
    std::vector<std::string> seen;
    re->enumerateMatches(text, [&](const pf::RegexMatch& m) {
        seen.push_back(m.group());
        return seen.size() < 2;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"12", "345"}));
}

TEST(Regex, ReplaceWithTemplate) {
    auto re = Regex::compile("(\\w+)@(\\w+)");
    EXPECT_EQ(re->replace("mail 张三@host, b@c", "$2 at $1"), "mail host at 张三, c at b");
    EXPECT_EQ(re->replace("a@b", "\\$1"), "$1");
    EXPECT_EQ(re->replace("none here", "$1"), "none here");
}

TEST(Regex, OneCompiledRegexServesManyThreads) {
    auto re = Regex::compile("\\[([^\\]\\s]+)\\]");
    std::string text;
    for (int i = 0; i < 50; ++i) text += "\U0001F600[t" + std::to_string(i) + "] ";
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 50; ++round) {
                auto all = re->matches(text);
                if (all.size() != 50 || all[49].group(1) != "t49" || all[1].range().location != 9) ++failures;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
}
