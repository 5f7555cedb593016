#include "pf/foundation/PropertyList.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <plist/plist.h>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/Text.h"

namespace pf {
namespace {

// Plist dates count from 2001-01-01 00:00 UTC.
constexpr double kSecondsFrom1970To2001 = 978307200.0;
// Nesting deeper than this is not a settings file but an attack on the stack.
constexpr int kMaxDepth = 512;
// A binary plist can refer to one object many times; the library copies it at every reference,
// so a small file could otherwise expand into billions of nodes.
constexpr uint64_t kMaxExpandedObjects = 4'000'000;

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

bool plistFailed(Error* error, int code, const std::string& text) {
    if (error) *error = Error::withDescription(PropertyList::kErrorDomain, code, text);
    return false;
}

// The library parses nested containers recursively, so input nested deep enough overflows the
// stack. These scans bound the nesting before the library sees the bytes.

// Counts open container tags; text that merely looks like a tag (in a comment) only makes the
// estimate higher.
bool xmlSafeToParse(std::string_view xml) {
    int depth = 0;
    for (size_t i = xml.find('<'); i != std::string_view::npos; i = xml.find('<', i + 1)) {
        std::string_view rest = xml.substr(i + 1);
        bool closing = !rest.empty() && rest.front() == '/';
        if (closing) rest.remove_prefix(1);
        size_t nameLength = rest.starts_with("array") ? 5 : rest.starts_with("dict") ? 4 : 0;
        if (!nameLength || rest.size() <= nameLength) continue;
        if (std::string_view("> \t\r\n/").find(rest[nameLength]) == std::string_view::npos) continue;
        size_t close = rest.find('>');
        if (close == std::string_view::npos) return true;  // truncated: the parser rejects it
        bool selfClosing = close > 0 && rest[close - 1] == '/';
        if (closing) --depth;
        else if (!selfClosing && ++depth > kMaxDepth) return false;
    }
    return true;
}

uint64_t readBigEndian(const uint8_t* p, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// Walks the object graph of a binary plist (without reading any value) and checks that no
// chain of containers is deeper than the limit, that none contains itself, that the tree the
// library would build stays of sensible size, and that no dictionary key holds a NUL (the
// library aborts on reading such a key). Anything else that is malformed passes: the library
// rejects it on its own, without recursing.
bool binarySafeToParse(const Data& bytes) {
    const uint8_t* b = bytes.bytes();
    size_t size = bytes.size();
    if (size < 8 + 32) return true;
    const uint8_t* trailer = b + size - 32;
    size_t offsetSize = trailer[6];
    size_t refSize = trailer[7];
    uint64_t count = readBigEndian(trailer + 8, 8);
    uint64_t top = readBigEndian(trailer + 16, 8);
    uint64_t tableOffset = readBigEndian(trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || top >= count) return true;
    if (tableOffset >= size || count > (size - tableOffset) / offsetSize) return true;

    auto objectAt = [&](uint64_t index) -> std::optional<size_t> {
        uint64_t offset = readBigEndian(b + tableOffset + index * offsetSize, offsetSize);
        if (offset >= tableOffset) return std::nullopt;
        return size_t(offset);
    };
    // The element count of the object at `offset` (from its marker, or the integer after it)
    // and where its payload starts; false when that runs past the objects.
    auto lengthOf = [&](size_t offset, size_t& first, uint64_t& n) -> bool {
        n = b[offset] & 0x0f;
        first = offset + 1;
        if (n != 0x0f) return true;
        if (first >= tableOffset || (b[first] >> 4) != 0x1) return false;
        size_t width = size_t(1) << (b[first] & 0x0f);
        if (width > 8 || first + 1 + width > tableOffset) return false;
        n = readBigEndian(b + first + 1, width);
        first += 1 + width;
        return true;
    };
    // The references a container holds (keys and values for dictionaries); none for scalars.
    auto references = [&](size_t offset, size_t& first, uint64_t& n) -> bool {
        uint8_t kind = b[offset] >> 4;
        if (kind != 0xA && kind != 0xC && kind != 0xD) {
            n = 0;
            return true;
        }
        if (!lengthOf(offset, first, n)) return false;
        uint64_t room = (tableOffset - first) / refSize;
        if (kind == 0xD) {
            if (n > room / 2) return false;
            n *= 2;
        }
        return n <= room;
    };

    // An ASCII (0x5) or UTF-16 (0x6) string object with a NUL character.
    auto stringHasNul = [&](uint64_t index) -> bool {
        if (index >= count) return false;
        auto offset = objectAt(index);
        if (!offset) return false;
        uint8_t kind = b[*offset] >> 4;
        size_t first;
        uint64_t n;
        if ((kind != 0x5 && kind != 0x6) || !lengthOf(*offset, first, n)) return false;
        size_t unit = kind == 0x5 ? 1 : 2;
        if (n > (tableOffset - first) / unit) return false;
        for (uint64_t i = 0; i < n; ++i) {
            if (readBigEndian(b + first + i * unit, unit) == 0) return true;
        }
        return false;
    };

    // The library parses a shared object again at every reference, so what counts is the
    // height and the size of the expanded tree, computed once per object.
    enum : uint8_t { Unseen, Open, Done };
    std::vector<uint8_t> state(size_t(count), Unseen);
    std::vector<uint32_t> height(size_t(count), 1);
    std::vector<uint64_t> expanded(size_t(count), 1);
    struct Frame {
        uint64_t index;
        size_t next;
        size_t end;
        uint32_t childHeight;
        uint64_t childNodes;
    };
    std::vector<Frame> stack;
    auto addChild = [&](Frame& parent, uint32_t h, uint64_t nodes) {
        parent.childHeight = std::max(parent.childHeight, h);
        parent.childNodes = std::min(parent.childNodes + nodes, kMaxExpandedObjects + 1);
    };
    // False when the object makes the plist unsafe; otherwise either pushes a frame or reports
    // the object's finished height and size to the top frame.
    auto visit = [&](uint64_t index) -> bool {
        if (index >= count) return true;
        if (state[index] == Open) return false;  // a container inside itself
        if (state[index] == Unseen) {
            auto offset = objectAt(index);
            size_t first;
            uint64_t n;
            if (offset && references(*offset, first, n) && n > 0) {
                if ((b[*offset] >> 4) == 0xD) {
                    for (uint64_t k = 0; k < n / 2; ++k)
                        if (stringHasNul(readBigEndian(b + first + k * refSize, refSize))) return false;
                }
                state[index] = Open;
                stack.push_back({index, first, first + size_t(n) * refSize, 0, 0});
                return stack.size() <= size_t(kMaxDepth);
            }
            state[index] = Done;
        }
        if (!stack.empty()) addChild(stack.back(), height[index], expanded[index]);
        return true;
    };
    if (!visit(top)) return false;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next < f.end) {
            uint64_t child = readBigEndian(b + f.next, refSize);
            f.next += refSize;
            if (!visit(child)) return false;
            continue;
        }
        uint64_t index = f.index;
        height[index] = f.childHeight + 1;
        expanded[index] = f.childNodes + 1;
        state[index] = Done;
        stack.pop_back();
        if (height[index] > uint32_t(kMaxDepth) || expanded[index] > kMaxExpandedObjects) return false;
        if (!stack.empty()) addChild(stack.back(), height[index], expanded[index]);
    }
    return true;
}

std::optional<Value> fromNode(plist_t node, int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            // The library keeps every integer as 64 raw bits; negative numbers come back intact.
            uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return Value(int64_t(u));
        }
        case PLIST_UID: {
            uint64_t u = 0;
            plist_get_uid_val(node, &u);
            return Value(int64_t(u));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING: {
            uint64_t length = 0;
            const char* p = plist_get_string_ptr(node, &length);
            std::string s(p ? p : "", p ? size_t(length) : 0);
            // Texts are UTF-8 everywhere else; one that is not would not survive a rewrite.
            if (!text::isValidUtf8(s)) return std::nullopt;
            return Value(std::move(s));
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* p = plist_get_data_ptr(node, &length);
            return Value(p ? Data(p, size_t(length)) : Data());
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            // The library hands out negative times as negative seconds with a positive fraction.
            double fraction = double(usec) / 1e6;
            return Value(Date(double(sec) + (sec < 0 ? -fraction : fraction) + kSecondsFrom1970To2001));
        }
        case PLIST_ARRAY: {
            Array array;
            uint32_t n = plist_array_get_size(node);
            array.reserve(n);
            for (uint32_t i = 0; i < n; ++i) {
                plist_t item = plist_array_get_item(node, i);
                if (!item) return std::nullopt;
                auto v = fromNode(item, depth + 1);
                if (!v) return std::nullopt;
                array.push_back(std::move(*v));
            }
            return Value(std::move(array));
        }
        case PLIST_DICT: {
            Dictionary dict;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            if (!it) return Value(std::move(dict));
            bool ok = true;
            for (;;) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, it, &key, &item);
                if (!item) {
                    std::free(key);
                    break;
                }
                auto v = fromNode(item, depth + 1);
                if (!v || !text::isValidUtf8(key ? key : "")) ok = false;
                if (ok) dict.set(std::string(key ? key : ""), std::move(*v));
                std::free(key);
                if (!ok) break;
            }
            std::free(it);
            if (!ok) return std::nullopt;
            return Value(std::move(dict));
        }
        default: return std::nullopt;
    }
}

// nullptr for values a plist cannot hold (null, objects).
plist_t toNode(const Value& value, int depth) {
    if (depth > kMaxDepth) return nullptr;
    switch (value.type()) {
        case Value::Type::Bool: return plist_new_bool(value.boolValue() ? 1 : 0);
        case Value::Type::Integer: return plist_new_uint(uint64_t(value.longLongValue()));
        case Value::Type::Double: return plist_new_real(value.doubleValue());
        case Value::Type::String: return plist_new_string(value.asString()->c_str());
        case Value::Type::Data: {
            const Data& d = *value.asData();
            return plist_new_data(reinterpret_cast<const char*>(d.bytes()), d.size());
        }
        case Value::Type::Date: {
            double t = value.asDate()->secondsSince1970 - kSecondsFrom1970To2001;
            if (std::isnan(t)) t = 0;
            t = std::clamp(t, double(INT32_MIN), double(INT32_MAX));
            double whole = std::floor(t);
            int32_t usec = int32_t(std::llround((t - whole) * 1e6));
            if (usec >= 1000000) {
                usec -= 1000000;
                whole += 1;
            }
            if (whole > double(INT32_MAX)) {
                whole = INT32_MAX;
                usec = 0;
            }
            return plist_new_date(int32_t(whole), usec);
        }
        case Value::Type::Array: {
            plist_t array = plist_new_array();
            for (const Value& item : *value.asArray()) {
                if (plist_t child = toNode(item, depth + 1)) plist_array_append_item(array, child);
            }
            return array;
        }
        case Value::Type::Dictionary: {
            plist_t dict = plist_new_dict();
            for (const auto& [key, item] : *value.asDictionary()) {
                if (plist_t child = toNode(item, depth + 1)) plist_dict_set_item(dict, key.c_str(), child);
            }
            return dict;
        }
        case Value::Type::Null:
        case Value::Type::Object: return nullptr;
    }
    return nullptr;
}

}  // namespace

