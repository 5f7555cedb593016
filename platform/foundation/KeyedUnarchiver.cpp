/*
 * Reads keyed archives back into Values. unarchiveObject() checks the size, magic, version and
 * CRC-32, then a Reader walks the body node by node and creates registered Coding objects by class
 * name. An object's fields are first read into a Dictionary; initWithCoder() then runs with
 * fields_ pointing at it, and the decode* methods look keys up there. Errors go into error_, where
 * the first one is kept, and any error fails the whole archive.
 */
#include "pf/foundation/KeyedUnarchiver.h"

#include <cstring>
#include <vector>

#include "pf/foundation/KeyedArchiveFormat.h"

namespace pf {

using namespace keyedarchive;

// Reads nodes from the archive body. Every length and count is checked against the bytes that
// remain before anything is allocated for it, so a damaged count cannot ask for more memory than
// the archive could describe.
class KeyedUnarchiver::Reader {
public:
    // Reads only the body: `p` and `n` exclude the header and the trailing checksum.
    Reader(KeyedUnarchiver& owner, const uint8_t* p, size_t n) : owner_(owner), p_(p), n_(n) {}

    bool node(Value& out, int depth);
    // unarchiveObject() uses this to refuse bytes left over after the root node.
    bool atEnd() const { return pos_ == n_; }

private:
    size_t remaining() const { return n_ - pos_; }
    // Records kDamaged on the owner and returns false, so callers can end with return damaged().
    bool damaged() {
        owner_.failWithError(Error::withDescription(kErrorDomain, kDamaged, "the archive is damaged"));
        return false;
    }
    bool u8(uint8_t& v) {
        if (remaining() < 1) return false;
        v = p_[pos_++];
        return true;
    }
    // Little endian, matching the archiver; a short read leaves the position unchanged and returns
    // false.
    bool u32(uint32_t& v) {
        if (remaining() < 4) return false;
        v = uint32_t(p_[pos_]) | uint32_t(p_[pos_ + 1]) << 8 | uint32_t(p_[pos_ + 2]) << 16 |
            uint32_t(p_[pos_ + 3]) << 24;
        pos_ += 4;
        return true;
    }
    bool u64(uint64_t& v) {
        uint32_t lo, hi;
        if (!u32(lo) || !u32(hi)) return false;
        v = uint64_t(hi) << 32 | lo;
        return true;
    }
    bool f64(double& d) {
        uint64_t bits;
        if (!u64(bits)) return false;
        std::memcpy(&d, &bits, 8);
        return true;
    }
    bool bytes(std::string_view& s) {
        uint32_t len;
        // len is checked against the bytes that remain before the view is made, so a damaged
        // length never reads past the body. The view points into the archive data.
        if (!u32(len) || len > remaining()) return false;
        s = std::string_view(reinterpret_cast<const char*>(p_ + pos_), len);
        pos_ += len;
        return true;
    }
    // A count of items each taking at least `minItemSize` bytes.
    bool count(uint32_t& n, size_t minItemSize) { return u32(n) && n <= remaining() / minItemSize; }
    bool entries(Dictionary& out, int depth);
    bool object(Value& out, int depth);

    KeyedUnarchiver& owner_;
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
    // Object nodes in the order met, which ObjectRef indexes into; finished_ marks those whose
    // initWithCoder() has completed.
    std::vector<Ref<Object>> objects_;
    std::vector<bool> finished_;
};

bool KeyedUnarchiver::Reader::entries(Dictionary& out, int depth) {
    uint32_t n;
    // Each entry needs at least 5 bytes: a 4-byte key length and a 1-byte tag.
    if (!count(n, 5)) return damaged();
    out.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        std::string_view key;
        Value v;
        if (!bytes(key)) return damaged();
        // A failed child has already recorded its error, so the failure is passed on without
        // calling damaged().
        if (!node(v, depth)) return false;
        out.set(std::string(key), std::move(v));
    }
    return true;
}

