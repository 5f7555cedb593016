/*
 * Keeps the view tree and its model geometry: bounds, center, transform and anchor point in model_
 * are the source of the frame, hit testing and every coordinate conversion, all built on
 * layerTransform. Visual setters mark the painted area dirty in window coordinates through
 * invalidateArea, and animatable ones bracket the change with animatableWillChange and
 * animatableDidChange. Hierarchy changes pass through insertAt or removeFromSuperview, which
 * resign a departing first responder, send the will and did notifications in order and refresh
 * inherited tint. Layout is lazy: setNeedsLayout flags the view and asks for a frame, and
 * layoutIfNeeded runs it top down.
 */
#include "pf/ui/View.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/Image.h"
#include "pf/ui/Screen.h"
#include "pf/ui/ShownWatch.h"
#include "pf/ui/Window.h"

namespace pf {

View::View() : View(Rect()) {}

View::View(const Rect& frame) {
    // The bounds origin starts at zero and the center is the frame's midpoint, which suits the
    // default anchor of (0.5, 0.5); frame (0, 64, 320, 44) gives bounds (0, 0, 320, 44) and center
    // (160, 86).
    model_.bounds = {0, 0, frame.size.width, frame.size.height};
    model_.center = frame.center();
}

View::~View() {
    // Subviews may outlive this view through other Refs, so their raw back pointers are cleared
    // here.
    for (auto& s : subviews_) s->superview_ = nullptr;
}

Ref<View> View::superview() const {
    // The raw pointer becomes a Ref through weak_from_this; a superview that no Ref owns yet, such
    // as one still in its constructor, yields nullptr.
    return superview_ ? std::static_pointer_cast<View>(superview_->weak_from_this().lock()) : nullptr;
}

// ---- Geometry -------------------------------------------------------------------------------

AffineTransform View::transformToSuperview() const { return layerTransform(model_); }

AffineTransform View::layerTransform(const ViewLayerState& s) {
    // bc is the anchor point in bounds coordinates: it is moved to the origin, the transform is
    // applied about it, then it is moved to center. With bounds (0, 0, 100, 50), the default
    // anchor, center (200, 300) and no transform, the bounds point (0, 0) lands at (150, 275).
    Point bc(s.bounds.origin.x + s.bounds.size.width * s.anchorPoint.x,
             s.bounds.origin.y + s.bounds.size.height * s.anchorPoint.y);
    return AffineTransform::translation(-bc.x, -bc.y)
        .concat(s.transform)
        .concat(AffineTransform::translation(s.center.x, s.center.y));
}

AffineTransform View::transformToRoot() const {
    AffineTransform t;
    const View* v = this;
    // Composes each level's transform from this view upward and stops below the root, so the
    // result maps into the root's coordinates without applying the root's own transform.
    for (; v->superview_; v = v->superview_) t = t.concat(v->transformToSuperview());
    return t;
}

Rect View::frame() const { return frameOf(model_); }

Rect View::frameOf(const ViewLayerState& s) {
    // The bounds are laid around the anchor at the origin, then transformed and shifted to center;
    // an identity transform skips the transform step.
    Rect local(-s.bounds.size.width * s.anchorPoint.x, -s.bounds.size.height * s.anchorPoint.y, s.bounds.size.width,
               s.bounds.size.height);
    if (s.transform.isIdentity()) return local.offsetBy(s.center.x, s.center.y);
    return s.transform.apply(local).offsetBy(s.center.x, s.center.y);
}

void View::geometryWillChange() {
    animatableWillChange();
    invalidateArea();
}

void View::geometryDidChange() {
    invalidateArea();
    animatableDidChange();
}

void View::setFrame(const Rect& f) {
    Rect r = f.standardized();
    // Negative sizes are standardized first, and an unchanged frame sends no notifications.
    if (r == frame()) return;
    geometryWillChange();
    Size old = model_.bounds.size;
    if (model_.transform.isIdentity()) {
        model_.bounds.size = r.size;
    } else {
        // The size the transformed bounds must have to cover the frame, for scales alone.
        float sx = std::hypot(model_.transform.a, model_.transform.b);
        float sy = std::hypot(model_.transform.c, model_.transform.d);
        // sx and sy are the transform's scale along each axis, so a 2x scale gives bounds half the
        // frame's size; with a zero scale the bounds size stays as it was and only the center
        // moves.
        if (sx > 0 && sy > 0) model_.bounds.size = {r.size.width / sx, r.size.height / sy};
    }
    // The anchor point sits at center(); the frame is laid around it.
    model_.center = {r.minX() + r.width() * model_.anchorPoint.x, r.minY() + r.height() * model_.anchorPoint.y};
    geometryDidChange();
    // Size-dependent work runs only when the bounds size changed, after the geometry
    // notifications, so a plain move skips autoresizing, layout and redraw.
    if (!(old == model_.bounds.size)) {
        boundsSizeDidChange(old);
        autoresizeSubviews(old);
        setNeedsLayout();
        if (contentMode_ == ContentMode::Redraw) setNeedsDisplay();
    }
}

void View::setBounds(const Rect& b) {
    if (b == model_.bounds) return;
    geometryWillChange();
    Size old = model_.bounds.size;
    model_.bounds = b;
    geometryDidChange();
    // A change of the bounds origin alone shifts the content without autoresizing or relayout.
    if (!(old == b.size)) {
        boundsSizeDidChange(old);
        autoresizeSubviews(old);
        setNeedsLayout();
        if (contentMode_ == ContentMode::Redraw) setNeedsDisplay();
    }
}

void View::setCenter(Point c) {
    if (c == model_.center) return;
    geometryWillChange();
    model_.center = c;
    geometryDidChange();
}

void View::setTransform(const AffineTransform& t) {
    if (t == model_.transform) return;
    geometryWillChange();
    model_.transform = t;
    geometryDidChange();
}

// ---- Appearance -----------------------------------------------------------------------------

void View::setAlpha(float a) {
    // Alpha is clamped into 0 to 1 before the comparison, so setting 1.5 on a view at alpha 1
    // changes nothing.
    a = std::clamp(a, 0.f, 1.f);
    if (a == model_.alpha) return;
    animatableWillChange();
    model_.alpha = a;
    invalidateArea();
    animatableDidChange();
}

void View::setHidden(bool h) {
    if (h == hidden_) return;
    hidden_ = h;
    invalidateArea();
    shown::noteChange(*this);
}

void View::setBackgroundColor(const Color& c) {
    if (c == model_.backgroundColor) return;
    animatableWillChange();
    model_.backgroundColor = c;
    invalidateArea();
    animatableDidChange();
}

void View::setClipsToBounds(bool c) {
    clipsToBounds_ = c;
    invalidateArea();
}

void View::setCornerRadius(float r) {
    cornerRadius_ = std::max(0.f, r);
    invalidateArea();
}

void View::setBorderWidth(float w) {
    borderWidth_ = std::max(0.f, w);
    invalidateArea();
}

void View::setBorderColor(const Color& c) {
    borderColor_ = c;
    invalidateArea();
}

void View::setShadowColor(const Color& c) {
    shadowColor_ = c;
    invalidateArea();
}

void View::setShadowOpacity(float o) {
    // Invalidated before and after because the shadow settings change paintedRect, and both the
    // old and the new painted areas must be redrawn.
    invalidateArea();
    shadowOpacity_ = std::clamp(o, 0.f, 1.f);
    invalidateArea();
}

void View::setShadowOffset(Size o) {
    invalidateArea();
    shadowOffset_ = o;
    invalidateArea();
}

void View::setShadowRadius(float r) {
    invalidateArea();
    shadowRadius_ = std::max(0.f, r);
    invalidateArea();
}

Rect View::paintedRect(const ViewLayerState& s) const {
    // Without a visible shadow only the bounds are painted. Otherwise the shadow is the bounds
    // shifted by the offset and grown by twice the radius plus one on every side: the defaults,
    // offset (0, -3) and radius 3, over bounds (0, 0, 100, 50) give (-7, -10, 114, 64), which also
    // covers the bounds.
    if (shadowOpacity_ <= 0) return s.bounds;
    Rect shadow = s.bounds.offsetBy(shadowOffset_.width, shadowOffset_.height)
                      .insetBy(-2 * shadowRadius_ - 1, -2 * shadowRadius_ - 1);
    return s.bounds.unionWith(shadow);
}

void View::setContentMode(ContentMode m) {
    if (m == contentMode_) return;
    contentMode_ = m;
    setNeedsDisplay();
}

void View::setPresentation(std::optional<ViewLayerState> state) {
    invalidateArea();
    presentation_ = std::move(state);
    invalidateArea();
}

Rect View::rectForContentMode(ContentMode mode, Size content, const Rect& in) {
    float w = content.width, h = content.height;
    switch (mode) {
        case ContentMode::ScaleToFill:
        case ContentMode::Redraw: return in;
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            // Content with no area cannot be scaled, so it fills the rectangle.
            if (w <= 0 || h <= 0) return in;
            float sx = in.size.width / w, sy = in.size.height / h;
            // Fit takes the smaller scale so that all the content shows, fill the larger so that
            // no gap shows: content 200x100 in a 100x100 rectangle becomes 100x50 for fit and
            // stays 200x100 for fill, both centred.
            float s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            w *= s, h *= s;
            return {in.midX() - w / 2, in.midY() - h / 2, w, h};
        }
        default: break;
    }
    // The remaining modes keep the content's own size, start centred, and then pin the named
    // edges; Center keeps the centred position.
    float x = in.midX() - w / 2, y = in.midY() - h / 2;
    switch (mode) {
        case ContentMode::Top: y = in.minY(); break;
        case ContentMode::Bottom: y = in.maxY() - h; break;
        case ContentMode::Left: x = in.minX(); break;
        case ContentMode::Right: x = in.maxX() - w; break;
        case ContentMode::TopLeft: x = in.minX(), y = in.minY(); break;
        case ContentMode::TopRight: x = in.maxX() - w, y = in.minY(); break;
        case ContentMode::BottomLeft: x = in.minX(), y = in.maxY() - h; break;
        case ContentMode::BottomRight: x = in.maxX() - w, y = in.maxY() - h; break;
        default: break;
    }
    return {x, y, w, h};
}

