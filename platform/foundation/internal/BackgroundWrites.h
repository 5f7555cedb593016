// What the file writer (BackgroundWrites.cpp) tells the rest of pf_foundation about the writes it
// has not ended yet. Internal to pf_foundation.
#pragma once

#include <optional>
#include <string>

#include "pf/foundation/Data.h"

namespace pf {

// The data a background write will give `path`, while it has not ended.
std::optional<Data> pendingBackgroundWrite(const std::string& path);
// Returns once no background write of `path`, or of anything under it, is left.
void finishBackgroundWritesTouching(const std::string& path);

}  // namespace pf
