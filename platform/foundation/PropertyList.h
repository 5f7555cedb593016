// Property lists, XML and binary, read into and written from pf::Value. Reading detects the
// format. Dictionaries keep their order; integers, reals, booleans, strings, data and dates
// (pf::Date) map one to one, and a keyed-archive UID reads as an integer.
//
// Strings and keys must be valid UTF-8 (a list holding any other bytes is refused as damaged).
// Plists have no null: Null values (and Objects) inside arrays and dictionaries are left out
// when writing, and a Null or Object root cannot be written. Malformed input gives nullopt and
// an Error in kErrorDomain, never a crash. Dates are stored in whole seconds in XML and with
// microseconds in binary, between 1933 and 2069 (the library keeps 32-bit seconds since 2001).
#pragma once

#include <optional>
#include <string>

#include "pf/foundation/Data.h"
#include "pf/foundation/Error.h"
#include "pf/foundation/Value.h"

namespace pf {

class PropertyList {
public:
    static constexpr const char* kErrorDomain = "pf.PropertyList";
    enum ErrorCode : int { ReadFailed = 1, WriteFailed = 2, FileFailed = 3 };
    enum class Format { Xml, Binary };

    static std::optional<Value> read(const Data& bytes, Error* error = nullptr);
    static std::optional<Data> write(const Value& value, Format format, Error* error = nullptr);

    static std::optional<Value> readFile(const std::string& path, Error* error = nullptr);
    // Atomic: readers see the old file or the new one.
    static bool writeFile(const Value& value, const std::string& path, Format format, unsigned mode = 0600,
                          Error* error = nullptr);
    // Encoded now, written by the file writer (FileManager::writeFileInBackground); false when
    // the value cannot be encoded.
    static bool writeFileInBackground(const Value& value, const std::string& path, Format format, unsigned mode = 0600);
};

}  // namespace pf