Color View::tintColor() const {
    // Walks up the superview chain to the nearest view with its own tint, and falls back to the
    // default blue when none has one.
    for (const View* v = this; v; v = v->superview_)
        if (v->tint_) return *v->tint_;
    return Color::rgb(0, 122, 255);
}

void View::setTintColor(const std::optional<Color>& c) {
    tint_ = c;
    notifyTintChange(*this);
}

void View::notifyTintChange(View& v) {
    v.tintColorDidChange();
    // Iterates a copy so that a tintColorDidChange which changes the subviews does not disturb the
    // loop, and skips subtrees that have their own tint, since the change does not reach them.
    for (auto& s : std::vector<Ref<View>>(v.subviews_))
        if (!s->tint_) notifyTintChange(*s);
}

Ref<View> View::viewWithTag(int64_t tag) {
    // Depth first, this view before its subviews, in vector order; tag 0 matches any view whose
    // tag was never set, this one included.
    if (tag_ == tag) return std::static_pointer_cast<View>(weak_from_this().lock());
    for (auto& s : subviews_)
        if (auto v = s->viewWithTag(tag)) return v;
    return nullptr;
}

// ---- Hierarchy ------------------------------------------------------------------------------

Window* View::windowPtr() const {
    const View* v = this;
    while (v->superview_) v = v->superview_;
    // Only a root that is a Window counts, so a detached tree whose root is a plain View has no
    // window.
    return dynamic_cast<Window*>(const_cast<View*>(v));
}

