/*
 * Implements the copy-on-write Array, the insertion-ordered Dictionary, the lenient
 * string-to-number readers, and Value's conversions, lookups and equality. Array and Dictionary
 * each hold a shared_ptr to their storage. Reads go straight through that pointer. Every mutator
 * except clear() first calls mut(), which allocates storage when there is none and copies it when
 * another copy still shares it. Dictionary's Storage keeps entries in order and, above twelve
 * entries, also a hash table of entry positions, which must be rebuilt whenever positions shift.
 * Value's readers dispatch on the variant's type and hand strings to the string scanners; lookups
 * that miss return the one shared null Value.
 */
#include "pf/foundation/Value.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <limits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pf {

namespace {
// Heap-allocated and never freed, so the reference stays valid even while statics are destroyed at
// exit. items(), begin() and end() of an Array with no storage point here.
const std::vector<Value>& emptyItems() {
    static const std::vector<Value>* e = new std::vector<Value>;
    return *e;
}
// Same never-destroyed empty vector, used by Dictionary::entries() when there is no storage.
const std::vector<Dictionary::Entry>& emptyEntries() {
    static const std::vector<Dictionary::Entry>* e = new std::vector<Dictionary::Entry>;
    return *e;
}
}  // namespace

// ---- Array ----

Array::Array(std::initializer_list<Value> values) : items_(std::make_shared<std::vector<Value>>(values)) {}

// Copy-on-write step. With no storage yet it allocates an empty vector; when another Array still
// shares the vector (use_count above one) it copies it, so the change is not seen through the
// other copy. Example: after b = a, calling b.push_back(x) copies a's vector into b first and
// leaves a unchanged.
std::vector<Value>& Array::mut() {
    if (!items_) {
        items_ = std::make_shared<std::vector<Value>>();
    } else if (items_.use_count() > 1) {
        items_ = std::make_shared<std::vector<Value>>(*items_);
    }
    return *items_;
}

// A default-constructed or cleared Array has no storage and reports 0.
size_t Array::size() const { return items_ ? items_->size() : 0; }
// Out of range reads the shared null Value instead of throwing. The check also covers the
// no-storage case, since size() is then 0.
const Value& Array::operator[](size_t i) const& { return i < size() ? (*items_)[i] : Value::null(); }
// Called on a temporary: it copies the element out, so no reference into the dying array escapes.
Value Array::operator[](size_t i) const&& { return (*this)[i]; }
// Unshares before the bounds check, then vector::at throws std::out_of_range for a bad index.
Value& Array::at(size_t i) { return mut().at(i); }
void Array::push_back(Value v) { mut().push_back(std::move(v)); }
void Array::insert(size_t index, Value v) {
    auto& m = mut();
    // An index past the end is clamped, so insert appends: insert(99, v) on a 3-element array puts
    // v at index 3.
    if (index > m.size()) index = m.size();
    m.insert(m.begin() + static_cast<std::ptrdiff_t>(index), std::move(v));
}
void Array::erase(size_t index) {
    // Checked before mut(), so an out-of-range erase neither allocates nor unshares shared
    // storage.
    if (index >= size()) return;
    auto& m = mut();
    m.erase(m.begin() + static_cast<std::ptrdiff_t>(index));
}
// Drops only this Array's reference; other copies sharing the vector keep their elements.
void Array::clear() { items_.reset(); }
void Array::reserve(size_t n) { mut().reserve(n); }
const std::vector<Value>& Array::items() const& { return items_ ? *items_ : emptyItems(); }
std::vector<Value>::const_iterator Array::begin() const { return items().begin(); }
std::vector<Value>::const_iterator Array::end() const { return items().end(); }
bool Array::operator==(const Array& other) const {
    // The same vector, or both without storage, is equal without comparing elements. Otherwise
    // elements are compared in order with Value::operator==, so an Array with no storage equals
    // one holding an empty vector.
    if (items_ == other.items_) return true;
    return items() == other.items();
}

// ---- Dictionary ----

