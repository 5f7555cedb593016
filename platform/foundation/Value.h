// The one dynamic value of the program: what the phone's id, number, string, data, array,
// dictionary and null were. JSON replies, property lists, notification userInfo, task contexts
// and archives are all Values.
//
// Arrays and dictionaries share their storage between copies and copy it only when a shared
// one is changed, so passing a decoded reply around is cheap. Dictionaries keep insertion order.
// The readers intValue(), longLongValue(), doubleValue(), boolValue() and stringValue() convert
// as the phone's number and string classes did ("12abc" reads as 12, 3.9 as 3, 7 as "7").
// A JSON null is a present Null value; a missing key reads as Null too, but has() tells them apart.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "pf/foundation/Data.h"
#include "pf/foundation/Date.h"
#include "pf/foundation/Object.h"

namespace pf {

class Value;

class Array {
public:
    Array() = default;
    Array(std::initializer_list<Value> values);

    size_t size() const;
    bool empty() const { return size() == 0; }
    // Null when out of range. Indexing a temporary array gives a copy of the element, so a
    // reference can never outlive the array it points into.
    const Value& operator[](size_t i) const&;
    Value operator[](size_t i) const&&;
    Value& at(size_t i);  // unshares; i must be in range
    void push_back(Value v);
    void insert(size_t index, Value v);
    void erase(size_t index);
    void clear();
    void reserve(size_t n);

    const std::vector<Value>& items() const&;
    const std::vector<Value>& items() const&& = delete;  // would point into the temporary
    std::vector<Value>::const_iterator begin() const;
    std::vector<Value>::const_iterator end() const;

    bool operator==(const Array& other) const;

private:
    std::vector<Value>& mut();
    std::shared_ptr<std::vector<Value>> items_;
};

class Dictionary {
public:
    using Entry = std::pair<std::string, Value>;

    Dictionary() = default;
    Dictionary(std::initializer_list<Entry> entries);
    // Takes the entries as they are, in order; of repeated keys the first position and the last
    // value stay. The fast way to build a whole dictionary (decoders).
    static Dictionary fromEntries(std::vector<Entry> entries);

    size_t size() const;
    bool empty() const { return size() == 0; }
    bool has(std::string_view key) const { return find(key) != nullptr; }
    const Value* find(std::string_view key) const&;            // nullptr when the key is absent
    const Value* find(std::string_view key) const&& = delete;  // would point into the temporary
    // Null when absent. Indexing a temporary dictionary gives a copy of the value, so a reference
    // can never outlive the dictionary it points into.
    const Value& operator[](std::string_view key) const&;
    Value operator[](std::string_view key) const&&;
    Value& at(std::string_view key);     // unshares; inserts Null when absent
    void set(std::string key, Value v);  // replaces in place, or appends
    bool remove(std::string_view key);
    void clear();
    void reserve(size_t n);

    std::vector<std::string> keys() const;
    const std::vector<Entry>& entries() const&;
    const std::vector<Entry>& entries() const&& = delete;  // would point into the temporary
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;

    // Equal when both hold the same keys with equal values, whatever the order.
    bool operator==(const Dictionary& other) const;

private:
    struct Storage;
    Storage& mut();
    std::shared_ptr<Storage> storage_;
};

class Value {
public:
    enum class Type { Null, Bool, Integer, Double, String, Data, Array, Dictionary, Object, Date };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(int64_t(i)) {}
    Value(unsigned i) : v_(int64_t(i)) {}
    Value(long i) : v_(int64_t(i)) {}
    Value(long long i) : v_(int64_t(i)) {}
    Value(unsigned long i) : v_(int64_t(i)) {}
    Value(unsigned long long i) : v_(int64_t(i)) {}
    Value(double d) : v_(d) {}
    Value(float f) : v_(double(f)) {}
    Value(const char* s) : v_(std::string(s ? s : "")) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(pf::Data d) : v_(std::move(d)) {}
    Value(pf::Array a) : v_(std::move(a)) {}
    Value(pf::Dictionary d) : v_(std::move(d)) {}
    Value(pf::Date d) : v_(d) {}
    Value(Ref<pf::Object> o) : v_(std::move(o)) {}
    template <class T, class = std::enable_if_t<std::is_base_of_v<pf::Object, T>>>
    Value(Ref<T> o) : v_(Ref<pf::Object>(std::move(o))) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isDouble() const { return type() == Type::Double; }
    bool isNumber() const { return isBool() || isInteger() || isDouble(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    bool isObject() const { return type() == Type::Object; }
    bool isDate() const { return type() == Type::Date; }

    // Lenient readers, as the phone's number and string classes converted.
    int32_t intValue() const;
    int64_t longLongValue() const;
    double doubleValue() const;
    float floatValue() const { return float(doubleValue()); }
    bool boolValue() const;
    std::string stringValue() const;  // "" for null, arrays, dictionaries and objects

    // Strict views: nullptr when the value is of another type. A temporary has no views: they
    // would point into it after it is gone (keep the value in a variable first).
    const std::string* asString() const& { return std::get_if<std::string>(&v_); }
    const pf::Data* asData() const& { return std::get_if<pf::Data>(&v_); }
    const pf::Array* asArray() const& { return std::get_if<pf::Array>(&v_); }
    const pf::Dictionary* asDictionary() const& { return std::get_if<pf::Dictionary>(&v_); }
    const pf::Date* asDate() const& { return std::get_if<pf::Date>(&v_); }
    pf::Array* asArray() & { return std::get_if<pf::Array>(&v_); }
    pf::Dictionary* asDictionary() & { return std::get_if<pf::Dictionary>(&v_); }
    const std::string* asString() const&& = delete;
    const pf::Data* asData() const&& = delete;
    const pf::Array* asArray() const&& = delete;
    const pf::Dictionary* asDictionary() const&& = delete;
    const pf::Date* asDate() const&& = delete;
    Ref<pf::Object> asObject() const;
    template <class T>
    Ref<T> as() const {
        return std::dynamic_pointer_cast<T>(asObject());
    }

    // Dictionary and array access; a missing key, an index out of range or a value of another
    // type reads as Null. Indexing a temporary gives a copy, so no reference outlives the
    // value it points into.
    const Value& operator[](std::string_view key) const&;
    const Value& operator[](const char* key) const& { return (*this)[std::string_view(key)]; }
    const Value& operator[](size_t index) const&;
    const Value& operator[](int index) const& { return index < 0 ? null() : (*this)[size_t(index)]; }
    Value operator[](std::string_view key) const&& { return (*this)[key]; }
    Value operator[](const char* key) const&& { return (*this)[std::string_view(key)]; }
    Value operator[](size_t index) const&& { return (*this)[index]; }
    Value operator[](int index) const&& { return (*this)[index]; }
    bool has(std::string_view key) const;
    size_t count() const;  // elements of an array or dictionary, otherwise 0

    // Building: set() makes a Null value a dictionary, append() makes it an array.
    Value& set(std::string key, Value v);
    Value& append(Value v);

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    static const Value& null();

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, pf::Data, pf::Array, pf::Dictionary,
                 Ref<pf::Object>, pf::Date>
        v_;
};

// The phone's string-to-number conversions, also used on their own.
int32_t stringIntValue(std::string_view s);
int64_t stringLongLongValue(std::string_view s);
double stringDoubleValue(std::string_view s);
bool stringBoolValue(std::string_view s);
// A double as the phone's number printed it ("0.1", "3", "0.3333333333333333").
std::string numberString(double d);

}  // namespace pf