Ref<Window> View::window() const {
    // weak_from_this: a window still being built or torn down is nobody's window.
    Window* w = windowPtr();
    return w ? std::static_pointer_cast<Window>(w->weak_from_this().lock()) : nullptr;
}

bool View::isDescendantOf(const View* view) const {
    for (const View* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

void View::notifyWillMoveToWindow(View& v, Window* w) {
    v.willMoveToWindow(w);
    // This walks the live vector, so willMoveToWindow must not add or remove subviews.
    for (auto& s : v.subviews_) notifyWillMoveToWindow(*s, w);
}

void View::notifyDidMoveToWindow(View& v) {
    v.didMoveToWindow();
    auto subs = v.subviews_;
    for (auto& s : subs) notifyDidMoveToWindow(*s);
}

void View::detachFromSuperview() {
    View* sup = superview_;
    if (!sup) return;
    // Invalidated while the view is still in the tree, so its old place in the window is
    // repainted; the unlink sends no notifications and leaves them to the callers.
    invalidateArea();
    auto& list = sup->subviews_;
    auto it = std::find_if(list.begin(), list.end(), [this](const Ref<View>& v) { return v.get() == this; });
    if (it != list.end()) list.erase(it);
    superview_ = nullptr;
}

void View::insertAt(const Ref<View>& view, size_t index) {
    // Null, the view itself and any ancestor of this view are refused, since inserting them would
    // make a cycle.
    if (!view || view.get() == this || isDescendantOf(view.get())) return;
    Ref<View> keep = view;  // the old superview may hold the last reference
    View* oldSuper = view->superview_;
    // A move within the same superview only reorders and sends no superview or window
    // notifications.
    if (oldSuper == this) {
        auto& list = subviews_;
        auto it = std::find(list.begin(), list.end(), view);
        size_t at = size_t(it - list.begin());
        list.erase(it);
        // The erase shifts later items down by one: bringing the first of four subviews to the
        // front passes index 4, which becomes 3, the end of the shortened list.
        if (index > at) --index;
        list.insert(list.begin() + std::min(index, list.size()), view);
        view->invalidateArea();
        didReorderSubviews();
        return;
    }
    // Both windows are taken before anything moves, so the window notifications go out only when
    // the view really changes window.
    Window* oldWindow = view->windowPtr();
    Window* newWindow = windowPtr();
    if (oldWindow && oldWindow != newWindow) {
        // The first responder leaving its window gives up the keyboard.
        if (auto fr = std::dynamic_pointer_cast<View>(oldWindow->firstResponder()))
            if (fr->isDescendantOf(view.get())) fr->resignFirstResponder();
    }
    // Order: willMoveToSuperview, then willMoveToWindow to the whole subtree, then the old
    // superview's willRemoveSubview, all before the view is unlinked; the did-notifications follow
    // the insertion.
    view->willMoveToSuperview(this);
    if (oldWindow != newWindow) notifyWillMoveToWindow(*view, newWindow);
    if (oldSuper) {
        oldSuper->willRemoveSubview(view);
        view->detachFromSuperview();
        oldSuper->setNeedsLayout();
    }
    // An index beyond the end appends.
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    view->superview_ = this;
    view->invalidateArea();
    view->setNeedsLayout();
    setNeedsLayout();
    view->didMoveToSuperview();
    // A view without its own tint may inherit a different one from its new ancestors, so it and
    // its subtree are told.
    if (!view->tint_) notifyTintChange(*view);
    if (oldWindow != newWindow) {
        notifyDidMoveToWindow(*view);
        shown::noteChange(*view);
    }
    didAddSubview(view);
}

void View::addSubview(const Ref<View>& view) { insertAt(view, subviews_.size()); }

void View::insertSubview(const Ref<View>& view, size_t index) { insertAt(view, index); }

void View::insertSubviewAbove(const Ref<View>& view, const Ref<View>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    // A sibling not found here puts the view on top.
    insertAt(view, it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin()) + 1);
}

void View::insertSubviewBelow(const Ref<View>& view, const Ref<View>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    // A sibling not found here puts the view at the back.
    insertAt(view, it == subviews_.end() ? 0 : size_t(it - subviews_.begin()));
}

void View::bringSubviewToFront(const Ref<View>& view) {
    // This goes through the same-superview path of insertAt, so it only reorders; a view with
    // another superview is ignored.
    if (view && view->superview().get() == this) insertAt(view, subviews_.size());
}

void View::sendSubviewToBack(const Ref<View>& view) {
    if (view && view->superview().get() == this) insertAt(view, 0);
}

void View::exchangeSubviews(size_t i, size_t j) {
    // Out-of-range indices are ignored; equal indices still invalidate and report a reorder.
    if (i >= subviews_.size() || j >= subviews_.size()) return;
    std::swap(subviews_[i], subviews_[j]);
    subviews_[i]->invalidateArea();
    subviews_[j]->invalidateArea();
    didReorderSubviews();
}

void View::removeFromSuperview() {
    View* sup = superview_;
    if (!sup) return;
    // Keeps this view alive through the notifications and the erase from the superview's list,
    // which may hold its last Ref; keep is null when no Ref owns the view, and then
    // willRemoveSubview is skipped.
    Ref<View> keep = std::static_pointer_cast<View>(weak_from_this().lock());
    Window* oldWindow = windowPtr();
    if (oldWindow) {
        if (auto fr = std::dynamic_pointer_cast<View>(oldWindow->firstResponder()))
            if (fr->isDescendantOf(this)) fr->resignFirstResponder();
    }
    willMoveToSuperview(nullptr);
    // Leaving the superview always leaves any window, so the window notifications go out whenever
    // there was one.
    if (oldWindow) notifyWillMoveToWindow(*this, nullptr);
    if (keep) sup->willRemoveSubview(keep);
    detachFromSuperview();
    sup->setNeedsLayout();
    didMoveToSuperview();
    if (!tint_) notifyTintChange(*this);
    if (oldWindow) {
        notifyDidMoveToWindow(*this);
        shown::noteChange(*this);
    }
}

// ---- Layout ---------------------------------------------------------------------------------

void View::setNeedsLayout() {
    // Repeated calls before the next layout pass request only one frame; a view outside any window
    // is flagged but requests nothing.
    if (needsLayout_) return;
    needsLayout_ = true;
    if (Window* w = windowPtr()) w->requestFrame();
}

void View::layoutIfNeeded() {
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    // Copies the list so that a layoutSubviews adding or removing siblings does not disturb the
    // loop; the recursion runs even when this view needed no layout itself.
    auto subs = subviews_;
    for (auto& s : subs) s->layoutIfNeeded();
}

void View::sizeToFit() {
    // Asks with the current bounds size and keeps the frame's origin, so the view grows or shrinks
    // toward the right and the bottom.
    Size s = sizeThatFits(model_.bounds.size);
    Rect f = frame();
    setFrame({f.origin, s});
}

void View::autoresizeSubviews(Size oldSize) {
    if (!autoresizesSubviews_) return;
    auto subs = subviews_;
    for (auto& s : subs) s->applyAutoresizing(oldSize, model_.bounds.size);
}

// Springs and struts: the change of the superview's size is shared among the flexible parts
// (margins and size) of each axis in proportion to their current lengths, evenly when those
// are all zero.
void View::applyAutoresizing(Size oldSuper, Size newSuper) {
    uint32_t m = autoresizingMask_;
    if (m == None) return;
    Rect f = frame();
    auto share = [](float delta, bool flexLead, bool flexSize, bool flexTrail, float lead, float size, float trail,
                    float& outLead, float& outSize) {
        outLead = lead, outSize = size;
        int count = int(flexLead) + int(flexSize) + int(flexTrail);
        if (count == 0 || delta == 0) return;
        // Each flexible part gets the change in proportion to its length: widening the superview
        // by 60 with a flexible left margin of 20 and a flexible width of 100 adds 10 to the
        // margin and 50 to the width. When every flexible part has zero length the change is split
        // evenly by their count.
        float total = (flexLead ? lead : 0) + (flexSize ? size : 0) + (flexTrail ? trail : 0);
        auto part = [&](bool flex, float len) {
            if (!flex) return 0.f;
            return total > 0 ? delta * len / total : delta / count;
        };
        outLead = lead + part(flexLead, lead);
        // The trailing margin only counts toward total; the frame is rebuilt from lead and size
        // alone, so the trailing margin takes what is left.
        outSize = size + part(flexSize, size);
    };
    float x, w, y, h;
    share(newSuper.width - oldSuper.width, m & FlexibleLeftMargin, m & FlexibleWidth, m & FlexibleRightMargin, f.minX(),
          f.width(), oldSuper.width - f.maxX(), x, w);
    share(newSuper.height - oldSuper.height, m & FlexibleTopMargin, m & FlexibleHeight, m & FlexibleBottomMargin,
          f.minY(), f.height(), oldSuper.height - f.maxY(), y, h);
    // Negative sizes from a shrinking superview are clamped to zero.
    setFrame({x, y, std::max(0.f, w), std::max(0.f, h)});
}

// ---- Drawing --------------------------------------------------------------------------------

void View::invalidateArea() {
    Window* w = windowPtr();
    // The painted area, shadow included, goes to the window in window coordinates; a view outside
    // a window marks nothing.
    if (w) w->addDirtyRect(convertRect(paintedRect(model_), nullptr));
}

void View::setNeedsDisplay() {
    needsDisplay_ = true;
    invalidateArea();
}

void View::setNeedsDisplayInRect(const Rect& rect) {
    needsDisplay_ = true;
    // Only the given rect, in bounds coordinates, is marked, without the shadow; needsDisplay_ is
    // set even without a window.
    if (Window* w = windowPtr()) w->addDirtyRect(convertRect(rect, nullptr));
}

// ---- Touches --------------------------------------------------------------------------------

bool View::pointInside(Point p, const Event*) const { return model_.bounds.contains(p); }

Ref<View> View::hitTest(Point p, const Event* event) {
    // Hidden, non-interactive and nearly transparent views (alpha under 0.01) are skipped with
    // their whole subtree, and pointInside then rules out points outside the bounds, so parts of
    // subviews that stick out beyond them get no touches.
    if (hidden_ || !userInteractionEnabled_ || model_.alpha < 0.01f) return nullptr;
    if (!pointInside(p, event)) return nullptr;
    // Subviews are tried front to back, the last in the vector first, each with the point mapped
    // into its bounds through the inverse of its model transform; if every subview misses, this
    // view is the hit.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const Ref<View>& s = *it;
        Point local = s->transformToSuperview().inverted().apply(p);
        if (auto hit = s->hitTest(local, event)) return hit;
    }
    return self<View>();
}

