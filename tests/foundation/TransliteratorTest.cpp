#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "pf/foundation/Transliterator.h"

using pf::Transliterator;

TEST(Transliterator, PinyinWithAndWithoutToneMarks) {
    EXPECT_EQ(Transliterator::pinyin("中国人"), "zhōng guó rén");
    EXPECT_EQ(Transliterator::pinyin("中国人", false), "zhong guo ren");
    EXPECT_EQ(Transliterator::pinyin("abc 123"), "abc 123");
    EXPECT_EQ(Transliterator::pinyin(""), "");
}

TEST(Transliterator, AnyTransformByIdAndUnknownIds) {
    EXPECT_EQ(Transliterator::transform("Ünïcödé", "Latin-ASCII"), "Unicode");
    EXPECT_FALSE(Transliterator::transform("x", "No-Such-Transform"));
}

TEST(Transliterator, SharedBetweenThreads) {
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 20; ++k) results[i] = Transliterator::pinyin("北京", false);
        });
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, "bei jing");
}
