/*
 * Drives alerts and action sheets, which sit in windows of their own, by touching the screen as a
 * whole, so each tap reaches whichever window is topmost at that point. Every touch step is
 * bracketed by a layout of all windows. The press helpers pick the newest visible panel and look
 * up the button. They move its centre from its window's coordinates to screen coordinates, tap,
 * and can then run the clock until the panel has animated away.
 */
#include "support/ui/UiDriverAlerts.h"

#include <filesystem>
#include <fstream>

#include "pf/graphics/Image.h"
#include "pf/ui/Window.h"

namespace pftest {

namespace {

// Enough for any alert or sheet to finish sliding or fading.
constexpr double kSettleSeconds = 0.5;

// Linear search in button order, so with duplicate titles the lowest index wins; -1 when no title
// matches, passed on unchanged to buttonAtIndex.
template <class T>
int64_t indexOfTitle(const T& panel, const std::string& title) {
    for (int64_t i = 0; i < panel.numberOfButtons(); ++i)
        if (panel.buttonTitleAtIndex(i) == title) return i;
    return -1;
}

}  // namespace

pf::Ref<pf::AlertView> visibleAlert() {
    auto all = pf::AlertView::visibleAlerts();
    return all.empty() ? nullptr : all.back();
}

pf::Ref<pf::ActionSheet> visibleActionSheet() {
    auto all = pf::ActionSheet::visibleSheets();
    return all.empty() ? nullptr : all.back();
}

// UiDriver::layout only lays out the driver's own window, so alert and sheet windows need this
// before hit testing.
void layoutAllWindows() {
    for (auto& w : pf::Window::windows()) w->layoutIfNeeded();
}

// The hold runs on the manual clock between down and up, so timed touch handling sees a press of
// exactly that length.
void tapOnScreen(UiDriver& ui, pf::Point p, double hold) {
    layoutAllWindows();
    pf::Window::screenTouchDown(1, p);
    ui.advance(hold);
    layoutAllWindows();
    pf::Window::screenTouchUp(1, p);
    layoutAllWindows();
}

// False for a null view, a view in no window, or a hidden window. Screen point = window point +
// window origin: a centre of (50,20) in a window at (0,300) is tapped at (50,320).
bool tapOnScreen(UiDriver& ui, const pf::Ref<pf::View>& view, double hold) {
    layoutAllWindows();
    if (!view) return false;
    auto window = view->window();
    if (!window || window->isHidden()) return false;
    pf::Point inWindow = UiDriver::centerOf(*view);
    pf::Rect f = window->frame();
    tapOnScreen(ui, {inWindow.x + f.origin.x, inWindow.y + f.origin.y}, hold);
    return true;
}

bool pressAlertButtonAt(UiDriver& ui, int64_t index, bool settle) {
    auto alert = visibleAlert();
    if (!alert) return false;
    auto button = alert->buttonAtIndex(index);
    if (!button) return false;
    // An alert still fading in takes no taps yet.
    if (alert->alertWindow() && alert->alertWindow()->alpha() < 1) ui.advance(pf::AlertView::kFadeDuration);
    if (!tapOnScreen(ui, button)) return false;
    if (settle) ui.advance(kSettleSeconds);
    return true;
}

// A missing title gives index -1, which is handed to pressAlertButtonAt like any other index.
bool pressAlertButton(UiDriver& ui, const std::string& title, bool settle) {
    auto alert = visibleAlert();
    return alert && pressAlertButtonAt(ui, indexOfTitle(*alert, title), settle);
}

// Unlike the alert path, nothing waits here for a fade-in before tapping.
bool pressSheetButtonAt(UiDriver& ui, int64_t index, bool settle) {
    auto sheet = visibleActionSheet();
    if (!sheet) return false;
    auto button = sheet->buttonAtIndex(index);
    if (!button || !tapOnScreen(ui, button)) return false;
    if (settle) ui.advance(kSettleSeconds);
    return true;
}

bool pressSheetButton(UiDriver& ui, const std::string& title, bool settle) {
    auto sheet = visibleActionSheet();
    return sheet && pressSheetButtonAt(ui, indexOfTitle(*sheet, title), settle);
}

// A name without '/' goes into the artifacts folder; with one, it is used as given. Directory
// errors are ignored here and surface as a failed write.
std::string writeScreenPNG(const std::string& name) {
    std::string path = name.find('/') == std::string::npos ? UiDriver::artifactsDir() + "/" + name : name;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    layoutAllWindows();
    auto png = pf::Window::renderScreenImage()->pngData();
    if (!png) return {};
    // Writing to a temporary name and renaming means the final path never holds a half-written
    // PNG.
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png->bytes()), std::streamsize(png->length()));
        if (!out) return {};
    }
    std::filesystem::rename(tmp, path, ec);
    return ec ? std::string() : path;
}

}  // namespace pftest