// Small dictionaries (most JSON objects) are searched linearly; past a handful of keys an
// open-addressing table of entry positions is kept beside the ordered entries. It holds no copies
// of the keys, so building one costs a hash per key and a single allocation.
struct Dictionary::Storage {
    // At or below this many entries, position() scans linearly and slots stays empty; above it the
    // table is kept.
    static constexpr size_t kIndexThreshold = 12;
    std::vector<Entry> entries;
    std::vector<uint32_t> slots;  // entry position + 1, 0 when free; size a power of two

    static size_t hashOf(std::string_view s) { return std::hash<std::string_view>()(s); }

    // Places entry i in the table; false when an equal key is already there.
    bool place(size_t i) {
        // Linear probing from the key's hash. Masking works because the table size is a power of
        // two.
        const size_t mask = slots.size() - 1;
        for (size_t h = hashOf(entries[i].first) & mask;; h = (h + 1) & mask) {
            if (!slots[h]) {
                slots[h] = uint32_t(i + 1);
                return true;
            }
            // Compares against the stored entry's key, because slots hold positions, not keys.
            if (entries[slots[h] - 1].first == entries[i].first) return false;
        }
    }
    // Rebuilds the table; false when two entries have equal keys.
    bool rebuildIndex() {
        // Clearing first means a dictionary shrunk to twelve or fewer entries falls back to linear
        // search.
        slots.clear();
        if (entries.size() <= kIndexThreshold) return true;
        // Finds the smallest power of two from 32 that is at least twice the entry count: 13
        // entries give 32, and 17 give 64 (34 exceeds 32). Staying at most half full guarantees
        // probing meets a free slot.
        size_t capacity = 32;
        while (capacity < entries.size() * 2) capacity <<= 1;
        slots.assign(capacity, 0);
        // On a duplicate it stops with the table partly filled; fromEntries then discards this
        // Storage.
        for (size_t i = 0; i < entries.size(); ++i)
            if (!place(i)) return false;
        return true;
    }
    long position(std::string_view key) const {
        if (!slots.empty()) {
            const size_t mask = slots.size() - 1;
            // Stops at the first free slot. Entries are never taken out of the table one at a time
            // (remove rebuilds it), so no probe chain has gaps.
            for (size_t h = hashOf(key) & mask; slots[h]; h = (h + 1) & mask)
                if (entries[slots[h] - 1].first == key) return long(slots[h] - 1);
            return -1;
        }
        // Linear scan for small dictionaries, in insertion order.
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].first == key) return long(i);
        return -1;
    }
    void append(std::string key, Value v) {
        entries.emplace_back(std::move(key), std::move(v));
        // Callers check position() first, so the key is new and place() cannot meet an equal one.
        if (entries.size() <= kIndexThreshold) return;
        // The thirteenth entry arrives with slots still empty, so 26 > 0 triggers the first
        // rebuild to 32 slots. Entries 14 to 16 are simply placed (32 is not above 32), and the
        // seventeenth (34 > 32) rebuilds to 64.
        if (entries.size() * 2 > slots.size()) rebuildIndex();
        else place(entries.size() - 1);
    }
};

// Adopts the entries in one move when all keys differ, skipping the per-key lookup that set()
// would do. Duplicates are found pairwise for small inputs and by building the hash table for
// larger ones.
Dictionary Dictionary::fromEntries(std::vector<Entry> entries) {
    Dictionary out;
    // Empty input returns a Dictionary with no storage.
    if (entries.empty()) return out;
    auto storage = std::make_shared<Storage>();
    storage->entries = std::move(entries);
    auto& e = storage->entries;
    bool unique = true;
    if (e.size() <= Storage::kIndexThreshold) {
        // Keys of decoded objects nearly always differ in length or first byte.
        auto same = [](const std::string& a, const std::string& b) {
            // Length and first-byte checks reject most pairs before the full compare; two empty
            // keys count as equal.
            return a.size() == b.size() && (a.empty() || (a[0] == b[0] && a == b));
        };
        // Quadratic, but at most 66 comparisons for twelve entries.
        for (size_t i = 1; i < e.size() && unique; ++i)
            for (size_t j = 0; j < i; ++j)
                if (same(e[i].first, e[j].first)) {
                    unique = false;
                    break;
                }
    } else {
        // Building the table doubles as the duplicate check and leaves it ready for lookups.
        unique = storage->rebuildIndex();
    }
    if (unique) {
        out.storage_ = std::move(storage);
        return out;
    }
    // Rare: repeated keys keep the first position and the last value.
    out.reserve(e.size());
    // Replays the entries through set(): a repeated key keeps its first position and takes the
    // later value, so {a:1, b:2, a:3} becomes {a:3, b:2}.
    for (auto& entry : e) out.set(std::move(entry.first), std::move(entry.second));
    return out;
}

