// Null-safe access to reply dictionaries: every model and parser reads reply fields through
// these, so a JSON null and a missing key both read as absent.
#pragma once

#include <string_view>

#include "pf/foundation/Value.h"

namespace JsonAddition {

// The value for the key, or Null when the key is absent or holds a JSON null.
const pf::Value& safeObjectForKey(const pf::Dictionary& dict, std::string_view key);
const pf::Value& safeObjectForKey(const pf::Value& dict, std::string_view key);

// Stores the value only when it is not Null.
void safeSetObject(pf::Dictionary& dict, const pf::Value& value, std::string_view key);
// Stores the value, or the default when the value is Null; nothing when both are Null.
void safeSetObject(pf::Dictionary& dict, const pf::Value& value, std::string_view key, const pf::Value& defaultObject);

}  // namespace JsonAddition
