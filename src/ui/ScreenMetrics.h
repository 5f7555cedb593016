// The main screen's scale and width, read where image sizes are worked out, from any thread.
#pragma once

namespace ScreenMetrics {
float scale();
float width();
}  // namespace ScreenMetrics
