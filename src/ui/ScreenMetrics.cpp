/*
 * Reads the main screen's scale and bounds size afresh on each call, caching nothing.
 */
#include "ui/ScreenMetrics.h"

#include "pf/ui/Screen.h"

namespace ScreenMetrics {
float scale() { return pf::Screen::main().scale(); }
float width() { return pf::Screen::main().bounds().size.width; }
float height() { return pf::Screen::main().bounds().size.height; }
}  // namespace ScreenMetrics
