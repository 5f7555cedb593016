/*
 * Exercises the JSON reader and writer through the pf::Value tree. Documents are parsed with
 * Json::parse and checked by kind and content. They are written back with Json::write or
 * Json::writeData and often parsed again to prove the round trip. The parsed helper turns a parse
 * failure into a test failure and hands back a null Value so the test can go on. Failures are
 * checked by error domain and code, and the utf8 helper builds strings from code points so every
 * scalar value can be fed through the writer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>

#include "pf/foundation/Json.h"

using pf::Array;
using pf::Dictionary;
using pf::Json;
using pf::Value;

namespace {

// Encodes one code point as UTF-8 by its range: below 0x80 one byte, below 0x800 two, below
// 0x10000 three, otherwise four; e.g. U+00E9 gives 0xC3 0xA9. Surrogates are not rejected here, so
// the only caller skips them itself.
std::string utf8(uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | cp >> 6);
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += char(0xE0 | cp >> 12);
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xF0 | cp >> 18);
        s += char(0x80 | ((cp >> 12) & 0x3F));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

// On failure this records a test failure showing the input and the error description, then returns
// an empty Value, so later assertions fail on content rather than on an absent optional.
Value parsed(std::string_view text) {
    pf::Error error;
    auto v = Json::parse(text, &error);
    EXPECT_TRUE(v.has_value()) << text << ": " << error.localizedDescription();
    return v ? *v : Value();
}

}  // namespace

TEST(Json, ParsesNestedDocumentKeepingKeyOrderAndTypes) {
    Value v = parsed(R"({"z":1,"a":[true,false,null,-2.5,"中文"],"m":{"k":"v","e":{}},"n":[]})");
    ASSERT_TRUE(v.isDictionary());
    // Keys come back in document order, not sorted: z stays before a.
    EXPECT_EQ(v.asDictionary()->keys(), (std::vector<std::string>{"z", "a", "m", "n"}));
    EXPECT_TRUE(v["z"].isInteger());
    EXPECT_EQ(v["z"].longLongValue(), 1);
    const Value& a = v["a"];
    ASSERT_EQ(a.count(), 5u);
    EXPECT_TRUE(a[0].isBool() && a[0].boolValue());
    EXPECT_TRUE(a[1].isBool() && !a[1].boolValue());
    EXPECT_TRUE(a[2].isNull());
    // -2.5 has a fraction, so it is a double while 1 above stays an integer.
    EXPECT_TRUE(a[3].isDouble());
    EXPECT_EQ(a[3].doubleValue(), -2.5);
    EXPECT_EQ(a[4].stringValue(), "中文");
    EXPECT_EQ(v["m"]["k"].stringValue(), "v");
    EXPECT_TRUE(v["m"]["e"].isDictionary());
    EXPECT_TRUE(v["n"].isArray());
    // Null is a present value, unlike a missing key.
    EXPECT_TRUE(parsed(R"({"x":null})").has("x"));
}

TEST(Json, DuplicateKeysKeepFirstPositionAndLastValue) {
    Value v = parsed(R"({"a":1,"b":2,"a":3})");
    EXPECT_EQ(v.asDictionary()->keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(v["a"].longLongValue(), 3);

    // Large objects are indexed; the same rule holds there, and every key is found.
    std::string text = "{";
    // Forty distinct keys k0 to k39, each with a trailing comma, and then k7 repeated with -7
    // closes the object, so the duplicate lands in an object large enough to be indexed.
    for (int i = 0; i < 40; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += "\"k7\":-7}";
    Value big = parsed(text);
    ASSERT_EQ(big.count(), 40u);
    // The repeated k7 keeps position 7 and the count stays at 40.
    EXPECT_EQ(big.asDictionary()->keys()[7], "k7");
    EXPECT_EQ(big["k7"].longLongValue(), -7);
    for (int i = 0; i < 40; ++i) {
        if (i != 7) {
            EXPECT_EQ(big["k" + std::to_string(i)].longLongValue(), i);
        }
    }
    EXPECT_FALSE(big.has("k40"));
    // Sixty keys added after parsing check that lookups still find old and new keys as the object
    // grows; the check starts at k8 because k7 holds -7.
    for (int i = 40; i < 100; ++i) big.set("k" + std::to_string(i), i);
    for (int i = 8; i < 100; ++i) EXPECT_EQ(big["k" + std::to_string(i)].longLongValue(), i);
}

TEST(Json, TopLevelScalarsAreAccepted) {
    EXPECT_EQ(parsed("\"x\"").stringValue(), "x");
    EXPECT_EQ(parsed(" 42 ").longLongValue(), 42);
    EXPECT_TRUE(parsed("true").boolValue());
    EXPECT_EQ(parsed("\xEF\xBB\xBF[1]")[0].longLongValue(), 1);  // byte order mark
    // Checked through the optional, because parsed() would also hand back a null Value on failure,
    // which could not be told apart from a parsed null.
    auto null = Json::parse("null");
    ASSERT_TRUE(null.has_value());
    EXPECT_TRUE(null->isNull());
}

TEST(Json, IntegersStayExactAndLargeUnsignedBecomeDouble) {
    const struct {
        const char* text;
        bool integer;
        int64_t i;
        double d;
    } cases[] = {
        {"0", true, 0, 0},
        {"-1", true, -1, 0},
        {"9007199254740993", true, 9007199254740993LL, 0},  // not representable as a double
        {"9223372036854775807", true, INT64_MAX, 0},
        {"-9223372036854775808", true, INT64_MIN, 0},
        {"9223372036854775808", false, 0, 9223372036854775808.0},
        {"18446744073709551615", false, 0, 18446744073709551615.0},
        {"1.0", false, 0, 1.0},
        {"1e3", false, 0, 1000.0},
        {"-0.0", false, 0, -0.0},
    };
    // Integer cases must also write back as the very same text. 9223372036854775808 is one past
    // INT64_MAX, so it and larger values fall to double.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Value v = parsed(c.text);
        ASSERT_EQ(v.isInteger(), c.integer);
        if (c.integer) {
            EXPECT_EQ(v.longLongValue(), c.i);
            // Writing back must give the same digits: 9007199254740993 would come out changed if
            // it had passed through a double.
            EXPECT_EQ(Json::write(v), c.text);
        } else {
            ASSERT_TRUE(v.isDouble());
            EXPECT_EQ(v.doubleValue(), c.d);
        }
    }
}

TEST(Json, MalformedInputIsAnErrorNeverACrash) {
    // kMaxDepth + 1 opening brackets and as many closing ones, one level past the limit; the check
    // further down shows that exactly kMaxDepth is still accepted.
    const std::string deep = std::string(Json::kMaxDepth + 1, '[') + std::string(Json::kMaxDepth + 1, ']');
    const struct {
        std::string text;
        int64_t code;
    } cases[] = {
        {"", Json::kSyntax},
        {"   ", Json::kSyntax},
        {"[1,2", Json::kSyntax},
        {"{\"a\":1", Json::kSyntax},
        {"{\"a\":1,}", Json::kSyntax},
        {"[1,]", Json::kSyntax},
        {"{\"a\" 1}", Json::kSyntax},
        {"{a:1}", Json::kSyntax},
        {"[1] x", Json::kSyntax},
        {"1 2", Json::kSyntax},
        {"[1]]", Json::kSyntax},
        {"tru", Json::kSyntax},
        {"nul", Json::kSyntax},
        {"NaN", Json::kSyntax},
        {"\"abc", Json::kSyntax},
        {"\"a\x01\"", Json::kSyntax},    // raw control character
        {"\"\\x\"", Json::kSyntax},      // unknown escape
        {"\"\\ud800\"", Json::kSyntax},  // lone surrogate escape
        {"\"\\u12\"", Json::kSyntax},
        {"\"\xff\"", Json::kInvalidUtf8},
        {"\"\xc3\"", Json::kInvalidUtf8},                        // truncated sequence
        {"\"\xc0\xaf\"", Json::kInvalidUtf8},                    // overlong
        {"\"\xed\xa0\x80\"", Json::kInvalidUtf8},                // encoded surrogate
        {"[\"ok\", \"\xf4\x90\x80\x80\"]", Json::kInvalidUtf8},  // past U+10FFFF
        {"01", Json::kNumber},
        {"[-]", Json::kNumber},
        {"1e400", Json::kNumber},
        {"123456789012345678901234567890", Json::kNumber},
        {deep, Json::kTooDeep},
    };
    // Each case must give no value, an error in the JSON domain with the listed code, and a
    // non-empty message; the trace shows at most 40 characters so the deep case stays readable.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        pf::Error error;
        EXPECT_FALSE(Json::parse(c.text, &error).has_value());
        EXPECT_EQ(error.domain(), Json::kErrorDomain);
        EXPECT_EQ(error.code(), c.code);
        EXPECT_FALSE(error.localizedDescription().empty());
    }
    // Every prefix of a valid document is refused (or is itself a complete scalar).
    const std::string doc = R"({"a":[1,2.5,"x\u00e9"],"b":{"c":null,"d":true}})";
    // The document starts with a brace that closes only at its last byte, so every shorter prefix,
    // the empty one included, must be refused.
    for (size_t n = 0; n < doc.size(); ++n) EXPECT_FALSE(Json::parse(doc.substr(0, n)).has_value()) << n;
    // The deepest nesting allowed still parses.
    std::string ok = std::string(Json::kMaxDepth, '[') + std::string(Json::kMaxDepth, ']');
    EXPECT_TRUE(Json::parse(ok).has_value());
}

TEST(Json, ParsesEscapesIntoUtf8) {
    Value v = parsed(R"("a\"b\\c\/d\b\f\n\r\t\u0000\u00e9\u4e2d\ud83d\ude00")");
    // The expected bytes hold an embedded NUL, so the string is built from the array's full size
    // minus its terminator rather than read up to the first NUL.
    const char expected[] = "a\"b\\c/d\b\f\n\r\t\0é中😀";
    EXPECT_EQ(v.stringValue(), std::string(expected, sizeof expected - 1));
}

TEST(Json, WritesStringsWithMinimalEscaping) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", R"("plain")"},
        {"q\"b\\s/", R"("q\"b\\s/")"},
        {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        {"\n\r\t\b\f", R"("\u000a\u000d\u0009\u0008\u000c")"},
        {"\x7f", "\"\x7f\""},
        {"é中😀\u2028", "\"é中😀\u2028\""},
        {"", R"("")"},
    };
    for (const auto& c : cases) EXPECT_EQ(Json::write(Value(c.in)), c.out) << c.out;
}

TEST(Json, EveryCodePointRoundTrips) {
    std::string all;
    // About 1.1 million code points at up to four bytes each come to under 4.4 MB, which fits in
    // the 5 MiB reserved.
    all.reserve(5u << 20);
    for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        // Surrogates are not scalar values, and the reader refuses them when encoded, so they are
        // left out.
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        all += utf8(cp);
    }
    std::string json = Json::write(Value(all));
    Value back = parsed(json);
    EXPECT_TRUE(back.stringValue() == all);
    // Only control characters, quote and backslash were escaped.
    size_t escapes = 0;
    // Each backslash is counted and the character after it is skipped, so an escaped backslash
    // counts once; the closing quote is never examined.
    for (size_t i = 0; i + 1 < json.size(); ++i)
        if (json[i] == '\\') {
            ++escapes;
            ++i;
        }
    // Thirty-two control characters (0x00 to 0x1F) plus the quote and the backslash make 34
    // escapes.
    EXPECT_EQ(escapes, 0x20u + 2);
}

TEST(Json, InvalidUtf8IsWrittenAsReplacementCharacters) {
    // U+FFFD in UTF-8; the writer puts it in place of each rejected piece of input.
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"\xff", fffd},
        {"a\xc3", "a" + fffd},                            // truncated two-byte sequence
        {"\xe2\x82z", fffd + "z"},                        // truncated three-byte sequence: one replacement
        {"\xf0\x9f\x98", fffd},                           // truncated four-byte sequence
        {"\xc0\xaf", fffd + fffd},                        // overlong
        {"\xed\xa0\x80", fffd + fffd + fffd},             // encoded surrogate
        {"\xf4\x90\x80\x80", fffd + fffd + fffd + fffd},  // past U+10FFFF
        {"\x80\xbfok", fffd + fffd + "ok"},               // stray continuation bytes
        {"é\xffé", "é" + fffd + "é"},
    };
    // Each output must equal the quoted replacement text and also parse again, so the writer emits
    // nothing the reader refuses.
    for (const auto& c : cases) {
        std::string json = Json::write(Value(c.in));
        EXPECT_EQ(json, "\"" + c.out + "\"");
        EXPECT_TRUE(Json::parse(json).has_value());
    }
    // Keys are treated the same way.
    Value d;
    d.set("k\xff", 1);
    EXPECT_EQ(Json::write(d), "{\"k" + fffd + "\":1}");
}

TEST(Json, WritesNumbersExactlyInShortestForm) {
    const struct {
        Value v;
        const char* out;
    } cases[] = {
        {Value(0.1), "0.1"},
        {Value(3.0), "3"},
        {Value(-0.0), "-0"},
        {Value(1.0 / 3), "0.3333333333333333"},
        {Value(1e21), "1e+21"},
        {Value(4503599627370497.0), "4503599627370497"},
        {Value(-2.7536500948298121e20), "-2.753650094829812e+20"},  // no 21-digit integer
        {Value(5e-324), "5e-324"},
        {Value(1.7976931348623157e308), "1.7976931348623157e+308"},
        {Value(std::nan("")), "null"},
        {Value(std::numeric_limits<double>::infinity()), "null"},
        {Value(INT64_MAX), "9223372036854775807"},
        {Value(INT64_MIN), "-9223372036854775808"},
        {Value(true), "true"},
        {Value(), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(Json::write(c.v), c.out);

    // The fixed seed 7 keeps the run repeatable. Raw 64-bit patterns cover subnormals, negatives
    // and extreme exponents.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, 8);
        // NaN and infinities are written as null, so they cannot round-trip and are skipped.
        if (!std::isfinite(d)) continue;
        Value back = parsed(Json::write(Value(d)));
        // Exact equality: the shortest form must still parse back to the identical double.
        EXPECT_EQ(back.doubleValue(), d) << Json::write(Value(d));
    }
}

TEST(Json, WritesDataDatesAndObjects) {
    Value v;
    v.set("data", pf::Data::fromString("hello!?"));
    v.set("empty", pf::Data());
    v.set("date", pf::Date(1500000000.25));
    v.set("object", pf::make<pf::Object>());
    // Data becomes an encoded text string, empty for empty Data. A Date becomes its seconds as a
    // number, and a plain Object becomes null.
    EXPECT_EQ(Json::write(v), R"({"data":"aGVsbG8hPw==","empty":"","date":1500000000.25,"object":null})");
}

TEST(Json, PrettyOutputIndentsByTwoInInsertionOrder) {
    Value v;
    v.set("b", 1);
    v.set("a", Array{Value("x"), Value(Dictionary{{"k", Value(true)}}), Value(Array())});
    v.set("e", Dictionary());
    // In pretty form each level indents two spaces and the colon has a space on each side. Empty
    // containers stay on one line as {} and [].
    EXPECT_EQ(Json::write(v, true),
              "{\n"
              "  \"b\" : 1,\n"
              "  \"a\" : [\n"
              "    \"x\",\n"
              "    {\n"
              "      \"k\" : true\n"
              "    },\n"
              "    []\n"
              "  ],\n"
              "  \"e\" : {}\n"
              "}");
    EXPECT_EQ(Json::write(v), R"({"b":1,"a":["x",{"k":true},[]],"e":{}})");
}

TEST(Json, WrittenDocumentsParseBackEqual) {
    const char* text = R"({"code":0,"msg":"成功","data":{"list":[{"id":9007199254740993,"title":"新闻 \"标题\"",)"
                       R"("score":-12.75,"tags":["a","😀"],"author":{"uid":1,"vip":false},"cover":null}],"next":""}})";
    Value v = parsed(text);
    for (bool pretty : {false, true}) {
        std::string out = Json::write(v, pretty);
        // Both compact and pretty output must parse back to a value equal to the original, and
        // writeData must give the same bytes as write.
        EXPECT_EQ(parsed(out), v);
        EXPECT_EQ(Json::writeData(v, pretty).toString(), out);
    }
    // Compact output reproduces the input text byte for byte, so key order, escapes and the 2^53+1
    // id are all kept.
    EXPECT_EQ(Json::write(v), text);
    // Json::parse also takes Data directly and must agree with parsing its string form.
    EXPECT_EQ(parsed(Json::writeData(v).toString()), *Json::parse(Json::writeData(v)));
}

TEST(Json, ParsesOnSeveralThreadsAtOnce) {
    const std::string text = R"({"list":[{"id":1,"t":"甲"},{"id":2,"t":"乙"}],"more":true})";
    const Value expected = parsed(text);
    std::vector<std::thread> threads;
    // There is one counter per thread, and each is written only by its own thread, so the counts
    // need no locking.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                auto v = Json::parse(text);
                if (!v || !(*v == expected)) ++failures[size_t(t)];
                if (Json::parse("[1,")) ++failures[size_t(t)];  // a failure leaves the parser usable
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}
