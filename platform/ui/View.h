// A view: a rectangle of the screen with a position in a tree. It has a frame in its
// superview, its own bounds (the coordinate system its content and subviews use), a transform
// about its centre, alpha, a background colour, and draws itself in drawRect. It lays out its
// subviews in layoutSubviews (and by autoresizing masks), answers hit tests, and receives the
// touches that land on it. Views live in Refs; a view retains its subviews, never its
// superview. The whole tree belongs to the main thread.
//
//   auto row = pf::make<pf::View>(pf::Rect(0, 64, 320, 44));
//   row->setBackgroundColor(pf::Color::white());
//   row->setAutoresizingMask(pf::View::FlexibleWidth);
//   parent->addSubview(row);
//
// The visual properties (bounds, centre, transform, alpha, background colour) are model values;
// presentation() is what is drawn, and equals the model unless an animation in flight has put
// its own values there.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pf/graphics/AffineTransform.h"
#include "pf/graphics/Color.h"
#include "pf/graphics/Geometry.h"
#include "pf/ui/Responder.h"
#include "pf/ui/TouchInterceptor.h"

namespace pf {

class GestureRecognizer;
class GraphicsContext;
class Image;
class KeyframeAnimation;
class Window;

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// The properties an animation moves.
struct ViewLayerState {
    Rect bounds;
    Point center;
    AffineTransform transform;
    float alpha = 1;
    Color backgroundColor = Color::clear();
    // The point of the bounds (unit coordinates) that sits at center; not animated.
    Point anchorPoint{0.5f, 0.5f};
};

class View : public Responder {
public:
    enum Autoresizing : uint32_t {
        None = 0,
        FlexibleLeftMargin = 1 << 0,
        FlexibleWidth = 1 << 1,
        FlexibleRightMargin = 1 << 2,
        FlexibleTopMargin = 1 << 3,
        FlexibleHeight = 1 << 4,
        FlexibleBottomMargin = 1 << 5,
    };

    View();
    explicit View(const Rect& frame);
    ~View() override;

    // ---- Geometry ---------------------------------------------------------------------------
    // The frame is derived from centre, bounds size and transform; with a transform it is the
    // bounding box of the transformed bounds.
    Rect frame() const;
    virtual void setFrame(const Rect& frame);
    const Rect& bounds() const { return model_.bounds; }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return model_.center; }
    void setCenter(Point center);
    const AffineTransform& transform() const { return model_.transform; }
    void setTransform(const AffineTransform& transform);

