// The drafts list that the compose screens offer other subsystems' pages (the own home page's
// drafts tab), so those pages never include a compose screen header. registerComposeScreenClasses
// installs the maker of their list; a page asks for a list of a frame and gets the ui kit's list
// object (a JVTable_Base), or null when no maker is installed.
//
//   auto list = std::dynamic_pointer_cast<JVTable_Base>(DraftsListMaker::make(frame));
#pragma once

#include <functional>

#include "pf/foundation/Object.h"
#include "pf/graphics/Geometry.h"

namespace DraftsListMaker {

using Maker = std::function<pf::Ref<pf::Object>(const pf::Rect& frame)>;

// An empty maker takes the installed one away.
void install(Maker maker);
pf::Ref<pf::Object> make(const pf::Rect& frame);

}  // namespace DraftsListMaker