void View::addTouchInterceptor(const Ref<TouchInterceptor>& i) {
    // Duplicates are not added, so each interceptor is listed once per view.
    if (i && std::find(interceptors_.begin(), interceptors_.end(), i) == interceptors_.end())
        interceptors_.push_back(i);
}

void View::removeTouchInterceptor(const TouchInterceptor* i) {
    std::erase_if(interceptors_, [i](const Ref<TouchInterceptor>& r) { return r.get() == i; });
}

// ---- Coordinates ----------------------------------------------------------------------------

Point View::convertPoint(Point p, const View* to) const {
    Point inRoot = transformToRoot().apply(p);
    // Maps up to the root and back down; a null target leaves the point in window coordinates.
    return to ? to->transformToRoot().inverted().apply(inRoot) : inRoot;
}

Point View::convertPointFrom(Point p, const View* from) const {
    Point inRoot = from ? from->transformToRoot().apply(p) : p;
    return transformToRoot().inverted().apply(inRoot);
}

Rect View::convertRect(const Rect& r, const View* to) const {
    AffineTransform t = transformToRoot();
    if (to) t = t.concat(to->transformToRoot().inverted());
    return t.apply(r);
}

Rect View::convertRectFrom(const Rect& r, const View* from) const {
    AffineTransform t = from ? from->transformToRoot() : AffineTransform();
    return t.concat(transformToRoot().inverted()).apply(r);
}