Dictionary::Dictionary(std::initializer_list<Entry> entries) {
    // Goes through set(), so a key repeated in the list keeps its first position and last value.
    for (auto& e : entries) set(e.first, e.second);
}

// Copy-on-write as in Array::mut(). Copying Storage copies slots too, and they stay valid because
// entry positions are unchanged.
Dictionary::Storage& Dictionary::mut() {
    if (!storage_) {
        storage_ = std::make_shared<Storage>();
    } else if (storage_.use_count() > 1) {
        storage_ = std::make_shared<Storage>(*storage_);
    }
    return *storage_;
}

size_t Dictionary::size() const { return storage_ ? storage_->entries.size() : 0; }

const Value* Dictionary::find(std::string_view key) const& {
    if (!storage_) return nullptr;
    long p = storage_->position(key);
    return p < 0 ? nullptr : &storage_->entries[size_t(p)].second;
}

const Value& Dictionary::operator[](std::string_view key) const& {
    const Value* v = find(key);
    return v ? *v : Value::null();
}

Value Dictionary::operator[](std::string_view key) const&& { return (*this)[key]; }

// Unshares first, even when the key exists, so writing through the returned reference never
// changes another copy. An absent key is appended with a Null value.
Value& Dictionary::at(std::string_view key) {
    auto& s = mut();
    long p = s.position(key);
    if (p >= 0) return s.entries[size_t(p)].second;
    s.append(std::string(key), Value());
    return s.entries.back().second;
}

// Replacing a value keeps the entry's position; only new keys go to the end.
void Dictionary::set(std::string key, Value v) {
    auto& s = mut();
    long p = s.position(key);
    if (p >= 0) {
        s.entries[size_t(p)].second = std::move(v);
    } else {
        s.append(std::move(key), std::move(v));
    }
}

bool Dictionary::remove(std::string_view key) {
    // Checked on the current storage first, so removing an absent key neither allocates nor
    // copies.
    if (!storage_ || storage_->position(key) < 0) return false;
    auto& s = mut();
    long p = s.position(key);
    s.entries.erase(s.entries.begin() + p);
    // Every later entry moved down one position, so the whole table is rebuilt. This also drops
    // the table when twelve or fewer entries remain.
    s.rebuildIndex();
    return true;
}

// Drops only this copy's reference.
void Dictionary::clear() { storage_.reset(); }

// Reserves only the entry vector; the hash table grows by itself in append().
void Dictionary::reserve(size_t n) {
    auto& s = mut();
    s.entries.reserve(n);
}

// Keys come out in insertion order.
std::vector<std::string> Dictionary::keys() const {
    std::vector<std::string> out;
    out.reserve(size());
    for (auto& e : entries()) out.push_back(e.first);
    return out;
}

const std::vector<Dictionary::Entry>& Dictionary::entries() const& {
    return storage_ ? storage_->entries : emptyEntries();
}
std::vector<Dictionary::Entry>::const_iterator Dictionary::begin() const { return entries().begin(); }
std::vector<Dictionary::Entry>::const_iterator Dictionary::end() const { return entries().end(); }

bool Dictionary::operator==(const Dictionary& other) const {
    // Shared storage, or both without storage, is equal at once.
    if (storage_ == other.storage_) return true;
    // With equal sizes and unique keys, finding each of this side's keys in the other proves both
    // hold the same key set. Order therefore does not matter: {a:1, b:2} equals {b:2, a:1}.
    if (size() != other.size()) return false;
    for (auto& [k, v] : entries()) {
        const Value* o = other.find(k);
        if (!o || !(*o == v)) return false;
    }
    return true;
}

