/*
 * Writes keyed archives and computes the format's CRC-32. archivedData() writes the header, then
 * Impl::value() walks the root Value recursively and hands Coding objects to Impl::object(). That
 * calls encodeWithCoder(), whose encode* calls pass through Impl::field() and append to the same
 * buffer. An object's field count is unknown until encodeWithCoder() returns, so a zero
 * placeholder is written and patched afterwards. Errors are sticky: the first one is kept, later
 * writes stop, and the result is empty Data.
 */
#include "pf/foundation/KeyedArchiver.h"

#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "pf/foundation/KeyedArchiveFormat.h"

namespace pf {

namespace keyedarchive {

namespace {
// Builds the 256-entry lookup table for the archive's CRC-32 at compile time, one entry per byte
// value.
constexpr std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr auto kCrcTable = makeCrcTable();
}  // namespace

// Processes one byte per step through the table, starting with all bits set and inverting them at
// the end; an empty range gives 0.
uint32_t checksum(const uint8_t* bytes, size_t length) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) c = kCrcTable[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

}  // namespace keyedarchive

using namespace keyedarchive;

// State of one archivedData() run; the buffer and the object map live only as long as that run's
// archiver.
struct KeyedArchiver::Impl {
    std::vector<uint8_t> out;
    // Objects met so far, by address: their index, and whether their fields are all written.
    // The Refs keep temporaries alive so an address is never reused during the run.
    struct Written {
        uint32_t index;
        bool finished;
    };
    std::unordered_map<const Object*, Written> indexes;
    std::vector<Ref<Object>> written;
    std::optional<Error> error;
    int depth = 0;
    size_t fieldCountAt = 0;  // where the current object's field count is patched
    uint32_t fieldCount = 0;
    // True only while some object's encodeWithCoder() is running; field() refuses encode calls
    // otherwise.
    bool inObject = false;

    // Keeps the first error and drops later ones, so the reported cause is the earliest. Every
    // writer step checks it and stops once it is set.
    void fail(int64_t code, std::string text) {
        if (!error) error = Error::withDescription(kErrorDomain, code, std::move(text));
    }
    void u8(uint8_t v) { out.push_back(v); }
    // Writes little endian, lowest byte first, as the format requires; u64 writes the low word and
    // then the high word.
    void u32(uint32_t v) {
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        out.insert(out.end(), b, b + 4);
    }
    void u64(uint64_t v) {
        u32(uint32_t(v));
        u32(uint32_t(v >> 32));
    }
    // Writes the double's bit pattern unchanged, so negative zero and NaN bit patterns survive.
    void f64(double d) {
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        u64(bits);
    }
    // Lengths and counts must fit the format's u32; a larger one records kTooLarge and writes
    // nothing.
    bool length(size_t n) {
        if (n > std::numeric_limits<uint32_t>::max()) {
            fail(kTooLarge, "value too large for an archive");
            return false;
        }
        u32(uint32_t(n));
        return true;
    }
    // A refused length writes neither the length nor the bytes; the archive is discarded anyway
    // because the error is set.
    void bytes(std::string_view s) {
        if (length(s.size())) out.insert(out.end(), s.begin(), s.end());
    }
    // Starts a field of the object being encoded.
    bool field(std::string_view key) {
        // Once an error is set, fields stop being written, so the rest of encodeWithCoder() has no
        // effect.
        if (error) return false;
        if (!inObject) {
            fail(kRefused, "encoding outside encodeWithCoder()");
            return false;
        }
        // The key is written and counted first; the caller writes the value node right after it.
        bytes(key);
        ++fieldCount;
        return !error;
    }

