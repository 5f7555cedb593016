/*
 * Tests the keyed archive round trip. KeyedArchiver::archivedData turns a Value or a graph of
 * Coding objects into sealed bytes, and KeyedUnarchiver rebuilds it, calling each class's
 * initWithCoder to read back the keys its encodeWithCoder wrote. The test classes are registered
 * by name before any test runs, two of them only in the plain class registry, which both sides
 * must refuse. Archives built by hand with seal, u32 and key probe the reader with cycles, bad
 * class names, hostile counts, deep nesting and damage. Each case must yield no value and, where
 * asked, the expected error code.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "pf/foundation/KeyedArchiveFormat.h"
#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"

using pf::Array;
using pf::Data;
using pf::Dictionary;
using pf::KeyedArchiver;
using pf::KeyedUnarchiver;
using pf::Ref;
using pf::Value;
using namespace std::string_literals;

namespace {

// A small coding model: three keys of three kinds, read back under the same names.
class ArchiveTestAuthor : public pf::Object, public pf::Coding {
public:
    std::string name;
    int64_t uid = 0;
    bool vip = false;

    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeObject(name, "name");
        coder.encodeInt64(uid, "uid");
        coder.encodeBool(vip, "vip");
    }
    void initWithCoder(const KeyedUnarchiver& coder) override {
        name = coder.decodeString("name");
        uid = coder.decodeInt64("uid");
        vip = coder.decodeBool("vip");
    }
};
// A model that touches every encoder: fixed-width numbers, a float, a date, data, containers and a
// free Value. It also has two references meant to share one author, a list of child items and an
// optional pointer that may lead back into the graph.
class ArchiveTestItem : public pf::Object, public pf::Coding {
public:
    int32_t infoId = 0;
    std::string title;
    double score = 0;
    float ratio = 0;
    pf::Date published;
    Data thumbnail;
    Array tags;
    Dictionary extra;
    Value payload;
    Ref<ArchiveTestAuthor> author;
    Ref<ArchiveTestAuthor> editor;
    Array related;         // of ArchiveTestItem
    Ref<pf::Object> next;  // may point back into the graph

    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeInt32(infoId, "infoId");
        coder.encodeObject(title, "title");
        coder.encodeDouble(score, "score");
        coder.encodeFloat(ratio, "ratio");
        coder.encodeObject(published, "published");
        coder.encodeObject(thumbnail, "thumbnail");
        coder.encodeObject(tags, "tags");
        coder.encodeObject(extra, "extra");
        coder.encodeObject(payload, "payload");
        coder.encodeObject(author, "author");
        coder.encodeObject(editor, "editor");
        coder.encodeObject(related, "related");
        coder.encodeObject(next, "next");
    }
    void initWithCoder(const KeyedUnarchiver& coder) override {
        infoId = coder.decodeInt32("infoId");
        title = coder.decodeString("title");
        score = coder.decodeDouble("score");
        ratio = coder.decodeFloat("ratio");
        published = coder.decodeDate("published");
        thumbnail = coder.decodeData("thumbnail");
        tags = coder.decodeArray("tags");
        extra = coder.decodeDictionary("extra");
        payload = coder.decodeObject("payload");
        author = coder.decodeObjectOfClass<ArchiveTestAuthor>("author");
        editor = coder.decodeObjectOfClass<ArchiveTestAuthor>("editor");
        related = coder.decodeArray("related");
        next = coder.decodeObjectOfClass<pf::Object>("next");
    }
};
// Reads whatever it is given, recording what the coder answered for keys it never wrote.
class ArchiveTestProbe : public pf::Object, public pf::Coding {
public:
    Value stored;
    bool refuse = false;
    bool containsStored = false, containsMissing = false;
    // Every missing-key field starts at a non-zero sentinel, so a decoder that left it untouched
    // would fail the zero checks.
    int32_t missingInt32 = -1;
    int64_t missingInt64 = -1;
    double missingDouble = -1;
    bool missingBool = true;
    std::string missingString = "x";
    Value missingObject = 1;
    int32_t storedAsInt32 = -1;

    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeObject(stored, "stored");
        coder.encodeBool(refuse, "refuse");
    }
    void initWithCoder(const KeyedUnarchiver& coder) override {
        stored = coder.decodeObject("stored");
        containsStored = coder.containsValueForKey("stored");
        containsMissing = coder.containsValueForKey("missing");
        missingInt32 = coder.decodeInt32("missing");
        missingInt64 = coder.decodeInt64("missing");
        missingDouble = coder.decodeDouble("missing");
        missingBool = coder.decodeBool("missing");
        missingString = coder.decodeString("missing");
        missingObject = coder.decodeObject("missing");
        storedAsInt32 = coder.decodeInt32("stored");
        // failWithError marks the whole decode as failed, so unarchiving returns no value.
        if (coder.decodeBool("refuse")) coder.failWithError(pf::Error("test", 1));
    }
};
// Registered by name but not for coding: an archive naming it must not even create one.
int plainConstructed = 0;
class ArchiveTestPlain : public pf::Object {
public:
    // Counts constructions so a test can show the unarchiver never creates one.
    ArchiveTestPlain() { ++plainConstructed; }
};
// Implements Coding but was registered without the coding macro.
class ArchiveTestUnregistered : public pf::Object, public pf::Coding {
public:
    void encodeWithCoder(KeyedArchiver&) const override {}
    void initWithCoder(const KeyedUnarchiver&) override {}
};
// The immediately invoked lambda runs the registrations during static initialization, before any
// test. As the tests below show, Coding::addAs makes a class usable for archiving, while
// ClassRegistry::addAs alone is refused by both the archiver and the unarchiver.
const bool registered = [] {
    pf::Coding::addAs<ArchiveTestAuthor, pf::Object>("ArchiveTestAuthor");
    pf::Coding::addAs<ArchiveTestItem, pf::Object>("ArchiveTestItem");
    pf::Coding::addAs<ArchiveTestProbe, pf::Object>("ArchiveTestProbe");
    pf::ClassRegistry::addAs<ArchiveTestPlain, pf::Object>("ArchiveTestPlain");
    pf::ClassRegistry::addAs<ArchiveTestUnregistered, pf::Object>("ArchiveTestUnregistered");
    return true;
}();

// Builds one graph that hits every kind: a title and thumbnail with embedded NUL bytes (the
// std::string literals keep them), mixed tags, an extra dictionary with z before a, and a payload
// holding the author inside a Value. Author and editor point at the same object, and there is one
// child item with its own author.
Ref<ArchiveTestItem> sampleItem() {
    auto author = pf::make<ArchiveTestAuthor>();
    author->name = "小明";
    author->uid = 8000000001LL;
    author->vip = true;
    auto item = pf::make<ArchiveTestItem>();
    item->infoId = -42;
    item->title = "头条 \"quoted\"\0tail"s;
    item->score = 0.1;
    item->ratio = 1.5f;
    item->published = pf::Date(1500000000.125);
    item->thumbnail = Data::fromString("\x89PNG\0\xff"s);
    item->tags = Array{Value("a"), Value(2), Value(2.5), Value(), Value(false)};
    item->extra = Dictionary{{"z", Value(1)}, {"a", Value(Array{Value("x")})}};
    item->payload = Dictionary{{"author", Value(author)}, {"when", Value(pf::Date(3))}};
    item->author = author;
    item->editor = author;
    auto child = pf::make<ArchiveTestItem>();
    child->infoId = 7;
    child->title = "子项";
    child->author = pf::make<ArchiveTestAuthor>();
    child->author->name = "other";
    item->related = Array{Value(child)};
    return item;
}

// An archive holding `body` (tag and payload of the root), sealed as the archiver seals it.
Data seal(std::string body, uint8_t version = pf::keyedarchive::kVersion) {
    // Layout: four magic bytes, one version byte, the body, then the checksum of all of those as
    // four bytes, low byte first. Five header bytes and four trailing bytes surround the body.
    std::string bytes = std::string("PFKA") + char(version) + body;
    uint32_t crc = pf::keyedarchive::checksum(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    for (int i = 0; i < 4; ++i) bytes += char(crc >> (8 * i));
    return Data::fromString(bytes);
}

// Cuts the body out from byte 5 up to the last four bytes and seals it again under the same
// version byte, which gives damaged input a valid checksum; a 20-byte archive yields an 11-byte
// body.
Data reseal(const Data& archive) {
    std::string body(archive.view().substr(5, archive.length() - 9));
    return seal(body, archive.bytes()[4]);
}

// Four bytes, little-endian, so 1 gives 01 00 00 00; key prefixes a string with its length in that
// form.
std::string u32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string key(std::string_view s) { return u32(uint32_t(s.size())) + std::string(s); }

}  // namespace

TEST(KeyedArchiver, ModelWithNestedObjectsRoundTrips) {
    auto item = sampleItem();
    pf::Error error;
    Data archive = KeyedArchiver::archivedData(item, &error);
    // archivedData reports failure by returning empty Data.
    ASSERT_FALSE(archive.empty()) << error.localizedDescription();

    auto back = KeyedUnarchiver::unarchiveObjectOfClass<ArchiveTestItem>(archive, &error);
    ASSERT_TRUE(back) << error.localizedDescription();
    EXPECT_EQ(back->infoId, -42);
    // The title holds an embedded NUL, so equality shows nothing was cut off at it.
    EXPECT_EQ(back->title, item->title);
    EXPECT_EQ(back->score, 0.1);
    EXPECT_EQ(back->ratio, 1.5f);
    EXPECT_EQ(back->published, item->published);
    EXPECT_EQ(back->thumbnail, item->thumbnail);
    EXPECT_EQ(back->tags, item->tags);
    // 2.5 must come back a double, not merely an equal number.
    EXPECT_TRUE(back->tags[2].isDouble());
    // Dictionary order survives: z was inserted before a.
    EXPECT_EQ(back->extra.keys(), (std::vector<std::string>{"z", "a"}));
    EXPECT_EQ(back->extra, item->extra);
    ASSERT_TRUE(back->author);
    EXPECT_EQ(back->author->name, "小明");
    EXPECT_EQ(back->author->uid, 8000000001LL);
    EXPECT_TRUE(back->author->vip);
    // An object reached twice comes back as one object, also from inside a Value.
    EXPECT_EQ(back->editor, back->author);
    EXPECT_EQ(back->payload["author"].as<ArchiveTestAuthor>(), back->author);
    EXPECT_TRUE(back->payload["when"].isDate());
    ASSERT_EQ(back->related.size(), 1u);
    auto child = back->related[0].as<ArchiveTestItem>();
    ASSERT_TRUE(child);
    EXPECT_EQ(child->title, "子项");
    EXPECT_EQ(child->author->name, "other");
    EXPECT_FALSE(child->related.size());
    // next was never set, so it decodes as a null reference.
    EXPECT_FALSE(back->next);

    // The root must be of the asked class.
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectOfClass<ArchiveTestAuthor>(archive));
}

TEST(KeyedArchiver, CyclesAreRefused) {
    auto a = pf::make<ArchiveTestItem>();
    auto b = pf::make<ArchiveTestItem>();
    a->next = b;
    b->next = a;
    pf::Error error;
    // a and b point at each other, so the archiver stops with kCycle.
    EXPECT_TRUE(KeyedArchiver::archivedData(a, &error).empty());
    EXPECT_EQ(error.code(), KeyedArchiver::kCycle);
    b->next.reset();

    // A made-up archive whose object refers to itself is refused too.
    std::string self = "\x0b" + key("ArchiveTestItem") + u32(1) + key("next") + "\x0c" + u32(0);
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObject(seal(self)));
}

TEST(KeyedArchiver, PlainValuesRoundTripWithTheirKinds) {
    Value v;
    v.set("null", Value());
    v.set("true", true);
    v.set("false", false);
    v.set("small", -5);
    v.set("big", INT64_MIN);
    v.set("double", 2.0);
    v.set("string", "a\0b"s);
    v.set("data", Data());
    v.set("date", pf::Date(-1.5));
    v.set("array", Array{Value(Array{}), Value(Dictionary{})});
    v.set("empty", "");
    // Each root is tried alone: a dictionary of every plain kind, a string, an integer and null.
    for (const Value& root : {v, Value("top"), Value(7), Value()}) {
        auto back = KeyedUnarchiver::unarchiveObject(KeyedArchiver::archivedData(root));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, root);
    }
    auto back = *KeyedUnarchiver::unarchiveObject(KeyedArchiver::archivedData(v));
    EXPECT_EQ(back.asDictionary()->keys(), v.asDictionary()->keys());
    // 2.0 comes back a double, not folded into the integer 2.
    EXPECT_TRUE(back["double"].isDouble());
    EXPECT_TRUE(back["small"].isInteger());
    EXPECT_TRUE(back["true"].isBool());
    EXPECT_TRUE(back["date"].isDate());
    EXPECT_TRUE(back["data"].isData());
    EXPECT_TRUE(back.has("null"));
}

TEST(KeyedArchiver, FormatIsStable) {
    // {"a": 1} as version 1 writes it; archives on disk must stay readable.
    Value v = Dictionary{{"a", Value(1)}};
    // Built by hand from the same helpers, so any change in the writer's tag, count, key or
    // integer layout changes these bytes and fails the test.
    Data expected = seal(std::string("\x0a") + u32(1) + key("a") + "\x03" + u32(1));
    EXPECT_EQ(KeyedArchiver::archivedData(v), expected);
    EXPECT_EQ(*KeyedUnarchiver::unarchiveObject(expected), v);
}

TEST(KeyedArchiver, MissingKeysReadAsZero) {
    auto probe = pf::make<ArchiveTestProbe>();
    probe->stored = 12;
    auto back = KeyedUnarchiver::unarchiveObjectOfClass<ArchiveTestProbe>(KeyedArchiver::archivedData(probe));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->containsStored);
    EXPECT_FALSE(back->containsMissing);
    // Missing keys read as zero, false, an empty string or null, and containsValueForKey tells an
    // absent key apart from a stored one.
    EXPECT_EQ(back->missingInt32, 0);
    EXPECT_EQ(back->missingInt64, 0);
    EXPECT_EQ(back->missingDouble, 0);
    EXPECT_FALSE(back->missingBool);
    EXPECT_EQ(back->missingString, "");
    EXPECT_TRUE(back->missingObject.isNull());
    // An integer stored through encodeObject reads back through decodeInt32.
    EXPECT_EQ(back->storedAsInt32, 12);

    // A value of another kind also reads as zero.
    probe->stored = "12";
    back = KeyedUnarchiver::unarchiveObjectOfClass<ArchiveTestProbe>(KeyedArchiver::archivedData(probe));
    ASSERT_TRUE(back);
    // The string "12" is not converted: a value of another kind reads as zero, not as a parsed
    // number.
    EXPECT_EQ(back->storedAsInt32, 0);
}

TEST(KeyedArchiver, DecodersCanRefuseTheArchive) {
    auto probe = pf::make<ArchiveTestProbe>();
    probe->refuse = true;
    // With refuse set, initWithCoder calls failWithError, so the whole unarchive yields nothing.
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObject(KeyedArchiver::archivedData(probe)));
    // A 64-bit value read as 32 bits does not silently lose its high bits.
    probe->refuse = false;
    probe->stored = int64_t(1) << 40;
    pf::Error error;
    // 2^40 does not fit in 32 bits, so decodeInt32 on stored refuses the archive with kRefused
    // rather than truncating.
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObject(KeyedArchiver::archivedData(probe), &error));
    EXPECT_EQ(error.code(), KeyedUnarchiver::kRefused);
}

TEST(KeyedArchiver, OnlyCodingClassesAreArchived) {
    // A plain Object, a Coding class registered only by name, and a name-only class nested inside
    // an array all fail with kNotCoding in the archiver's domain.
    const Value cases[] = {
        Value(pf::make<pf::Object>()),
        Value(pf::make<ArchiveTestUnregistered>()),
        Value(Array{Value(1), Value(pf::make<ArchiveTestPlain>())}),
    };
    for (const Value& v : cases) {
        pf::Error error;
        EXPECT_TRUE(KeyedArchiver::archivedData(v, &error).empty());
        EXPECT_EQ(error.domain(), KeyedArchiver::kErrorDomain);
        EXPECT_EQ(error.code(), KeyedArchiver::kNotCoding);
    }
    // A null object is just null.
    EXPECT_FALSE(KeyedArchiver::archivedData(Value(Ref<pf::Object>())).empty());
}

TEST(KeyedArchiver, UnknownOrNonCodingClassesGiveNothing) {
    const char* names[] = {"NoSuchClass", "ArchiveTestPlain", "ArchiveTestUnregistered", ""};
    plainConstructed = 0;
    for (const char* name : names) {
        pf::Error error;
        // Each archive holds an object tag, a class name and an entry count of zero. Every name in
        // the list must fail with kUnknownClass.
        EXPECT_FALSE(KeyedUnarchiver::unarchiveObject(seal("\x0b" + key(name) + u32(0)), &error)) << name;
        EXPECT_EQ(error.code(), KeyedUnarchiver::kUnknownClass) << name;
    }
    // The non-coding class was never constructed, so the name is rejected before any instance
    // exists.
    EXPECT_EQ(plainConstructed, 0);
    // The same archive with a coding class name is fine.
    EXPECT_TRUE(KeyedUnarchiver::unarchiveObject(seal("\x0b" + key("ArchiveTestProbe") + u32(0))));
}

TEST(KeyedArchiver, DamagedArchivesGiveNothing) {
    Data archive = KeyedArchiver::archivedData(sampleItem());
    ASSERT_FALSE(archive.empty());

    // Every strict prefix is refused, from the empty one to one byte short.
    for (size_t n = 0; n < archive.length(); ++n)
        EXPECT_FALSE(KeyedUnarchiver::unarchiveObject(archive.subdata(0, n))) << n;
    // Truncated bodies sealed with a fresh checksum still never form a whole archive.
    for (size_t n = 5; n < archive.length() - 4; ++n)
        EXPECT_FALSE(KeyedUnarchiver::unarchiveObject(reseal(archive.subdata(0, n + 4)))) << n;

    Data withTrailing = archive;
    withTrailing.append("x", 1);
    // One extra byte after the checksum is enough to refuse the archive.
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObject(withTrailing));

    // Every single-bit flip is caught by the checksum; resealed, the reader must still never
    // crash or over-allocate, and most flips break the structure.
    size_t accepted = 0, total = 0;
    for (size_t i = 0; i < archive.length(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            Data flipped = archive;
            flipped.mutableBytes()[i] ^= uint8_t(1 << bit);
            // Without resealing, each flip breaks the magic, the version, the body or the
            // checksum, and must be refused.
            EXPECT_FALSE(KeyedUnarchiver::unarchiveObject(flipped)) << i << ":" << bit;
            // reseal writes a fresh magic and checksum, which would undo flips there, so only
            // flips in the body, from byte 5 up to the checksum, are counted.
            if (i >= 5 && i < archive.length() - 4) {
                ++total;
                if (KeyedUnarchiver::unarchiveObject(reseal(flipped))) ++accepted;
            }
        }
    }
    // Fewer than half of the resealed flips may still form a valid archive.
    EXPECT_LT(accepted, total / 2);
}

TEST(KeyedArchiver, HostileCountsAndDepthAreRefused) {
    const std::string cases[] = {
        "\x09" + u32(0xFFFFFFFFu),                                    // array claiming 4 billion items
        "\x0a" + u32(0x7FFFFFFFu) + key("a") + std::string(1, '\0'),  // dictionary likewise
        "\x06" + u32(0xFFFFFFF0u) + "abc",                            // string longer than the archive
        "\x07" + u32(4) + "abc",
        "\x0b" + key("ArchiveTestProbe") + u32(0x10000000u),
        "\x0c" + u32(0),                         // reference to an object never seen
        std::string("\x0d"),                     // unknown tag
        std::string("\x04\x01\x02"),             // short integer
        "\x09" + u32(2) + std::string(1, '\0'),  // fewer items than counted
        std::string(2, '\0'),                    // two roots
    };
    // Each body carries a correct checksum, so only the reader's structural checks can refuse
    // these counts, lengths, tags and roots.
    for (const auto& body : cases) EXPECT_FALSE(KeyedUnarchiver::unarchiveObject(seal(body)));

    std::string deep;
    // kMaxDepth + 1 one-item arrays, the innermost closed by a single zero byte, nest one level
    // past the limit.
    for (int i = 0; i < pf::keyedarchive::kMaxDepth + 1; ++i) deep += "\x09" + u32(1);
    deep += '\x00';
    pf::Error error;
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObject(seal(deep), &error));
    EXPECT_EQ(error.code(), KeyedUnarchiver::kTooDeep);

    // The archiver holds the same limit, so whatever it writes can be read.
    Value nested;
    // Wraps null in exactly kMaxDepth arrays, which the archiver writes and the reader accepts.
    // One more wrap fails in the archiver with kTooDeep.
    for (int i = 0; i < pf::keyedarchive::kMaxDepth; ++i) nested = Array{nested};
    EXPECT_TRUE(KeyedUnarchiver::unarchiveObject(KeyedArchiver::archivedData(nested)));
    EXPECT_TRUE(KeyedArchiver::archivedData(Array{nested}, &error).empty());
    EXPECT_EQ(error.code(), KeyedArchiver::kTooDeep);
}

TEST(KeyedArchiver, UnknownVersionIsRefused) {
    // Version 2 with a valid checksum tests the version check alone.
    Data archive = seal(std::string(1, '\0'), 2);
    pf::Error error;
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObject(archive, &error));
    EXPECT_EQ(error.code(), KeyedUnarchiver::kUnknownVersion);
    // A wrong magic, here also without a valid checksum, is refused as well.
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObject(Data::fromString(std::string("PFKB\x01\0xxxx", 10))));
}