// ---- string conversions ----

namespace {
// The six characters isspace() accepts in the C locale, checked without consulting the current
// locale.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Leading white space, an optional sign, then decimal digits up to the first other character;
// out-of-range values saturate.
template <class T>
T scanInteger(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    // Accumulates in 128 bits and clamps after each digit, so acc never exceeds limit and a long
    // digit string cannot overflow.
    __int128 acc = 0;
    // A negative number may reach one more than the positive maximum. For int32_t the limit is
    // 2147483648 when negative, so "-2147483649" clamps there and returns INT32_MIN, while
    // "2147483648" returns INT32_MAX.
    const __int128 limit = neg ? -__int128(std::numeric_limits<T>::min()) : __int128(std::numeric_limits<T>::max());
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        acc = acc * 10 + (s[i] - '0');
        if (acc > limit) acc = limit;
    }
    // No digits gives 0: "abc" and "-" both read as 0, while "  +12abc" reads 12.
    return static_cast<T>(neg ? -acc : acc);
}
}  // namespace

int32_t stringIntValue(std::string_view s) { return scanInteger<int32_t>(s); }
int64_t stringLongLongValue(std::string_view s) { return scanInteger<int64_t>(s); }

double stringDoubleValue(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    s.remove_prefix(i);
    // from_chars accepts a leading '-' but not '+', so one plus is dropped here; "+-1" then fails
    // and reads 0.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double out = 0;
    // The general format takes fixed and exponent forms and stops at the first character that
    // cannot continue the number: "3.5kg" reads 3.5.
    auto r = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone; strtod gives the phone's infinity or zero
        std::string tmp(s.substr(0, size_t(r.ptr - s.data())));
        out = std::strtod(tmp.c_str(), nullptr);
    } else if (r.ec != std::errc()) {
        // Any other failure, such as no digits at all, reads 0.
        return 0;
    }
    return out;
}

bool stringBoolValue(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    // The sign and leading zeros are skipped, then only the next character decides. "  -007" and
    // "yes" are true; "000", "0.5" (it stops at '.') and "" are false.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && s[i] == '0') ++i;
    if (i >= s.size()) return false;
    char c = s[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string numberString(double d) {
    // NaN and the infinities get fixed spellings rather than whatever printf would produce.
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    char buf[40];
    // %.16g prints at most 16 significant digits and drops trailing zeros: 3.0 gives "3".
    std::snprintf(buf, sizeof buf, "%.16g", d);
    // %g is locale independent for digits but not for the decimal point: keep the C form.
    for (char* p = buf; *p; ++p)
        if (*p == ',') *p = '.';
    return buf;
}

// ---- Value ----

const Value& Value::null() {
    // Never destroyed, so the references that lookups return stay valid to the end of the program,
    // including during static destruction.
    static const Value* n = new Value;
    return *n;
}

// Returns a copy of the held reference, or nullptr for any other type.
Ref<pf::Object> Value::asObject() const {
    if (auto p = std::get_if<Ref<pf::Object>>(&v_)) return *p;
    return nullptr;
}

int64_t Value::longLongValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
        case Type::Integer: return std::get<int64_t>(v_);
        case Type::Double: {
            double d = std::get<double>(v_);
            if (std::isnan(d)) return 0;
            // 9.2233720368547758e18 is 2^63 as a double, one above INT64_MAX. Every double at or
            // beyond it saturates, so the cast below only sees values in range; fractions truncate
            // toward zero (-3.9 gives -3).
            if (d >= 9.2233720368547758e18) return INT64_MAX;
            if (d <= -9.2233720368547758e18) return INT64_MIN;
            return static_cast<int64_t>(d);
        }
        // Strings saturate through stringLongLongValue. Null, Data, arrays, dictionaries, objects
        // and Dates read 0.
        case Type::String: return stringLongLongValue(std::get<std::string>(v_));
        default: return 0;
    }
}

