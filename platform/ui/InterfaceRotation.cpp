// Turning the interface with the device: the topmost screen of the key window decides, the
// windows that fill the screen take the turned size, and the screens shown hear the turn.
#include "pf/ui/InterfaceRotation.h"

#include <functional>

#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Application.h"
#include "pf/ui/ViewController.h"
#include "pf/ui/Window.h"

namespace pf {

namespace {

// The window the application's screens live in: the key window, or the lowest full-screen one.
Ref<Window> applicationWindow() {
    if (auto key = Window::keyWindow(); key && key->rootViewController()) return key;
    for (const auto& w : Window::windows())
        if (w->rootViewController()) return w;
    return nullptr;
}

// The screen on top: the root, then whatever is presented over it.
Ref<ViewController> topController(const Ref<Window>& window) {
    if (!window) return nullptr;
    Ref<ViewController> top = window->rootViewController();
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top;
}

// The controller and the children whose views are on screen with it (a navigation controller's
// top screen, a tab's screen).
void forEachShown(const Ref<ViewController>& vc, const std::function<void(ViewController&)>& f) {
    if (!vc) return;
    f(*vc);
    for (const auto& child : vc->childViewControllers())
        if (child->isViewLoaded() && child->isViewInWindow()) forEachShown(child, f);
}

bool fillsScreen(const Window& w, const Rect& screen) {
    const Rect f = w.frame();
    return f.origin.x == 0 && f.origin.y == 0 && f.size.width == screen.size.width &&
           f.size.height == screen.size.height;
}

void turnInterface(const Ref<ViewController>& top, InterfaceOrientation to) {
    Screen& screen = Screen::main();
    const InterfaceOrientation from = screen.interfaceOrientation();
    if (from == to) return;
    const double duration = Application::kRotationDuration;
    const Rect before = screen.orientedBounds();
    forEachShown(top, [&](ViewController& vc) { vc.willRotateToInterfaceOrientation(to, duration); });
    screen.setInterfaceOrientation(to);
    const Rect after = screen.orientedBounds();
    View::animate(
        duration,
        [&] {
            for (const auto& w : Window::windows()) {
                if (!fillsScreen(*w, before)) continue;
                w->setFrame(after);
                w->layoutIfNeeded();
            }
            forEachShown(top, [&](ViewController& vc) { vc.willAnimateRotationToInterfaceOrientation(to, duration); });
        },
        [top, from](bool) {
            forEachShown(top, [&](ViewController& vc) { vc.didRotateFromInterfaceOrientation(from); });
        });
    for (const auto& w : Window::windows()) w->setNeedsDisplay();
    NotificationCenter::defaultCenter().post(kStatusBarOrientationDidChangeNotification, {},
                                             Dictionary{{kStatusBarOrientationKey, int(to)}});
}

}  // namespace

bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) const {
    return shouldAutorotate() && (supportedInterfaceOrientations() & orientationMask(o)) != 0;
}

InterfaceOrientation ViewController::interfaceOrientation() const { return Screen::main().interfaceOrientation(); }

bool Application::setDeviceOrientation(InterfaceOrientation orientation) {
    deviceOrientation_ = orientation;
    if (Screen::main().interfaceOrientation() == orientation) return false;
    auto top = topController(applicationWindow());
    if (!top || !top->shouldAutorotateToInterfaceOrientation(orientation)) return false;
    turnInterface(top, orientation);
    return true;
}

void Application::attemptRotationToDeviceOrientation() {
    auto top = topController(applicationWindow());
    const InterfaceOrientation now = Screen::main().interfaceOrientation();
    if (!top) return;
    if (now != deviceOrientation_ && top->shouldAutorotateToInterfaceOrientation(deviceOrientation_)) {
        turnInterface(top, deviceOrientation_);
    } else if (now != InterfaceOrientation::Portrait && !top->shouldAutorotateToInterfaceOrientation(now)) {
        // A portrait-only screen is never shown turned: the interface comes back upright.
        turnInterface(top, InterfaceOrientation::Portrait);
    }
}

}  // namespace pf
