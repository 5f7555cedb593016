// JSON in and out of pf::Value, as the phone's JSON serialization class did for replies and
// request bodies. parse() reads a whole document (a top-level scalar is accepted) after checking
// it is valid UTF-8; a leading byte order mark is skipped. Objects keep their key order; of
// repeated keys the last value wins. Integers stay exact 64-bit integers; an unsigned one past
// the signed range becomes a double; integers past 64 bits are an error.
//
// write() gives compact JSON, or with `pretty` one member per line, two spaces per level and
// "key" : value, keys in insertion order. Strings are escaped minimally: quote, backslash and
// control characters (as \u00XX); "/" and non-ASCII text are written as they are (UTF-8), and
// invalid UTF-8 becomes U+FFFD. Doubles use the shortest form that reads back to the same value
// (C locale); NaN and infinities, which JSON cannot hold, are written as null. Data is written as
// a base64 string, a Date as its seconds since 1970, an Object as null.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pf/foundation/Data.h"
#include "pf/foundation/Error.h"
#include "pf/foundation/Value.h"

namespace pf {

class Json {
public:
    static constexpr const char* kErrorDomain = "PFJsonErrorDomain";
    // Error codes: the reason the document was refused.
    enum ErrorCode : int64_t {
        kInvalidUtf8 = 1,
        kSyntax = 2,    // structure, literals, strings, trailing content, empty input
        kNumber = 3,    // a malformed number, or one 64 bits cannot hold
        kTooDeep = 4,   // nesting deeper than kMaxDepth
        kTooLarge = 5,  // a document past the parser's 4 GB limit
    };
    static constexpr size_t kMaxDepth = 1024;

    static std::optional<Value> parse(std::string_view text, Error* error = nullptr);
    static std::optional<Value> parse(const Data& data, Error* error = nullptr);

    static std::string write(const Value& value, bool pretty = false);
    static Data writeData(const Value& value, bool pretty = false);

    // Appends `s` as a quoted JSON string literal to `out` (the writer's escaping).
    static void appendQuoted(std::string& out, std::string_view s);
};

}  // namespace pf