Point View::convertPointFromWindow(Point p) const { return convertPointFrom(p, nullptr); }

// ---- Responder ------------------------------------------------------------------------------

Ref<Responder> View::nextResponder() const {
    // A controller set as the delegate and still alive comes before the superview in the responder
    // chain.
    if (auto c = controller_.lock()) return c;
    return superview();
}

bool View::becomeFirstResponder() {
    auto w = window();
    if (!w || !canBecomeFirstResponder()) return false;
    // Checked after canBecomeFirstResponder, so a view that can no longer become first responder
    // returns false even if it already is.
    if (isFirstResponder()) return true;
    auto old = w->firstResponder();
    // The current first responder can keep its place by refusing to resign.
    if (old && !old->canResignFirstResponder()) return false;
    return w->setFirstResponder(self<View>());
}

bool View::resignFirstResponder() {
    // A view that is not first responder succeeds at once; outside a window the resignation counts
    // as done.
    if (!isFirstResponder()) return true;
    if (!canResignFirstResponder()) return false;
    auto w = window();
    return w ? w->setFirstResponder(nullptr) : true;
}

bool View::isFirstResponder() const {
    Window* w = windowPtr();
    return w && w->firstResponder().get() == this;
}

bool View::endEditing(bool force) {
    auto w = window();
    if (!w) return true;
    auto fr = std::dynamic_pointer_cast<View>(w->firstResponder());
    if (!fr || !fr->isDescendantOf(this)) return true;
    // force clears the window's first responder directly, without asking canResignFirstResponder.
    if (force) return w->setFirstResponder(nullptr);
    return fr->resignFirstResponder();
}

std::string View::description() const {
    Rect f = frame();
    // The tag is shown only when it is not zero.
    return "<" + className() + " frame = " + f.description() + (tag_ ? " tag = " + std::to_string(tag_) : "") + ">";
}

}  // namespace pf