    // ---- Appearance -------------------------------------------------------------------------
    float alpha() const { return model_.alpha; }
    void setAlpha(float alpha);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    const Color& backgroundColor() const { return model_.backgroundColor; }
    void setBackgroundColor(const Color& color);  // pattern colours tile their image
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips);
    float cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(float radius);
    float borderWidth() const { return borderWidth_; }
    void setBorderWidth(float width);
    const Color& borderColor() const { return borderColor_; }
    void setBorderColor(const Color& color);
    // The accent colour of controls: this view's own, else its superview's, else the system
    // blue. Setting it tells the whole subtree through tintColorDidChange.
    Color tintColor() const;
    void setTintColor(const std::optional<Color>& color);
    virtual void tintColorDidChange() { setNeedsDisplay(); }
    // A shadow cast by the view's rounded bounds (as a layer with a shadow path of its bounds
    // casts it); shows while the opacity is above zero.
    const Color& shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& color);
    float shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(float opacity);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset);
    float shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(float radius);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);
    // Where content of a size goes in a rectangle under a content mode (images, cached drawings).
    static Rect rectForContentMode(ContentMode mode, Size content, const Rect& in);

    // The values drawn now; the model unless an animation set its own.
    const ViewLayerState& model() const { return model_; }
    const ViewLayerState& presentation() const { return presentation_ ? *presentation_ : model_; }
    // For animations: values to draw instead of the model, until cleared (nullopt).
    void setPresentation(std::optional<ViewLayerState> state);
    bool hasPresentation() const { return presentation_.has_value(); }
    // The frame as drawn now.
    Rect presentationFrame() const { return frameOf(presentation()); }
    static Rect frameOf(const ViewLayerState& state);

    int64_t tag() const { return tag_; }
    void setTag(int64_t tag) { tag_ = tag; }
    // This view or the first descendant (depth first, in subview order) with the tag.
    Ref<View> viewWithTag(int64_t tag);

    // ---- Hierarchy --------------------------------------------------------------------------
    Ref<View> superview() const;
    const std::vector<Ref<View>>& subviews() const { return subviews_; }
    // The window this view is in, or nullptr.
    Ref<Window> window() const;
    void addSubview(const Ref<View>& view);  // on top; an existing subview moves to the top
    void insertSubview(const Ref<View>& view, size_t index);
    void insertSubviewAbove(const Ref<View>& view, const Ref<View>& sibling);
    void insertSubviewBelow(const Ref<View>& view, const Ref<View>& sibling);
    void bringSubviewToFront(const Ref<View>& view);
    void sendSubviewToBack(const Ref<View>& view);
    void exchangeSubviews(size_t index1, size_t index2);
    void removeFromSuperview();
    bool isDescendantOf(const View* view) const;

    // Called around changes of the superview and window; subclasses may extend them.
    // The new superview or window (nullptr when leaving); a raw pointer, as the superview may
    // still be under construction.
    virtual void willMoveToSuperview(View* newSuperview) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(const Ref<View>& subview) {}
    virtual void willRemoveSubview(const Ref<View>& subview) {}
    // The order of the subviews changed (brought to front, sent to back, exchanged).
    virtual void didReorderSubviews() {}

    // ---- Layout -----------------------------------------------------------------------------
    uint32_t autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(uint32_t mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out this view if it asked for it, then its subviews, top down.
    void layoutIfNeeded();
    virtual Size sizeThatFits(Size size) const { return model_.bounds.size; }
    void sizeToFit();

    // ---- Drawing ----------------------------------------------------------------------------
    // Draws the view's own content in bounds coordinates, over its background and under its
    // subviews. `rect` is the part that needs drawing.
    virtual void drawRect(GraphicsContext& ctx, const Rect& rect) {}
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const Rect& rect);
    bool needsDisplay() const { return needsDisplay_; }
    // Draws the view and its subviews into a context whose user space is this view's bounds
    // coordinates (the view's own position, transform and alpha are not applied).
    void renderInContext(GraphicsContext& ctx);
    // The view and its subviews as an image of its bounds size; scale 0 is the screen's.
    Ref<Image> snapshot(float scale = 0);

    // ---- Touches ----------------------------------------------------------------------------
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool on) { userInteractionEnabled_ = on; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool on) { multipleTouchEnabled_ = on; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool on) { exclusiveTouch_ = on; }
    // The deepest visible, interactive view under the point (in this view's coordinates).
    virtual Ref<View> hitTest(Point point, const Event* event);
    virtual bool pointInside(Point point, const Event* event) const;
    // Gesture recognizers and other observers of the touches landing here.
    void addTouchInterceptor(const Ref<TouchInterceptor>& interceptor);
    void removeTouchInterceptor(const TouchInterceptor* interceptor);
    const std::vector<Ref<TouchInterceptor>>& touchInterceptors() const { return interceptors_; }

    // ---- Coordinates ------------------------------------------------------------------------
    // nullptr stands for the window (the root of the tree).
    Point convertPoint(Point p, const View* to) const;
    Point convertPointFrom(Point p, const View* from) const;
    Rect convertRect(const Rect& r, const View* to) const;
    Rect convertRectFrom(const Rect& r, const View* from) const;
    Point convertPointFromWindow(Point p) const;
    // Maps this view's bounds coordinates into its superview's. Touches and conversions use the
    // model values (a tap lands where an animation is heading); drawing uses the presentation.
    AffineTransform transformToSuperview() const;
    static AffineTransform layerTransform(const ViewLayerState& state);
    AffineTransform transformToRoot() const;

    // ---- Responder --------------------------------------------------------------------------
    Ref<Responder> nextResponder() const override;
    // A view controller that owns this view puts itself between the view and its superview.
    void setViewDelegate(const Weak<Responder>& controller) { controller_ = controller; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;
    // Asks the first responder inside this view to resign.
    bool endEditing(bool force);

    std::string description() const override;

    // ---- Gesture recognizers (GestureRecognizer.cpp) ------------------------------------------
    // A recognizer sees the touches of this view and its subviews before they do.
    void addGestureRecognizer(const Ref<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const Ref<GestureRecognizer>& recognizer);
    std::vector<Ref<GestureRecognizer>> gestureRecognizers() const;

    // ---- Animations and presentation state (ViewAnimation.cpp) --------------------------------
    // Changes made inside `changes` to frame, bounds (so a scroll view's content offset and
    // inset), centre, alpha, transform and background colour animate from the current look to
    // the new model values; the model changes at once. Driven by the display link on pf::Clock.
    enum AnimationOptions : uint32_t {
        AnimationLayoutSubviews = 1 << 0,
        AnimationAllowUserInteraction = 1 << 1,
        AnimationBeginFromCurrentState = 1 << 2,
        AnimationRepeat = 1 << 3,
        AnimationAutoreverse = 1 << 4,
        AnimationCurveEaseInOut = 0 << 16,
        AnimationCurveEaseIn = 1 << 16,
        AnimationCurveEaseOut = 2 << 16,
        AnimationCurveLinear = 3 << 16,
        TransitionNone = 0 << 20,
        TransitionFlipFromLeft = 1 << 20,
        TransitionFlipFromRight = 2 << 20,
        TransitionCurlUp = 3 << 20,
        TransitionCurlDown = 4 << 20,
        TransitionCrossDissolve = 5 << 20,
        TransitionFlipFromTop = 6 << 20,
        TransitionFlipFromBottom = 7 << 20,
        AnimationShowHideTransitionViews = 1 << 8,
    };
    using AnimationCompletion = std::function<void(bool finished)>;
    static void animate(double duration, double delay, uint32_t options, const std::function<void()>& changes,
                        AnimationCompletion completion = {});
    static void animate(double duration, const std::function<void()>& changes, AnimationCompletion completion = {});
    static void performWithoutAnimation(const std::function<void()>& changes);
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool enabled);
    // Replaces `from` by `to` in from's superview, which turns or fades as the options say.
    static void transition(const Ref<View>& from, const Ref<View>& to, double duration, uint32_t options,
                           AnimationCompletion completion = {});
    // The view's old look turns or fades into what `changes` make of it.
    static void transitionWithView(const Ref<View>& view, double duration, uint32_t options,
                                   const std::function<void()>& changes, AnimationCompletion completion = {});
    // Key-frame animations by name; adding under a used name replaces (and stops) the old one.
    void addAnimation(const Ref<KeyframeAnimation>& animation, const std::string& name);
    Ref<KeyframeAnimation> animationForKey(const std::string& name) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimation(const std::string& name);
    void removeAllAnimations();  // block animations included; they complete unfinished
    bool isAnimating() const { return animated_; }
    // The deepest view under a point by where views are drawn now (their presentation), for
    // touching things in motion; the point is in this view's presentation coordinates.
    Ref<View> hitTestPresentation(Point point);
    // The point of the bounds (unit coordinates) that sits at center() and that the transform
    // turns about; moving it moves the frame, as on the phone.
    Point anchorPoint() const { return model_.anchorPoint; }
    void setAnchorPoint(Point unit);

