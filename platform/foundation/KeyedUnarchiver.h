// Reads a keyed archive written by KeyedArchiver back into a Value, re-creating each Coding
// object from its registered class name and handing it its fields in initWithCoder(). Archives
// come from disk and may be damaged: a truncated, altered or unknown-version archive, or one
// naming a class not registered with pf::Coding::add, gives nothing, never a crash,
// and memory is bounded by the archive's size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pf/foundation/Coding.h"
#include "pf/foundation/Data.h"
#include "pf/foundation/Date.h"
#include "pf/foundation/Error.h"
#include "pf/foundation/Value.h"

namespace pf {

class KeyedUnarchiver {
public:
    static constexpr const char* kErrorDomain = "PFKeyedUnarchiverErrorDomain";
    enum ErrorCode : int64_t {
        kDamaged = 1,  // bad magic, checksum, length, tag or structure
        kUnknownVersion = 2,
        kUnknownClass = 3,  // not a registered coding class
        kTooDeep = 4,
        kRefused = 5,  // initWithCoder() called failWithError()
    };

    static std::optional<Value> unarchiveObject(const Data& data, Error* error = nullptr);
    // The root object when it is a T, otherwise null.
    template <class T>
    static Ref<T> unarchiveObjectOfClass(const Data& data, Error* error = nullptr) {
        auto v = unarchiveObject(data, error);
        return v ? v->as<T>() : nullptr;
    }

    // For use inside initWithCoder(). A missing key, or a value of another kind, reads as the
    // type's zero value.
    bool containsValueForKey(std::string_view key) const;
    const Value& decodeObject(std::string_view key) const;
    template <class T>
    Ref<T> decodeObjectOfClass(std::string_view key) const {
        return decodeObject(key).as<T>();
    }
    std::string decodeString(std::string_view key) const;
    Array decodeArray(std::string_view key) const;
    Dictionary decodeDictionary(std::string_view key) const;
    Data decodeData(std::string_view key) const;
    Date decodeDate(std::string_view key) const;
    // Numbers convert between their kinds; a stored integer out of 32-bit range refuses the
    // archive, as the phone's coder raised.
    int32_t decodeInt32(std::string_view key) const;
    int64_t decodeInt64(std::string_view key) const;
    int64_t decodeInteger(std::string_view key) const { return decodeInt64(key); }
    double decodeDouble(std::string_view key) const;
    float decodeFloat(std::string_view key) const { return float(decodeDouble(key)); }
    bool decodeBool(std::string_view key) const;

    // Refuses the whole archive: unarchiveObject() then gives nothing.
    void failWithError(Error error) const;

    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

private:
    KeyedUnarchiver() = default;
    class Reader;
    const Dictionary* fields_ = nullptr;
    mutable std::optional<Error> error_;
};

}  // namespace pf
