// JSON text in and out of pf::Value for the portal's replies, seed files and control bodies.
// A thin stand-in until the platform's JSON reader and writer are available to the portal; every
// JSON text of the portal goes through these two functions, so switching is one file.
#pragma once

#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace portal::JsonText {

// The decoded value; ok (when given) says whether the text was JSON at all.
pf::Value parse(std::string_view text, bool* ok = nullptr);
// Compact JSON; data, dates and objects are written as null.
std::string write(const pf::Value& value);

}  // namespace portal::JsonText