// Refuses any class name not registered for coding before creating anything. It then reads all
// fields, so nested objects are fully built before this object's initWithCoder() runs.
bool KeyedUnarchiver::Reader::object(Value& out, int depth) {
    std::string_view nameBytes;
    if (!bytes(nameBytes)) return damaged();
    std::string name(nameBytes);
    if (!Coding::isCodingClass(name)) {
        owner_.failWithError(
            Error::withDescription(kErrorDomain, kUnknownClass, "cannot unarchive an object of class " + name));
        return false;
    }
    Ref<Object> obj = ClassRegistry::create(name);
    auto* coding = dynamic_cast<Coding*>(obj.get());
    if (!coding) {
        owner_.failWithError(
            Error::withDescription(kErrorDomain, kUnknownClass, "cannot create an object of class " + name));
        return false;
    }
    // The object is numbered before its fields are read, matching the archiver. ObjectRefs inside
    // its fields can see it, but since it is unfinished they cannot refer to it.
    const size_t index = objects_.size();
    objects_.push_back(obj);
    finished_.push_back(false);
    Dictionary fields;
    if (!entries(fields, depth)) return false;
    const Dictionary* saved = owner_.fields_;
    // decode* calls inside initWithCoder() read this object's fields; the previous pointer is
    // restored afterwards.
    owner_.fields_ = &fields;
    coding->initWithCoder(owner_);
    owner_.fields_ = saved;
    // An error from initWithCoder() or from its decode calls fails the object, and with it the
    // whole archive.
    if (owner_.error_) return false;
    finished_[index] = true;
    out = Value(std::move(obj));
    return true;
}

bool KeyedUnarchiver::Reader::node(Value& out, int depth) {
    uint8_t tag;
    if (!u8(tag)) return damaged();
    switch (tag) {
        case kNull: out = Value(); return true;
        case kFalse: out = Value(false); return true;
        case kTrue: out = Value(true); return true;
        case kInt32: {
            uint32_t v;
            if (!u32(v)) return damaged();
            // Sign extended: a stored FFFFFFFF reads back as -1.
            out = Value(int64_t(int32_t(v)));
            return true;
        }
        case kInt64: {
            uint64_t v;
            if (!u64(v)) return damaged();
            out = Value(int64_t(v));
            return true;
        }
        case kDouble:
        case kDate: {
            double d;
            if (!f64(d)) return damaged();
            // Date and Double share an 8-byte payload; only the tag tells them apart.
            out = tag == kDate ? Value(Date(d)) : Value(d);
            return true;
        }
        case kString:
        case kData: {
            std::string_view s;
            if (!bytes(s)) return damaged();
            out = tag == kString ? Value(s) : Value(Data(s.data(), s.size()));
            return true;
        }
        case kObjectRef: {
            // Only finished objects can be referred to; the archiver writes no cycles, and one
            // made up would leak.
            uint32_t index;
            // An index past the objects met so far, or one pointing to an object whose fields are
            // still being read, counts as damage.
            if (!u32(index) || index >= objects_.size() || !finished_[index]) return damaged();
            out = Value(objects_[index]);
            return true;
        }
        case kArray:
        case kDictionary:
        case kObject: break;
        default: return damaged();
    }
    // Depth is checked only for containers and objects; scalars add no nesting.
    if (depth >= kMaxDepth) {
        owner_.failWithError(Error::withDescription(kErrorDomain, kTooDeep, "the archive nests too deep"));
        return false;
    }
    if (tag == kObject) return object(out, depth + 1);
    if (tag == kDictionary) {
        Dictionary d;
        if (!entries(d, depth + 1)) return false;
        out = Value(std::move(d));
        return true;
    }
    uint32_t n;
    // Each array item needs at least a 1-byte tag.
    if (!count(n, 1)) return damaged();
    Array a;
    a.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        Value v;
        if (!node(v, depth + 1)) return false;
        a.push_back(std::move(v));
    }
    out = Value(std::move(a));
    return true;
}

