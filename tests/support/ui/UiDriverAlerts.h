// Driver helpers for what shows in windows of its own above the driver's window: alerts and
// action sheets. Taps go through the screen's window stack (Window::screenTouchDown ...), so
// they land on whatever is on top, as a finger would.
//
//   ASSERT_TRUE(pftest::visibleAlert());
//   pftest::pressAlertButton(ui, "删除");     // taps it and lets the alert fade out
#pragma once

#include <string>

#include "support/ui/UiDriver.h"
#include "pf/ui/ActionSheet.h"
#include "pf/ui/AlertView.h"

namespace pftest {

// The alert on screen (the newest), or nullptr.
pf::Ref<pf::AlertView> visibleAlert();
// The action sheet on screen (the newest), or nullptr.
pf::Ref<pf::ActionSheet> visibleActionSheet();

// A tap at a screen point, given to the topmost window there.
void tapOnScreen(UiDriver& ui, pf::Point screenPoint, double holdSeconds = 0.1);
// A tap at the centre of a view in whichever window it is; false when it is in none.
bool tapOnScreen(UiDriver& ui, const pf::Ref<pf::View>& view, double holdSeconds = 0.1);

// Taps the visible alert's button by title or index, then advances the clock until the alert
// is gone (unless `settle` is false). False when no alert or no such button shows.
bool pressAlertButton(UiDriver& ui, const std::string& title, bool settle = true);
bool pressAlertButtonAt(UiDriver& ui, int64_t index, bool settle = true);
bool pressSheetButton(UiDriver& ui, const std::string& title, bool settle = true);
bool pressSheetButtonAt(UiDriver& ui, int64_t index, bool settle = true);

// Lays out every window on the screen.
void layoutAllWindows();
// Writes the whole screen (every visible window in level order) as a PNG, like
// UiDriver::writePNG; returns the path written, empty on failure.
std::string writeScreenPNG(const std::string& name);

}  // namespace pftest
