// A window: the root view of everything on the screen, the size of the screen. It receives
// touches from the host (or the test driver), finds the view under each finger by hit testing,
// and delivers the touches to it (through the touch interceptors first). It keeps the first
// responder and the keyboard, collects the areas that need redrawing, and renders its tree into
// an image at screen scale.
//
// Several windows may show at once, stacked by level: the application's window, a tip above
// the status bar, alerts above everything. The host sends its touches to the screen
// (screenTouchDown ...), which gives each finger to the topmost window under it, and draws the
// screen with renderScreen, which composes the visible windows in level order.
//
//   auto window = pf::make<pf::Window>();
//   window->makeKeyAndVisible();
//   window->addSubview(content);
//   window->touchDown(1, {160, 300}); window->touchUp(1, {160, 300});
//   auto image = window->renderImage();
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "pf/ui/Keyboard.h"
#include "pf/ui/View.h"

namespace pf {

class GraphicsContext;
class ViewController;

class Window : public View {
public:
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;

    // The window typed text and unrouted events go to; the last one made key.
    static Ref<Window> keyWindow();
    void makeKeyWindow();
    void makeKeyAndVisible();  // a new window is hidden until then
    bool isKeyWindow() const;

    // ---- Levels, the window list, key window and root controller -------------------------------
    // Windows stack by level (higher above lower); of equal levels, the one made visible last is
    // on top. Offsets from the named levels place windows between them (a tip above the status
    // bar is LevelStatusBar + 1).
    static constexpr float LevelNormal = 0;
    static constexpr float LevelStatusBar = 1000;
    static constexpr float LevelAlert = 2000;
    float windowLevel() const { return level_; }
    void setWindowLevel(float level);
    // Every live window, lowest first.
    static std::vector<Ref<Window>> windows();
    // Gives up being key: the window that was key before it (still alive and visible) becomes
    // key again, so closing an alert's window restores the screen under it.
    void resignKeyWindow();
    // Told when this window becomes or stops being the key window.
    virtual void becameKeyWindow() {}
    virtual void resignedKeyWindow() {}
    // The controller whose view fills the window. Its view is added now; it hears that it
    // appears now when the window shows, else when the window is made key and visible.
    const Ref<ViewController>& rootViewController() const { return rootViewController_; }
    void setRootViewController(const Ref<ViewController>& controller);

    // ---- The whole screen ---------------------------------------------------------------------
    // The topmost visible, interactive window whose frame contains the point (screen points).
    static Ref<Window> windowAtPoint(Point screenPoint);
    // Touches in screen coordinates: a finger goes to the window it went down in until it lifts.
    // None go down while the application ignores interaction events.
    static void screenTouchDown(uint64_t finger, Point screenPoint);
    static void screenTouchMove(uint64_t finger, Point screenPoint);
    static void screenTouchUp(uint64_t finger, Point screenPoint);
    static void screenTouchCancel(uint64_t finger);
    // Lays out and draws every visible window in level order, with the status bar between the
    // windows below its level and those above it.
    static void renderScreen(GraphicsContext& ctx);
    static Ref<Image> renderScreenImage(float scale = 0);

    // ---- Touches from the host ----------------------------------------------------------------
    // Fingers are told apart by id; locations are in window coordinates. Time is read from
    // pf::Clock, so a manual clock decides tap counts and timestamps.
    void touchDown(uint64_t finger, Point location);
    void touchMove(uint64_t finger, Point location);
    void touchUp(uint64_t finger, Point location);
    void touchCancel(uint64_t finger);
    size_t activeTouchCount() const { return touches_.size(); }
    // Hands the views the touches an interceptor held back and no longer delays, and cancels
    // theirs for the touches an interceptor now claims (an interceptor calls it when it has made
    // up its mind between two touch events).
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
    void orderFront();
    void rootDidShow();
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
    // Screen-level state.
    float level_ = LevelNormal;
    uint64_t order_ = 0;
    Ref<ViewController> rootViewController_;
};

}  // namespace pf