// Checks, in order: the minimum size (5-byte header, one tag byte and 4-byte trailer, 10 bytes in
// all), the magic, the version, the checksum over everything before the trailer, the body, and no
// bytes left over. When an error was recorded while reading, that error is reported instead of the
// generic one.
std::optional<Value> KeyedUnarchiver::unarchiveObject(const Data& data, Error* error) {
    KeyedUnarchiver coder;
    auto fail = [&](int64_t code, const char* text) -> std::optional<Value> {
        if (error) *error = coder.error_ ? *coder.error_ : Error::withDescription(kErrorDomain, code, text);
        return std::nullopt;
    };
    const uint8_t* p = data.bytes();
    const size_t n = data.length();
    if (n < kHeaderSize + 1 + kTrailerSize || std::memcmp(p, kMagic, 4) != 0)
        return fail(kDamaged, "not a keyed archive");
    // The version is checked before the checksum, so an unknown version reports kUnknownVersion
    // rather than kDamaged.
    if (p[4] != kVersion) return fail(kUnknownVersion, "unknown keyed archive version");
    const size_t bodyEnd = n - kTrailerSize;
    uint32_t stored = uint32_t(p[bodyEnd]) | uint32_t(p[bodyEnd + 1]) << 8 | uint32_t(p[bodyEnd + 2]) << 16 |
                      uint32_t(p[bodyEnd + 3]) << 24;
    if (stored != checksum(p, bodyEnd)) return fail(kDamaged, "the archive is damaged");

    Reader reader(coder, p + kHeaderSize, bodyEnd - kHeaderSize);
    Value root;
    if (!reader.node(root, 0) || coder.error_) return fail(kDamaged, "the archive is damaged");
    if (!reader.atEnd()) return fail(kDamaged, "the archive is damaged");
    return root;
}

// Outside initWithCoder() fields_ is null, so every key is absent.
bool KeyedUnarchiver::containsValueForKey(std::string_view key) const { return fields_ && fields_->has(key); }

// Missing keys, and any call made outside initWithCoder(), give the shared null Value.
const Value& KeyedUnarchiver::decodeObject(std::string_view key) const {
    return fields_ ? (*fields_)[key] : Value::null();
}

// Missing keys and values of another kind give an empty string; the array, dictionary, data and
// date decoders below follow the same rule.
std::string KeyedUnarchiver::decodeString(std::string_view key) const {
    auto s = decodeObject(key).asString();
    return s ? *s : std::string();
}

Array KeyedUnarchiver::decodeArray(std::string_view key) const {
    auto a = decodeObject(key).asArray();
    return a ? *a : Array();
}

Dictionary KeyedUnarchiver::decodeDictionary(std::string_view key) const {
    auto d = decodeObject(key).asDictionary();
    return d ? *d : Dictionary();
}

Data KeyedUnarchiver::decodeData(std::string_view key) const {
    auto d = decodeObject(key).asData();
    return d ? *d : Data();
}

Date KeyedUnarchiver::decodeDate(std::string_view key) const {
    auto d = decodeObject(key).asDate();
    return d ? *d : Date();
}

// An integer outside 32 bits records kRefused and gives 0, which makes the archive fail;
// 3000000000, for example, is refused. Non-numbers give 0, and doubles go through intValue().
int32_t KeyedUnarchiver::decodeInt32(std::string_view key) const {
    const Value& v = decodeObject(key);
    if (!v.isNumber()) return 0;
    if (v.isInteger()) {
        int64_t i = v.longLongValue();
        if (i < INT32_MIN || i > INT32_MAX) {
            failWithError(Error::withDescription(kErrorDomain, kRefused,
                                                 "value for key " + std::string(key) + " too large for 32 bits"));
            return 0;
        }
        return int32_t(i);
    }
    return v.intValue();
}

// Non-numbers give 0; any number converts through longLongValue().
int64_t KeyedUnarchiver::decodeInt64(std::string_view key) const {
    const Value& v = decodeObject(key);
    return v.isNumber() ? v.longLongValue() : 0;
}

double KeyedUnarchiver::decodeDouble(std::string_view key) const {
    const Value& v = decodeObject(key);
    return v.isNumber() ? v.doubleValue() : 0;
}

// Anything that is not a number reads as false.
bool KeyedUnarchiver::decodeBool(std::string_view key) const {
    const Value& v = decodeObject(key);
    return v.isNumber() && v.boolValue();
}

// Declared const so the decoders can record errors; only the first error is kept.
void KeyedUnarchiver::failWithError(Error error) const {
    if (!error_) error_ = std::move(error);
}

}  // namespace pf
