#include "foundation/PropertyList.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <plist/plist.h>

#include "foundation/FileManager.h"

namespace pf {
namespace {

// Plist dates count from 2001-01-01 00:00 UTC.
constexpr double kSecondsFrom1970To2001 = 978307200.0;
// Nesting deeper than this is not a settings file but an attack on the stack.
constexpr int kMaxDepth = 512;

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

bool fail(Error* error, int code, const std::string& text) {
    if (error) *error = Error::withDescription(PropertyList::kErrorDomain, code, text);
    return false;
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
        case PLIST_STRING:
        case PLIST_KEY: {
            char* s = nullptr;
            if (plist_get_node_type(node) == PLIST_STRING)
                plist_get_string_val(node, &s);
            else
                plist_get_key_val(node, &s);
            Value v(std::string(s ? s : ""));
            std::free(s);
            return v;
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* p = plist_get_data_ptr(node, &length);
            return Value(p ? Data(p, size_t(length)) : Data());
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            return Value(Date(double(sec) + double(usec) / 1e6 + kSecondsFrom1970To2001));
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
                if (!v) ok = false;
                if (ok) dict.set(std::string(key ? key : ""), std::move(*v));
                std::free(key);
                if (!ok) break;
            }
            std::free(it);
            if (!ok) return std::nullopt;
            return Value(std::move(dict));
        }
        default:
            return std::nullopt;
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
        fail(error, ReadFailed, "not a property list");
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.bytes()), uint32_t(bytes.size()), &root);
    PlistPtr owner(root);
    if (!root) {
        fail(error, ReadFailed, "not a property list");
        return std::nullopt;
    }
    auto value = fromNode(root, 0);
    if (!value) fail(error, ReadFailed, "property list holds an unreadable value");
    return value;
}

std::optional<Data> PropertyList::write(const Value& value, Format format, Error* error) {
    PlistPtr root(toNode(value, 0));
    if (!root) {
        fail(error, WriteFailed, "a null or an object cannot be written to a property list");
        return std::nullopt;
    }
    char* out = nullptr;
    uint32_t length = 0;
    if (format == Format::Xml)
        plist_to_xml(root.get(), &out, &length);
    else
        plist_to_bin(root.get(), &out, &length);
    if (!out) {
        fail(error, WriteFailed, "property list could not be written");
        return std::nullopt;
    }
    Data data(out, length);
    if (format == Format::Xml)
        plist_to_xml_free(out);
    else
        plist_to_bin_free(out);
    return data;
}

std::optional<Value> PropertyList::readFile(const std::string& path, Error* error) {
    auto bytes = FileManager::readFile(path, error);
    if (!bytes) return std::nullopt;
    return read(*bytes, error);
}

bool PropertyList::writeFile(const Value& value, const std::string& path, Format format, unsigned mode,
                             Error* error) {
    auto bytes = write(value, format, error);
    if (!bytes) return false;
    return FileManager::writeFile(path, *bytes, mode, error);
}

}  // namespace pf
