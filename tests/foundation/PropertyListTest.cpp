/*
 * Tests PropertyList reading and writing in its XML and binary formats through pf::Value. Round
 * trips must keep key order and kinds, and null or object values are dropped on write. Malformed,
 * truncated, corrupted, deeply nested, cyclic or explosively shared input must be refused. The
 * binaryOfArrays and chain helpers write binary property lists of arrays only, by hand, so the
 * reader's limits can be probed with exact object graphs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/PropertyList.h"
#include "support/base/TempDir.h"

using pf::Array;
using pf::Data;
using pf::Dictionary;
using pf::PropertyList;
using pf::Value;

namespace {

// zeta is inserted first so it would move if the writer sorted keys. The name mixes non-ASCII text
// with XML special characters.
Value sample() {
    Value v;
    v.set("zeta", "first key stays first");
    v.set("count", 42);
    v.set("negative", int64_t(-7));
    v.set("large", int64_t(1) << 53);
    v.set("ratio", 0.25);
    v.set("on", true);
    v.set("off", false);
    v.set("name", "K5社区 <&> \"quoted\"");
    v.set("empty", "");
    v.set("bytes", Data(std::vector<uint8_t>{0, 1, 2, 0xff}));
    v.set("when", pf::Date(1400000000.0));
    v.set("list", Array{1, "two", Array{}, Dictionary{}});
    v.set("nested", Dictionary{{"b", 1}, {"a", Dictionary{{"deep", "yes"}}}});
    return v;
}

// A binary plist of arrays written by hand: objects[i] lists the objects array i holds; the
// first is the root.
Data binaryOfArrays(const std::vector<std::vector<uint32_t>>& objects) {
    // Appends the low n bytes of v, most significant first, which is how the binary format stores
    // integers.
    auto be = [](Data& d, uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            uint8_t b = uint8_t(v >> (8 * i));
            d.append(&b, 1);
        }
    };
    Data d = Data::fromString("bplist00");
    std::vector<uint64_t> offsets;
    for (const auto& refs : objects) {
        offsets.push_back(d.size());
        // Counts below 15 fit in the marker's low four bits. Larger counts set those bits to 15
        // and follow with a separate four-byte integer object holding the count.
        if (refs.size() < 15) {
            be(d, 0xA0 | refs.size(), 1);
        } else {
            be(d, 0xAF, 1);
            be(d, 0x12, 1);
            be(d, refs.size(), 4);
        }
        for (uint32_t r : refs) be(d, r, 4);
    }
    // Next comes the offset table of four-byte object offsets, then a 32-byte trailer: six unused
    // bytes, the offset and reference sizes, the object count, top object 0, and where the table
    // starts.
    uint64_t table = d.size();
    for (uint64_t o : offsets) be(d, o, 4);
    be(d, 0, 6);
    be(d, 4, 1);  // offset size
    be(d, 4, 1);  // reference size
    be(d, objects.size(), 8);
    be(d, 0, 8);
    be(d, table, 8);
    return d;
}

// Array i holds array i + 1 (twice when `twice`), the last one is empty.
Data chain(uint32_t length, bool twice = false) {
    std::vector<std::vector<uint32_t>> objects(length);
    // chain(3) gives {{1}, {2}, {}}; with twice it gives {{1, 1}, {2, 2}, {}}.
    for (uint32_t i = 0; i + 1 < length; ++i) objects[i] = twice ? std::vector{i + 1, i + 1} : std::vector{i + 1};
    return binaryOfArrays(objects);
}

}  // namespace

TEST(PropertyList, RoundTripsBothFormatsKeepingOrder) {
    Value v = sample();
    for (auto format : {PropertyList::Format::Xml, PropertyList::Format::Binary}) {
        auto bytes = PropertyList::write(v, format);
        ASSERT_TRUE(bytes);
        // Only the binary form begins with the bplist00 header.
        EXPECT_EQ(bytes->view().starts_with("bplist00"), format == PropertyList::Format::Binary);
        auto back = PropertyList::read(*bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, v);
        EXPECT_EQ(back->asDictionary()->keys(), v.asDictionary()->keys());
        EXPECT_EQ(back->asDictionary()->keys().front(), "zeta");
        EXPECT_TRUE(back->operator[]("when").isDate());
        EXPECT_TRUE(back->operator[]("ratio").isDouble());
        EXPECT_TRUE(back->operator[]("on").isBool());
    }
    // Binary keeps fractions of a second, XML whole seconds only.
    Value precise = Array{pf::Date(1400000000.25), pf::Date(-1000.5)};
    auto bin = PropertyList::read(*PropertyList::write(precise, PropertyList::Format::Binary));
    EXPECT_EQ(*bin, precise);
    auto xml = PropertyList::read(*PropertyList::write(precise, PropertyList::Format::Xml));
    // The XML date lost its quarter second.
    EXPECT_EQ((*xml)[0].asDate()->secondsSince1970, 1400000000.0);
}

TEST(PropertyList, ReadsHandWrittenXml) {
    const char* text = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>Theme</key><string>dark</string>
	<key>Size</key><real>14.5</real>
	<key>Enabled</key><true/>
	<key>Since</key><date>2001-01-01T00:00:00Z</date>
	<key>Blob</key><data>AAEC</data>
	<key>Items</key><array><integer>-3</integer><dict/><array/></array>
</dict>
</plist>)";
    auto v = PropertyList::read(Data::fromString(text));
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["Theme"], Value("dark"));
    EXPECT_EQ((*v)["Size"].doubleValue(), 14.5);
    EXPECT_EQ((*v)["Enabled"], Value(true));
    // 978307200 is 2001-01-01 in seconds since 1970, so the Z date is read as UTC.
    EXPECT_EQ((*v)["Since"], Value(pf::Date(978307200.0)));
    EXPECT_EQ((*v)["Blob"], Value(Data(std::vector<uint8_t>{0, 1, 2})));
    EXPECT_EQ((*v)["Items"][0].longLongValue(), -3);
    EXPECT_TRUE((*v)["Items"][1].isDictionary());
    EXPECT_TRUE((*v)["Items"][2].isArray());
}

TEST(PropertyList, NullsAndObjectsAreLeftOut) {
    Value v;
    v.set("kept", 1);
    v.set("gone", Value());
    v.set("object", pf::make<pf::Object>());
    v.set("list", Array{1, Value(), 2});
    auto back = PropertyList::read(*PropertyList::write(v, PropertyList::Format::Binary));
    ASSERT_TRUE(back);
    // gone and object were dropped rather than written as placeholders, and the null inside list
    // was skipped.
    EXPECT_EQ(back->asDictionary()->keys(), (std::vector<std::string>{"kept", "list"}));
    EXPECT_EQ((*back)["list"], Value(Array{1, 2}));

    pf::Error error;
    // A null or object root leaves nothing to write, so writing fails with an error in the
    // property list domain.
    EXPECT_FALSE(PropertyList::write(Value(), PropertyList::Format::Xml, &error));
    EXPECT_EQ(error.domain(), PropertyList::kErrorDomain);
    EXPECT_FALSE(PropertyList::write(Value(pf::make<pf::Object>()), PropertyList::Format::Binary));
}

TEST(PropertyList, MalformedInputIsRejected) {
    const std::string bad[] = {
        "",
        "garbage",
        "bplist00",
        "bplist00" + std::string(40, '\xff'),
        "<?xml version=\"1.0\"?><plist><dict><key>a</key><integer>1</integer>",
        "<?xml version=\"1.0\"?><plist><dict><key>a</key></plist>",
        "<plist><array><string>x</array></plist>",
    };
    for (const auto& b : bad) {
        pf::Error error;
        EXPECT_FALSE(PropertyList::read(Data::fromString(b), &error)) << b;
        EXPECT_EQ(error.domain(), PropertyList::kErrorDomain) << b;
    }
}

TEST(PropertyList, TruncatedAndCorruptedBytesNeverCrash) {
    Value v = sample();
    Data bin = *PropertyList::write(v, PropertyList::Format::Binary);
    Data xml = *PropertyList::write(v, PropertyList::Format::Xml);
    for (size_t n = 0; n < bin.size(); ++n)
        EXPECT_FALSE(PropertyList::read(bin.subdata(0, n))) << "binary cut at " << n;
    // Truncated XML may or may not parse; the test only requires that each read returns.
    for (size_t n = 0; n < xml.size(); ++n) PropertyList::read(xml.subdata(0, n));
    // Random damage: the result may be a value or nothing, but reading must be safe.
    const char* seedText = std::getenv("PF_FUZZ_SEED");
    // PF_FUZZ_SEED lets a run try other damage; the default seed 5 keeps runs repeatable.
    std::mt19937 random(seedText ? unsigned(std::atoi(seedText)) : 5u);
    for (int round = 0; round < 3000; ++round) {
        // Rounds alternate between the two formats, each overwriting one to three random bytes.
        Data broken = round % 2 ? bin : xml;
        for (int k = 0, n = 1 + int(random() % 3); k < n; ++k)
            broken.mutableBytes()[random() % broken.size()] = uint8_t(random());
        PropertyList::read(broken);
    }
}

TEST(PropertyList, BinaryKeyWithNulIsRejected) {
    Data bin = *PropertyList::write(Value(Dictionary{{"keyZ", 1}}), PropertyList::Format::Binary);
    size_t at = bin.view().find("keyZ");
    ASSERT_NE(at, std::string_view::npos);
    // Replaces the Z with a NUL byte, which leaves a key of the same length with an embedded NUL.
    bin.mutableBytes()[at + 3] = 0;
    EXPECT_FALSE(PropertyList::read(bin));
}

TEST(PropertyList, DeepNestingAndCyclesAreRejected) {
    std::string deepXml = "<?xml version=\"1.0\"?><plist>";
    for (int i = 0; i < 100000; ++i) deepXml += "<array>";
    for (int i = 0; i < 100000; ++i) deepXml += "</array>";
    deepXml += "</plist>";
    pf::Error error;
    EXPECT_FALSE(PropertyList::read(Data::fromString(deepXml), &error));
    // 100000 nested arrays exceed the nesting limit and fail with ReadFailed.
    EXPECT_EQ(error.code(), PropertyList::ReadFailed);

    EXPECT_FALSE(PropertyList::read(chain(100000)));
    // Array 0 holds 1, 1 holds 2, and 2 holds 0 again.
    EXPECT_FALSE(PropertyList::read(binaryOfArrays({{1}, {2}, {0}}))) << "cycle";
    auto shallow = PropertyList::read(chain(50));
    ASSERT_TRUE(shallow);
    // Fifty levels are within limits; three steps in there is still an array holding one array.
    EXPECT_EQ((*shallow)[0][0][0].count(), 1u);

    // Shared objects are copied at each reference: twenty 400-long chains, each ending in the
    // next and listed from the last, nest 8000 deep although no single walk from the root
    // through unseen objects is long.
    const uint32_t segments = 20, length = 400;
    std::vector<std::vector<uint32_t>> objects(1 + segments * length);
    for (uint32_t s = 0; s < segments; ++s) {
        // The root lists segment starts from the last segment to the first, so later segments are
        // already seen by the time earlier ones are reached.
        objects[0].push_back(1 + (segments - 1 - s) * length);
        for (uint32_t i = 0; i < length; ++i) {
            uint32_t index = 1 + s * length + i;
            bool lastOfAll = s + 1 == segments && i + 1 == length;
            // Each array holds the next index, so a segment's last array points at the next
            // segment's first; only the very last array is empty.
            if (!lastOfAll) objects[index] = {index + 1};
        }
    }
    EXPECT_FALSE(PropertyList::read(binaryOfArrays(objects)));
    // Doubling at every level: a few hundred bytes that would expand to 2^60 arrays.
    EXPECT_FALSE(PropertyList::read(chain(60, /*twice*/ true)));
    // Sharing within reason is fine.
    std::vector<std::vector<uint32_t>> shared(2);
    // One empty array referenced 1000 times from the root comes back as 1000 copies.
    for (int i = 0; i < 1000; ++i) shared[0].push_back(1);
    auto many = PropertyList::read(binaryOfArrays(shared));
    ASSERT_TRUE(many);
    EXPECT_EQ(many->count(), 1000u);
}

TEST(PropertyList, Files) {
    pftest::TempDir dir;
    std::string path = dir.file("theme.plist");
    ASSERT_TRUE(PropertyList::writeFile(sample(), path, PropertyList::Format::Xml));
    EXPECT_EQ(PropertyList::readFile(path), sample());
    // Writing left no temporary file next to theme.plist.
    EXPECT_EQ(pf::FileManager::contentsOfDirectory(dir.path()), std::vector<std::string>{"theme.plist"});
    pf::Error error;
    EXPECT_FALSE(PropertyList::readFile(dir.file("absent.plist"), &error));
    // A missing file fails in the file manager's error domain, not the property list one.
    EXPECT_EQ(error.domain(), pf::FileManager::kErrorDomain);
}