std::optional<Value> PropertyList::read(const Data& bytes, Error* error) {
    if (bytes.empty() || bytes.size() > UINT32_MAX) {
        plistFailed(error, ReadFailed, "not a property list");
        return std::nullopt;
    }
    bool binary = bytes.view().starts_with("bplist00");
    // XML forbids NUL characters; the library would cut names at them.
    bool safe = binary ? binarySafeToParse(bytes)
                       : bytes.view().find('\0') == std::string_view::npos && xmlSafeToParse(bytes.view());
    if (!safe) {
        plistFailed(error, ReadFailed, "not a property list, or one nested too deeply");
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.bytes()), uint32_t(bytes.size()), &root);
    PlistPtr owner(root);
    if (!root) {
        plistFailed(error, ReadFailed, "not a property list");
        return std::nullopt;
    }
    auto value = fromNode(root, 0);
    if (!value) plistFailed(error, ReadFailed, "property list holds an unreadable value");
    return value;
}

std::optional<Data> PropertyList::write(const Value& value, Format format, Error* error) {
    PlistPtr root(toNode(value, 0));
    if (!root) {
        plistFailed(error, WriteFailed, "a null or an object cannot be written to a property list");
        return std::nullopt;
    }
    char* out = nullptr;
    uint32_t length = 0;
    if (format == Format::Xml) plist_to_xml(root.get(), &out, &length);
    else plist_to_bin(root.get(), &out, &length);
    if (!out) {
        plistFailed(error, WriteFailed, "property list could not be written");
        return std::nullopt;
    }
    Data data(out, length);
    if (format == Format::Xml) plist_to_xml_free(out);
    else plist_to_bin_free(out);
    return data;
}

std::optional<Value> PropertyList::readFile(const std::string& path, Error* error) {
    auto bytes = FileManager::readFile(path, error);
    if (!bytes) return std::nullopt;
    return read(*bytes, error);
}

bool PropertyList::writeFile(const Value& value, const std::string& path, Format format, unsigned mode, Error* error) {
    auto bytes = write(value, format, error);
    if (!bytes) return false;
    return FileManager::writeFile(path, *bytes, mode, error);
}

bool PropertyList::writeFileInBackground(const Value& value, const std::string& path, Format format, unsigned mode) {
    auto bytes = write(value, format);
    if (!bytes) return false;
    FileManager::writeFileInBackground(path, std::move(*bytes), mode);
    return true;
}

}  // namespace pf
