/*
 * Converts between JSON text and pf::Value. parse() runs the text through a per-thread simdjson
 * DOM parser, converts the resulting element tree recursively into Values, and then lets go of an
 * oversized parser. write() walks a Value recursively into a std::string, using appendQuoted for
 * strings and helpers for integers, doubles and base64 data. Pretty output is indented with
 * newline() at each nesting level. The per-thread parser is the only state shared between calls.
 */
#include "pf/foundation/Json.h"

#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <cstring>

// Ties the header's depth limit to simdjson's default, which the thread parser uses unchanged. If
// the library's default changes, the build fails instead of the documented kTooDeep limit drifting
// silently.
static_assert(pf::Json::kMaxDepth == simdjson::DEFAULT_MAX_DEPTH);

namespace pf {

namespace {

namespace dom = simdjson::dom;

// A parser keeps its buffers between documents; one per thread avoids locking. One that grew for
// an unusually large document is dropped afterwards rather than kept for the thread's life.
constexpr size_t kKeepParserCapacity = 16u << 20;

// Each thread gets its own parser, built on first use and reused by every later parse() on that
// thread. The elements it returns point into its buffers and stay valid only until its next parse
// or until it is replaced.
dom::parser& threadParser() {
    thread_local dom::parser parser;  // its default depth limit is Json::kMaxDepth
    return parser;
}

void releaseIfLarge(dom::parser& parser) {
    // Replacing the parser frees buffers that grew past 16 MiB; anything at or below that stays
    // allocated for reuse. This must run only after convert() is done with the parsed elements.
    if (parser.capacity() > kKeepParserCapacity) parser = dom::parser();
}

// Maps simdjson errors onto the header's codes. Every code not listed, EMPTY included, becomes
// kSyntax, so empty input reports kSyntax.
Json::ErrorCode errorCodeFor(simdjson::error_code e) {
    switch (e) {
        case simdjson::UTF8_ERROR: return Json::kInvalidUtf8;
        case simdjson::NUMBER_ERROR:
        case simdjson::NUMBER_OUT_OF_RANGE: return Json::kNumber;
        case simdjson::DEPTH_ERROR: return Json::kTooDeep;
        case simdjson::CAPACITY: return Json::kTooLarge;
        default: return Json::kSyntax;
    }
}

Value convert(dom::element e);

Value convertArray(dom::array a) {
    Array out;
    if (size_t n = a.size()) {  // an empty array shares no storage at all
        out.reserve(n);
        for (dom::element child : a) out.push_back(convert(child));
    }
    return Value(std::move(out));
}

Value convertObject(dom::object o) {
    std::vector<Dictionary::Entry> entries;
    entries.reserve(o.size());
    for (dom::key_value_pair kv : o) entries.emplace_back(std::string(kv.key), convert(kv.value));
    return Value(Dictionary::fromEntries(std::move(entries)));
}

// Recursion follows the document's nesting, which the parser's depth limit has already bounded.
// Scalars are turned into Values here, one case per element type.
Value convert(dom::element e) {
    switch (e.type()) {
        case dom::element_type::ARRAY: return convertArray(dom::array(e));
        case dom::element_type::OBJECT: return convertObject(dom::object(e));
        case dom::element_type::INT64: return Value(int64_t(e.get_int64().value_unsafe()));
        case dom::element_type::UINT64:
            // Only values past INT64_MAX are typed unsigned; Value has no unsigned integer.
            return Value(double(e.get_uint64().value_unsafe()));
        case dom::element_type::DOUBLE: return Value(e.get_double().value_unsafe());
        case dom::element_type::STRING: return Value(e.get_string().value_unsafe());
        case dom::element_type::BOOL: return Value(e.get_bool().value_unsafe());
        case dom::element_type::NULL_VALUE: return Value();
    }
    // Reached only for a type value outside the listed cases; it yields null.
    return Value();
}

// ---- writing ----

constexpr char kHex[] = "0123456789abcdef";

// Appends the replacement character that stands for one ill-formed subpart of the input.
void appendReplacement(std::string& out) { out.append("\xEF\xBF\xBD"); }

// Length of the well-formed UTF-8 sequence at s[i] (lead byte >= 0x80), or 0 when ill-formed;
// `consumed` is then the length of its maximal subpart, which one U+FFFD replaces.
size_t utf8Sequence(const unsigned char* s, size_t i, size_t n, size_t& consumed) {
    // Lead bytes C2–DF start two-byte sequences, E0–EF three-byte and F0–F4 four-byte. Every other
    // byte here (continuation bytes, C0, C1, F5–FF) is ill-formed on its own and is consumed as
    // one byte.
    unsigned char c = s[i];
    size_t len;
    // lo and hi bound only the second byte: E0, ED, F0 and F4 narrow it to exclude overlong forms,
    // surrogates and values past U+10FFFF. Later bytes use the plain 80–BF range.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;  // no UTF-16 surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
    } else {
        consumed = 1;
        return 0;
    }
    size_t k = 1;
    for (; k < len; ++k) {
        // A sequence cut off by the end of the text stops here, and the bytes seen so far count as
        // consumed. E2 82 at the end gives consumed = 2 and a return of 0, so one replacement
        // covers both bytes.
        if (i + k >= n) break;
        unsigned char cc = s[i + k];
        // A bad byte is not consumed, so it is examined again as a lead byte. E0 80 gives consumed
        // = 1 for E0; then 80, taken as a lead, yields a second replacement.
        if (k == 1 ? (cc < lo || cc > hi) : (cc < 0x80 || cc > 0xBF)) break;
    }
    consumed = k;
    return k == len ? len : 0;
}

// Standard base64 with padding. Each full 3-byte group becomes 4 characters; a trailing 1 or 2
// bytes become 2 or 3 characters plus '=' padding. The single byte 0x4D, for example, gives TQ==.
// Empty data appends nothing.
void appendBase64(std::string& out, const Data& d) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const uint8_t* p = d.bytes();
    size_t n = d.length(), i = 0;
    out.reserve(out.size() + (n + 2) / 3 * 4 + 2);
    for (; i + 3 <= n; i += 3) {
        uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8 | p[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (n - i == 1) {
        uint32_t v = uint32_t(p[i]) << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (n - i == 2) {
        uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
}

void appendInteger(std::string& out, int64_t v) {
    // 24 bytes hold any int64_t; INT64_MIN is the longest at 20 characters, so to_chars cannot run
    // out of room here.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, size_t(r.ptr - buf));
}

void appendDouble(std::string& out, double d) {
    // NaN and infinities become null, so they read back as null rather than as numbers.
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    char buf[32];
    // Without a format, to_chars gives the shortest text that reads back to the same double. 1e20,
    // for example, first comes out as 100000000000000000000; with no 'e' in it, it is rewritten as
    // 1e+20.
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    // A large whole number comes out as plain digits, which would read back as an integer past
    // 64 bits, which readers refuse: such numbers get an exponent.
    if (std::fabs(d) >= 1e18 && std::memchr(buf, 'e', size_t(r.ptr - buf)) == nullptr)
        r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    out.append(buf, size_t(r.ptr - buf));
}

// Starts a new line indented two spaces per level; depth 0 gives no indentation.
void newline(std::string& out, int depth) {
    out += '\n';
    out.append(size_t(depth) * 2, ' ');
}

// Appends `v` to `out`; `depth` is the nesting level of `v` and matters only for pretty output.
// Empty arrays and dictionaries are written as [] and {} even when pretty. With pretty, {"a":[1]}
// becomes the lines {, then   "a" : [, then     1, then   ], then }.
void writeValue(std::string& out, const Value& v, bool pretty, int depth) {
    switch (v.type()) {
        case Value::Type::Null:
        // Object values have no JSON form and are written as null, the same as Null.
        case Value::Type::Object: out += "null"; break;
        case Value::Type::Bool: out += v.boolValue() ? "true" : "false"; break;
        case Value::Type::Integer: appendInteger(out, v.longLongValue()); break;
        case Value::Type::Double: appendDouble(out, v.doubleValue()); break;
        // A Date becomes a plain number, so it reads back as a number, not a Date.
        case Value::Type::Date: appendDouble(out, v.asDate()->secondsSince1970); break;
        case Value::Type::String: Json::appendQuoted(out, *v.asString()); break;
        // Data becomes a quoted base64 string, so it reads back as a String.
        case Value::Type::Data:
            out += '"';
            appendBase64(out, *v.asData());
            out += '"';
            break;
        case Value::Type::Array: {
            const Array& a = *v.asArray();
            if (a.empty()) {
                out += "[]";
                break;
            }
            out += '[';
            bool first = true;
            for (const Value& item : a) {
                // Commas go only between items, and the newline and indent follow the comma, so
                // pretty output never has a trailing comma.
                if (!first) out += ',';
                first = false;
                if (pretty) newline(out, depth + 1);
                writeValue(out, item, pretty, depth + 1);
            }
            if (pretty) newline(out, depth);
            out += ']';
            break;
        }
        case Value::Type::Dictionary: {
            const Dictionary& d = *v.asDictionary();
            if (d.empty()) {
                out += "{}";
                break;
            }
            out += '{';
            bool first = true;
            // Keys are written in the dictionary's iteration order and go through the same
            // escaping as string values.
            for (const auto& [key, item] : d) {
                if (!first) out += ',';
                first = false;
                if (pretty) newline(out, depth + 1);
                Json::appendQuoted(out, key);
                out += pretty ? " : " : ":";
                writeValue(out, item, pretty, depth + 1);
            }
            if (pretty) newline(out, depth);
            out += '}';
            break;
        }
    }
}

}  // namespace

// Returns nullopt on any failure and fills `error` only when it is non-null. A text that is only a
// byte order mark counts as empty.
std::optional<Value> Json::parse(std::string_view text, Error* error) {
    // Some servers put a byte order mark before UTF-8 replies; the phone's reader skipped it.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.remove_prefix(3);
    // An empty reply is not JSON; simdjson must not see the null pointer of an empty view.
    if (text.empty()) {
        if (error) *error = Error::withDescription(kErrorDomain, errorCodeFor(simdjson::EMPTY), "empty input");
        return std::nullopt;
    }
    dom::parser& parser = threadParser();
    dom::element root;
    // The input is copied into the parser's padded buffer: callers' strings carry no padding.
    auto err = parser.parse(text.data(), text.size(), true).get(root);
    if (err) {
        // The parser is released on failure as well, since a failed parse of a huge input may
        // already have grown its buffers.
        releaseIfLarge(parser);
        if (error) *error = Error::withDescription(kErrorDomain, errorCodeFor(err), simdjson::error_message(err));
        return std::nullopt;
    }
    // Conversion must finish before releaseIfLarge, because `root` points into the parser's
    // buffers.
    Value out = convert(root);
    releaseIfLarge(parser);
    return out;
}

// Data input takes the same path through its byte view, byte order mark skipping included.
std::optional<Value> Json::parse(const Data& data, Error* error) { return parse(data.view(), error); }

// Copies each run of bytes that needs no change with one append, flushing the run before each
// escape or replacement. `run` marks where the pending unchanged bytes start.
void Json::appendQuoted(std::string& out, std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    out.reserve(out.size() + n + 2);
    out += '"';
    size_t run = 0;  // start of bytes not yet copied
    size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        // Printable ASCII other than quote and backslash passes through unchanged; 0x7F also
        // passes this test and is not escaped.
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            size_t consumed = 0;
            // A well-formed sequence joins the pending run unchanged; only ill-formed bytes break
            // the run.
            if (size_t len = utf8Sequence(s, i, n, consumed)) {
                i += len;
                continue;
            }
            out.append(text.data() + run, i - run);
            appendReplacement(out);
            i += consumed;
            run = i;
            continue;
        }
        out.append(text.data() + run, i - run);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else {
            char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
            out.append(esc, 6);
        }
        ++i;
        run = i;
    }
    // Flushes the final run; for input with nothing to escape, this is the only copy made.
    out.append(text.data() + run, n - run);
    out += '"';
}

std::string Json::write(const Value& value, bool pretty) {
    std::string out;
    writeValue(out, value, pretty, 0);
    return out;
}

Data Json::writeData(const Value& value, bool pretty) { return Data::fromString(write(value, pretty)); }

}  // namespace pf