    void value(KeyedArchiver& coder, const Value& v);
    void object(KeyedArchiver& coder, const Ref<Object>& o);
};

// Writes one node for `v`. An integer uses the 5-byte Int32 form when it fits: 70000 gets tag
// Int32, while 3000000000 needs Int64 and 9 bytes.
void KeyedArchiver::Impl::value(KeyedArchiver& coder, const Value& v) {
    if (error) return;
    switch (v.type()) {
        case Value::Type::Null: u8(kNull); return;
        case Value::Type::Bool: u8(v.boolValue() ? kTrue : kFalse); return;
        case Value::Type::Integer: {
            int64_t i = v.longLongValue();
            if (i >= INT32_MIN && i <= INT32_MAX) {
                u8(kInt32);
                u32(uint32_t(int32_t(i)));
            } else {
                u8(kInt64);
                u64(uint64_t(i));
            }
            return;
        }
        case Value::Type::Double:
            u8(kDouble);
            f64(v.doubleValue());
            return;
        case Value::Type::Date:
            u8(kDate);
            f64(v.asDate()->secondsSince1970);
            return;
        case Value::Type::String:
            u8(kString);
            bytes(*v.asString());
            return;
        case Value::Type::Data:
            u8(kData);
            bytes(v.asData()->view());
            return;
        case Value::Type::Object: object(coder, v.asObject()); return;
        case Value::Type::Array:
        case Value::Type::Dictionary: break;
    }
    // Only arrays and dictionaries reach this point; objects check their depth in object().
    if (depth >= kMaxDepth) {
        fail(kTooDeep, "nesting too deep for an archive");
        return;
    }
    ++depth;
    if (auto a = v.asArray()) {
        u8(kArray);
        // A count refused by length() writes no items, and the error already set ends the run.
        if (length(a->size()))
            for (const Value& item : *a) value(coder, item);
    } else {
        const Dictionary& d = *v.asDictionary();
        u8(kDictionary);
        if (length(d.size()))
            for (const auto& [key, item] : d) {
                // Dictionary keys are written as bare key bytes, not as String nodes, following
                // the format's (key node)* layout.
                bytes(key);
                value(coder, item);
            }
    }
    --depth;
}

// Writes an Object node, an ObjectRef for an object already finished, or Null for an empty Ref.
void KeyedArchiver::Impl::object(KeyedArchiver& coder, const Ref<Object>& o) {
    if (!o) {
        u8(kNull);
        return;
    }
    if (auto it = indexes.find(o.get()); it != indexes.end()) {
        // A reference back to an object still being written is a cycle of retained references,
        // which would never be freed once read back.
        if (!it->second.finished) {
            fail(kCycle, "cannot archive a cycle through " + o->className());
            return;
        }
        u8(kObjectRef);
        u32(it->second.index);
        return;
    }
    // The object needs both a Coding implementation and a registration by class name, because the
    // reader creates objects from that name.
    auto* coding = dynamic_cast<const Coding*>(o.get());
    std::string name = o->className();
    if (!coding || !Coding::isCodingClass(name)) {
        fail(kNotCoding, "cannot archive an object of class " + name);
        return;
    }
    if (depth >= kMaxDepth) {
        fail(kTooDeep, "nesting too deep for an archive");
        return;
    }
    const Object* key = o.get();
    // The index is assigned when the object is first met, before its fields are written. This is
    // the same order in which the reader numbers Object nodes, so the root object is 0 and an
    // object inside its fields is 1.
    indexes.emplace(key, Written{uint32_t(written.size()), false});
    written.push_back(o);
    u8(kObject);
    bytes(name);

    // The enclosing object's patch position, count and flag are saved here and restored
    // afterwards, so a nested object's fields are counted apart from its parent's.
    size_t savedAt = fieldCountAt;
    uint32_t savedCount = fieldCount;
    bool savedIn = inObject;
    fieldCountAt = out.size();
    fieldCount = 0;
    inObject = true;
    // Placeholder for the field count, patched after encodeWithCoder() returns.
    u32(0);
    ++depth;
    coding->encodeWithCoder(coder);
    --depth;
    uint32_t n = fieldCount;
    const uint8_t count[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    // Patched in place, little endian; out.data() is read only now because writing the fields may
    // have moved the buffer.
    std::memcpy(out.data() + fieldCountAt, count, 4);
    fieldCountAt = savedAt;
    fieldCount = savedCount;
    inObject = savedIn;
    // The entry is looked up again rather than through an iterator kept from before, because the
    // fields may have added objects to the map and rehashed it.
    indexes[key].finished = true;
}

KeyedArchiver::KeyedArchiver() : impl_(std::make_unique<Impl>()) {}
KeyedArchiver::~KeyedArchiver() = default;

// Builds the archive with one fresh archiver: magic and version, the root node, then the CRC-32 of
// all preceding bytes. On any error, `error` (if given) receives the first failure and the result
// is empty Data.
Data KeyedArchiver::archivedData(const Value& root, Error* error) {
    KeyedArchiver coder;
    Impl& impl = *coder.impl_;
    impl.out.reserve(256);
    impl.out.insert(impl.out.end(), kMagic, kMagic + 4);
    impl.u8(kVersion);
    impl.value(coder, root);
    if (impl.error) {
        if (error) *error = *impl.error;
        return {};
    }
    // The checksum covers the header too, so a changed version byte is detected as well.
    impl.u32(checksum(impl.out.data(), impl.out.size()));
    return Data(std::move(impl.out));
}

// Every kind of Value goes through value(), so nested containers and objects are allowed as
// fields.
void KeyedArchiver::encodeObject(const Value& value, std::string_view key) {
    if (impl_->field(key)) impl_->value(*this, value);
}

// Always written in the Int32 form; the reader's decodeInt64 accepts it as well.
void KeyedArchiver::encodeInt32(int32_t value, std::string_view key) {
    if (!impl_->field(key)) return;
    impl_->u8(kInt32);
    impl_->u32(uint32_t(value));
}

void KeyedArchiver::encodeInt64(int64_t value, std::string_view key) {
    if (!impl_->field(key)) return;
    impl_->u8(kInt64);
    impl_->u64(uint64_t(value));
}

void KeyedArchiver::encodeDouble(double value, std::string_view key) {
    if (!impl_->field(key)) return;
    impl_->u8(kDouble);
    impl_->f64(value);
}

void KeyedArchiver::encodeBool(bool value, std::string_view key) {
    if (impl_->field(key)) impl_->u8(value ? kTrue : kFalse);
}

// Stores the caller's error only if none is set yet; archivedData() then returns empty Data with
// the first error.
void KeyedArchiver::failWithError(Error error) {
    if (!impl_->error) impl_->error = std::move(error);
}

}  // namespace pf
