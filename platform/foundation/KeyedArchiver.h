// Writes a Value (and the Coding objects inside it) into a keyed archive, the program's own
// stable binary format (see KeyedArchiveFormat.h); KeyedUnarchiver reads it back. Within
// encodeWithCoder() a class writes its fields by key. An object reached twice is written once and
// referred to afterwards, so shared objects stay shared. A cycle of objects is refused: retained
// references in a cycle would never be freed (links back to a parent are Weak and not archived).
//
//   pf::Data bytes = pf::KeyedArchiver::archivedData(user);             // user: Ref<JVUser>
//   auto back = pf::KeyedUnarchiver::unarchiveObjectOfClass<JVUser>(bytes);
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "pf/foundation/Coding.h"
#include "pf/foundation/Data.h"
#include "pf/foundation/Error.h"
#include "pf/foundation/Value.h"

namespace pf {

class KeyedArchiver {
public:
    static constexpr const char* kErrorDomain = "PFKeyedArchiverErrorDomain";
    enum ErrorCode : int64_t {
        kNotCoding = 1,  // an object that does not implement Coding or is not registered for it
        kTooDeep = 2,    // nesting past the format's depth limit
        kTooLarge = 3,   // a string, data or container past 4 GB
        kRefused = 4,    // encodeWithCoder() called failWithError()
        kCycle = 5,      // an object reached again from inside itself
    };

    // The archive of `root`, or empty Data (and `error`) when something in it cannot be archived.
    // A Ref<T> to a Coding object converts to a Value.
    static Data archivedData(const Value& root, Error* error = nullptr);

    // For use inside encodeWithCoder(). encodeObject() takes every kind of Value: strings,
    // numbers, arrays, dictionaries, data, dates, null and Coding objects (also nested in
    // containers).
    void encodeObject(const Value& value, std::string_view key);
    void encodeInt32(int32_t value, std::string_view key);
    void encodeInt64(int64_t value, std::string_view key);
    void encodeInteger(int64_t value, std::string_view key) { encodeInt64(value, key); }
    void encodeDouble(double value, std::string_view key);
    void encodeFloat(float value, std::string_view key) { encodeDouble(double(value), key); }
    void encodeBool(bool value, std::string_view key);

    void failWithError(Error error);

    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;
    ~KeyedArchiver();

private:
    KeyedArchiver();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf
