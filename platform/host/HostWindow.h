// The GTK window that shows the phone screen: every visible pf::Window rendered at the screen's scale
// (640 x 1136 pixels for 320 x 568 points at scale 2, smaller when the desktop is smaller), redrawn
// in its dirty areas on the display's frame clock. Mouse button 1 is a finger; keys and the input
// method (GtkIMContext, so Chinese input methods work) go to the first responder through the
// window's keyboard; web views are WebKit widgets in a layer above, moved with their views.
#pragma once

#include <memory>

#include "pf/foundation/Object.h"
#include "pf/graphics/Geometry.h"
#include "pf/graphics/Image.h"

namespace pf {

class HostWindow {
public:
    HostWindow();
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    static HostWindow* current();

    void show();
    // GTK (logical) pixels per point: 2 on a plain desktop, less on a HiDPI one (the same device
    // pixels) or when scaled down to fit.
    float pixelsPerPoint() const;
    // Picks up a new key window, draws what changed and places the web views; called after
    // every turn of the run loop and from the frame clock.
    void update();
    void requestFrame();

    // For tests: the GTK objects (GtkWidget* of the screen and of the web view layer,
    // GtkIMContext*), and what the window shows now, read back from the display.
    void* screenWidget() const;
    void* webViewLayer() const;
    void* inputMethod() const;
    Ref<Image> captureShownPixels() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf
