// A window: the root view of everything on the screen, the size of the screen. It receives
// touches from the host (or the test driver), finds the view under each finger by hit testing,
// and delivers the touches to it (through the touch interceptors first). It keeps the first
// responder and the keyboard, collects the areas that need redrawing, and renders its tree into
// an image at screen scale.
//
//   auto window = pf::make<pf::Window>();
//   window->makeKeyAndVisible();
//   window->addSubview(content);
//   window->touchDown(1, {160, 300}); window->touchUp(1, {160, 300});
//   auto image = window->renderImage();
#pragma once

#include <functional>
#include <map>

#include "ui/Keyboard.h"
#include "ui/View.h"

namespace pf {

class Window : public View {
public:
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;

    // The window typed text and unrouted events go to; the last one made key.
    static Ref<Window> keyWindow();
    void makeKeyWindow();
    void makeKeyAndVisible();   // a new window is hidden until then
    bool isKeyWindow() const;

    // ---- Touches from the host ----------------------------------------------------------------
    // Fingers are told apart by id; locations are in window coordinates. Time is read from
    // pf::Clock, so a manual clock decides tap counts and timestamps.
    void touchDown(uint64_t finger, Point location);
    void touchMove(uint64_t finger, Point location);
    void touchUp(uint64_t finger, Point location);
    void touchCancel(uint64_t finger);
    size_t activeTouchCount() const { return touches_.size(); }
    // Hands the views the touches an interceptor held back and no longer delays (an interceptor
    // calls it when it has made up its mind between two touch events).
    void releaseDelayedTouches();

    void didAddSubview(const Ref<View>& subview) override;
    void didReorderSubviews() override;

    // ---- First responder and keyboard ---------------------------------------------------------
    Ref<Responder> firstResponder() const { return firstResponder_.lock(); }
    Keyboard& keyboard() { return *keyboard_; }

    // ---- Drawing ------------------------------------------------------------------------------
    // Called (once until the next beginFrame) when something needs drawing or laying out, so an
    // interactive host can schedule a frame.
    void setFrameRequestHandler(std::function<void()> handler) { frameRequest_ = std::move(handler); }
    void requestFrame();
    // For the host's frame: lays out what needs it and hands over the area to redraw (null when
    // nothing changed); then render(ctx, area).
    Rect beginFrame();
    // The union of the areas changed since the last takeDirtyRect(), in window coordinates;
    // null when nothing changed.
    Rect dirtyRect() const { return dirty_; }
    Rect takeDirtyRect();
    void addDirtyRect(const Rect& rect);
    // Lays out what needs it, then draws the window's tree, the keyboard and the status bar,
    // clipped to `area` (the whole window when null).
    void render(GraphicsContext& ctx, const Rect& area = Rect::null());
    // The whole screen as an opaque image at the screen's scale.
    Ref<Image> renderImage(float scale = 0);

    // Used by responders.
    bool setFirstResponder(const Ref<Responder>& responder);

private:
    struct ActiveTouch {
        Ref<Touch> touch;
        std::vector<Ref<TouchInterceptor>> interceptors;
        bool claimed = false;
        bool beganDelivered = false;
    };
    void deliver(Touch::Phase phase, ActiveTouch& active, const Event& event);
    Event currentEvent(double timestamp) const;

    std::map<uint64_t, ActiveTouch> touches_;
    Weak<Responder> firstResponder_;
    Ref<Keyboard> keyboard_;
    Rect dirty_ = Rect::null();
    std::function<void()> frameRequest_;
    bool frameRequested_ = false;
    // For counting quick taps at one place.
    Point lastTapLocation_;
    double lastTapTime_ = -1e9;
    int lastTapCount_ = 0;
};

}  // namespace pf
