// The protocol of every model class built from reply JSON. A class fills itself from one
// decoded JSON object in initWithDictionary(); build<T>() and objectOfClass() make a new object
// and yield nothing for a missing dictionary (or a value that is not a JSON object). Classes
// are registered by name (pf::ClassRegistry::add) so that a request can name the class of its reply.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"

class JVResponseObject {
public:
    virtual ~JVResponseObject() = default;

    // Fills the object's fields from one decoded JSON object.
    virtual void initWithDictionary(const pf::Dictionary& dictionary) = 0;

    template <class T>
    static pf::Ref<T> build(const pf::Value& dictionary) {
        const pf::Dictionary* d = dictionary.asDictionary();
        if (!d) return nullptr;
        auto object = pf::make<T>();
        object->initWithDictionary(*d);
        return object;
    }

    // True when `className` is registered and its objects conform to this protocol.
    static bool conforms(const std::string& className);
    // A new object of the named class built from the dictionary; null for no dictionary, an
    // unknown class or one that does not conform.
    static pf::Ref<pf::Object> objectOfClass(const std::string& className, const pf::Value& dictionary);

    // A class that picks the concrete subclass from the JSON itself (the info summaries) gives
    // list replies a type factory; the generic list parser uses it for that class.
    using TypeFactory = std::function<pf::Ref<pf::Object>(const pf::Value& dictionary)>;
    static void registerTypeFactory(const std::string& className, TypeFactory factory);
    static TypeFactory typeFactory(const std::string& className);
};

// A list field of a model: absent (null) or the built elements, shared by copies of the model.
template <class T>
using JVList = std::shared_ptr<std::vector<pf::Ref<T>>>;

// The reading rules every model follows: keys through safeObjectForKey, so a missing key and a
// JSON null are alike; numbers by the value's conversions (a numeric string counts).
namespace JVRead {

std::string text(const pf::Dictionary& d, std::string_view key);
int32_t int32(const pf::Dictionary& d, std::string_view key);
int64_t int64(const pf::Dictionary& d, std::string_view key);
bool boolean(const pf::Dictionary& d, std::string_view key);
double number(const pf::Dictionary& d, std::string_view key);

// The JSON array under the key built element by element; elements that build nothing are
// skipped. Null when the key is absent, not an array or empty.
template <class T>
JVList<T> list(const pf::Dictionary& d, std::string_view key);

const pf::Value& value(const pf::Dictionary& d, std::string_view key);

// The JSON object under the key, or an empty one when it is absent or not an object, so that
// every field read from it is absent.
const pf::Dictionary& object(const pf::Dictionary& d, std::string_view key);

// The JSON array under the key as it is (texts unconverted); empty when absent or not an array.
pf::Array array(const pf::Dictionary& d, std::string_view key);

// An absent text goes into archives as nil, as the phone archived a nil string.
pf::Value textOrNull(const std::string& s);

// The JSON array under the key built element by element with `make`, elements that give nothing
// skipped. `empty` says what gives a key with nothing built (absent, not an array, empty, or no
// element built): None, no list; Empty, an empty list.
enum class ListWhenEmpty { None, Empty };
template <class T, class Make>
JVList<T> listWith(const pf::Dictionary& d, std::string_view key, ListWhenEmpty empty, Make make);

template <class T>
JVList<T> listOrNone(const pf::Dictionary& d, std::string_view key);
template <class T>
JVList<T> listOrEmpty(const pf::Dictionary& d, std::string_view key);

}  // namespace JVRead

template <class T, class Make>
JVList<T> JVRead::listWith(const pf::Dictionary& d, std::string_view key, ListWhenEmpty empty, Make make) {
    const pf::Array* items = value(d, key).asArray();
    auto out = std::make_shared<std::vector<pf::Ref<T>>>();
    if (items) {
        for (const pf::Value& item : *items) {
            if (pf::Ref<T> object = make(item)) out->push_back(std::move(object));
        }
    }
    if (!out->empty() || empty == ListWhenEmpty::Empty) return out;
    return nullptr;
}

template <class T>
JVList<T> JVRead::listOrNone(const pf::Dictionary& d, std::string_view key) {
    return listWith<T>(d, key, ListWhenEmpty::None, [](const pf::Value& v) { return JVResponseObject::build<T>(v); });
}

template <class T>
JVList<T> JVRead::listOrEmpty(const pf::Dictionary& d, std::string_view key) {
    return listWith<T>(d, key, ListWhenEmpty::Empty, [](const pf::Value& v) { return JVResponseObject::build<T>(v); });
}

template <class T>
JVList<T> JVRead::list(const pf::Dictionary& d, std::string_view key) {
    const pf::Array* items = value(d, key).asArray();
    if (!items || items->empty()) return nullptr;
    auto out = std::make_shared<std::vector<pf::Ref<T>>>();
    for (const pf::Value& item : *items) {
        if (auto object = JVResponseObject::build<T>(item)) out->push_back(std::move(object));
    }
    return out;
}
