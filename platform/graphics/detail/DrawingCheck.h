// Internal to pf_graphics: what an SVG drawing may use before it is rendered. librsvg has no bound
// on the time a filter takes (a blur over a large region held the thread for seconds) nor on what
// another document brings along (a picture in a data: address is decoded with no pixel limit), so
// a drawing is rendered only when it uses neither. Our own artwork uses none of them.
#pragma once

#include <string>

#include "pf/foundation/Data.h"

namespace pf::detail {

// True when the drawing parses as XML and uses no filter (no filter element, no filter
// attribute, no "filter" in its style text), refers to nothing outside itself (every href and
// url() names "#an-element"; no style sheet instruction, no @import), declares no entity, and
// has no escape in its style text that could spell any of these. Otherwise false, and why;
// *unreadable tells a drawing that is not even XML.
bool drawingIsSelfContained(const Data& svg, std::string* why, bool* unreadable = nullptr);

}  // namespace pf::detail
