// What a viewer shows once the photo album has answered a save: the success box, the settings
// hint when the album is refused to the application, the failure box otherwise.
#pragma once

#include <optional>

#include "pf/foundation/Error.h"

namespace PhotoSaveOutcome {
void show(const std::optional<pf::Error>& error);
}