int32_t Value::intValue() const {
    switch (type()) {
        // Strings saturate at the 32-bit bounds, unlike integers below: "4294967301" gives
        // INT32_MAX.
        case Type::String: return stringIntValue(std::get<std::string>(v_));
        case Type::Double: {
            double d = std::get<double>(v_);
            if (std::isnan(d)) return 0;
            // Doubles also saturate at the 32-bit bounds: 3e9 gives INT32_MAX.
            if (d >= 2147483647.0) return INT32_MAX;
            if (d <= -2147483648.0) return INT32_MIN;
            return static_cast<int32_t>(d);
        }
        // Bools, integers and the remaining types go through longLongValue() and keep the low 32
        // bits: 4294967301 (2^32 + 5) gives 5, and 2147483648 gives INT32_MIN.
        default:
            // A 64-bit number read as 32 bits keeps its low bits, as the phone's did.
            return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(longLongValue())));
    }
}

double Value::doubleValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
        case Type::Integer: return double(std::get<int64_t>(v_));
        case Type::Double: return std::get<double>(v_);
        case Type::String: return stringDoubleValue(std::get<std::string>(v_));
        // A Date reads as its seconds since 1970 here, while longLongValue() and intValue() give 0
        // for it.
        case Type::Date: return std::get<pf::Date>(v_).secondsSince1970;
        default: return 0;
    }
}

// Dates, Data and containers read false. NaN compares unequal to 0, so it reads true.
bool Value::boolValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(v_);
        case Type::Integer: return std::get<int64_t>(v_) != 0;
        case Type::Double: return std::get<double>(v_) != 0;
        case Type::String: return stringBoolValue(std::get<std::string>(v_));
        default: return false;
    }
}

std::string Value::stringValue() const {
    switch (type()) {
        // A Bool prints as "1" or "0", not as a word.
        case Type::Bool: return std::get<bool>(v_) ? "1" : "0";
        case Type::Integer: return std::to_string(std::get<int64_t>(v_));
        case Type::Double: return numberString(std::get<double>(v_));
        case Type::String: return std::get<std::string>(v_);
        case Type::Data: return std::get<pf::Data>(v_).toString();
        // Any other type, Date included, gives an empty string.
        default: return {};
    }
}

// Returns a reference into this value's dictionary storage, or the shared null when this is not a
// dictionary or the key is missing.
const Value& Value::operator[](std::string_view key) const& {
    if (auto d = asDictionary()) return (*d)[key];
    return null();
}

const Value& Value::operator[](size_t index) const& {
    if (auto a = asArray()) return (*a)[index];
    return null();
}

bool Value::has(std::string_view key) const {
    auto d = asDictionary();
    return d && d->has(key);
}

size_t Value::count() const {
    if (auto a = asArray()) return a->size();
    if (auto d = asDictionary()) return d->size();
    return 0;
}

Value& Value::set(std::string key, Value v) {
    // Any non-dictionary content, not only Null, is replaced by an empty dictionary first; a
    // string value loses its text.
    if (!isDictionary()) v_ = pf::Dictionary();
    std::get<pf::Dictionary>(v_).set(std::move(key), std::move(v));
    return *this;
}

Value& Value::append(Value v) {
    // Likewise, any non-array content is replaced by an empty array before appending.
    if (!isArray()) v_ = pf::Array();
    std::get<pf::Array>(v_).push_back(std::move(v));
    return *this;
}

bool Value::operator==(const Value& other) const {
    // Numbers compare by value across their kinds, as the phone's numbers did.
    if (isNumber() && other.isNumber()) {
        // Bools count as numbers, so Value(true) == Value(1) and Value(1) == Value(1.0) both hold.
        // Only when a double is involved is the comparison made in doubles, so NaN is unequal to
        // itself.
        if (isDouble() || other.isDouble()) return doubleValue() == other.doubleValue();
        // Two integers, or bools, compare as int64_t, which stays exact above 2^53, where doubles
        // would merge neighbours.
        return longLongValue() == other.longLongValue();
    }
    // Otherwise, differing types are unequal and the same type uses its own ==, such as
    // Dictionary's order-free comparison.
    return v_ == other.v_;
}

}  // namespace pf
