/*
 * Parses JSON text into pf::Value with simdjson's DOM parser and writes pf::Value back out as
 * compact JSON. Both directions walk the tree recursively: convert turns simdjson elements into
 * Values, and writeValue with writeString emits text. parse reports failure only through the
 * optional ok flag and otherwise returns a null Value. write maps any Value type without a case of
 * its own to null.
 */
#include "portal/JsonText.h"

#include <cstdio>

#include <simdjson.h>

namespace portal::JsonText {

namespace {

// Arrays and objects recurse. INT64 stays an integer, but UINT64 becomes a double, so such values
// lose precision above 2^53.
pf::Value convert(simdjson::dom::element e) {
    using T = simdjson::dom::element_type;
    switch (e.type()) {
    case T::ARRAY: {
        pf::Array out;
        for (auto child : simdjson::dom::array(e)) out.push_back(convert(child));
        return out;
    }
    case T::OBJECT: {
        pf::Dictionary out;
        for (auto field : simdjson::dom::object(e)) out.set(std::string(field.key), convert(field.value));
        return out;
    }
    case T::INT64: return pf::Value(int64_t(e));
    case T::UINT64: return pf::Value(double(uint64_t(e)));
    case T::DOUBLE: return pf::Value(double(e));
    case T::STRING: return pf::Value(std::string(std::string_view(e)));
    case T::BOOL: return pf::Value(bool(e));
    case T::NULL_VALUE: return pf::Value();
    }
    // Reached only for an element type that has no case above; it yields null.
    return pf::Value();
}

void writeString(std::string& out, std::string_view s) {
    out.push_back('"');
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out.push_back(char(c));
            }
        }
    }
    out.push_back('"');
}

// Integers are written with to_string and doubles with pf::numberString. Dictionary keys are
// escaped like strings. The first flag puts commas only between items.
void writeValue(std::string& out, const pf::Value& v) {
    using T = pf::Value::Type;
    switch (v.type()) {
    case T::Bool: out += v.boolValue() ? "true" : "false"; break;
    case T::Integer: out += std::to_string(v.longLongValue()); break;
    case T::Double: out += pf::numberString(v.doubleValue()); break;
    case T::String: writeString(out, *v.asString()); break;
    case T::Array: {
        out.push_back('[');
        bool first = true;
        for (const auto& item : *v.asArray()) {
            if (!first) out.push_back(',');
            first = false;
            writeValue(out, item);
        }
        out.push_back(']');
        break;
    }
    case T::Dictionary: {
        out.push_back('{');
        bool first = true;
        for (const auto& [key, item] : *v.asDictionary()) {
            if (!first) out.push_back(',');
            first = false;
            writeString(out, key);
            out.push_back(':');
            writeValue(out, item);
        }
        out.push_back('}');
        break;
    }
    // Null, and any type not listed above, is written as null.
    default: out += "null"; break;
    }
}

}  // namespace

pf::Value parse(std::string_view text, bool* ok) {
    // The parser is made for each call, and padded_string copies the text with the padding that
    // simdjson reads past.
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    simdjson::padded_string padded(text);
    if (parser.parse(padded).get(root) != simdjson::SUCCESS) {
        // A failed parse and valid "null" text both return a null Value; only ok tells them apart.
        if (ok) *ok = false;
        return pf::Value();
    }
    if (ok) *ok = true;
    return convert(root);
}

std::string write(const pf::Value& value) {
    std::string out;
    writeValue(out, value);
    return out;
}

}  // namespace portal::JsonText
