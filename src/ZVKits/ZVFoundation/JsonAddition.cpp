/*
 * Makes a missing key and a stored null read the same, as the shared Null value, and keeps Null
 * from ever being written into a dictionary.
 */
#include "ZVKits/ZVFoundation/JsonAddition.h"

namespace JsonAddition {

const pf::Value& safeObjectForKey(const pf::Dictionary& dict, std::string_view key) {
    const pf::Value* v = dict.find(key);
    return v ? *v : pf::Value::null();
}

const pf::Value& safeObjectForKey(const pf::Value& dict, std::string_view key) {
    // A value that is not a dictionary, such as an array or Null, also reads as Null.
    if (auto d = dict.asDictionary()) return safeObjectForKey(*d, key);
    return pf::Value::null();
}

void safeSetObject(pf::Dictionary& dict, const pf::Value& value, std::string_view key) {
    if (!value.isNull()) dict.set(std::string(key), value);
}

// A non-Null value wins over the default.
void safeSetObject(pf::Dictionary& dict, const pf::Value& value, std::string_view key, const pf::Value& defaultObject) {
    if (!value.isNull()) dict.set(std::string(key), value);
    else if (!defaultObject.isNull()) dict.set(std::string(key), defaultObject);
}

}  // namespace JsonAddition