protected:
    // Marks the view's area (in window coordinates) as needing a redraw.
    void invalidateArea();
    // Called when the bounds size changed, before the subviews are autoresized.
    virtual void boundsSizeDidChange(Size oldSize) {}

private:
    friend class Window;
    void autoresizeSubviews(Size oldSize);
    void applyAutoresizing(Size oldSuperSize, Size newSuperSize);
    void insertAt(const Ref<View>& view, size_t index);
    void detachFromSuperview();
    static void notifyWillMoveToWindow(View& v, Window* w);
    Window* windowPtr() const;
    static void notifyDidMoveToWindow(View& v);
    static void notifyTintChange(View& v);
    void render(GraphicsContext& ctx);
    void geometryWillChange();
    void geometryDidChange();
    // Animations: an animation block records the old values; a running animation refreshes
    // the presentation when the model moves under it.
    friend class Animator;
    void animatableWillChange();
    void animatableDidChange();
    // The view's drawn area in its bounds coordinates: bounds plus any shadow.
    Rect paintedRect(const ViewLayerState& state) const;

    ViewLayerState model_;
    std::optional<ViewLayerState> presentation_;
    // Not retained: the superview owns this view, and clears the pointer when it lets go of it
    // or is destroyed. A raw pointer rather than a Weak so that a view may build its subviews in
    // its constructor, before any Ref to it exists.
    View* superview_ = nullptr;
    std::vector<Ref<View>> subviews_;
    std::vector<Ref<TouchInterceptor>> interceptors_;
    Weak<Responder> controller_;
    Color borderColor_ = Color::black();
    std::optional<Color> tint_;
    Color shadowColor_ = Color::black();
    float shadowOpacity_ = 0;
    Size shadowOffset_{0, -3};
    float shadowRadius_ = 3;
    float cornerRadius_ = 0;
    float borderWidth_ = 0;
    int64_t tag_ = 0;
    uint32_t autoresizingMask_ = None;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    bool hidden_ = false;
    bool clipsToBounds_ = false;
    bool opaque_ = true;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = false;
    bool needsDisplay_ = true;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool exclusiveTouch_ = false;
    bool animated_ = false;
};

}  // namespace pf
