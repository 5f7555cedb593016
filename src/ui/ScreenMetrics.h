// The main screen's scale and size in points, read where image sizes are worked out, from any
// thread.
#pragma once

namespace ScreenMetrics {
float scale();
float width();
float height();
}  // namespace ScreenMetrics
