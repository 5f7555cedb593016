// Drawing a view tree: each view over its superview's content, in the order of the subviews,
// with its transform about its centre, its alpha applied to the whole subtree as one layer,
// its background and border following the corner radius, and its content and subviews cut to
// its bounds when it clips.
#include <cairo.h>

#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/Image.h"
#include "pf/ui/Screen.h"
#include "pf/ui/View.h"

namespace pf {

namespace {

void addShape(GraphicsContext& ctx, const Rect& r, float radius) {
    ctx.beginPath();
    if (radius > 0) ctx.addRoundedRect(r, std::min(radius, std::min(r.width(), r.height()) / 2));
    else ctx.addRect(r);
}

}  // namespace

void View::renderInContext(GraphicsContext& ctx) { render(ctx); }

void View::render(GraphicsContext& ctx) {
    const ViewLayerState& s = presentation();
    needsDisplay_ = false;
    if (hidden_ || s.alpha <= 0.001f) return;
    auto* cr = static_cast<cairo_t*>(ctx.cairoContext());
    const bool layer = s.alpha < 0.999f;
    if (layer) cairo_push_group(cr);

    const Rect& b = s.bounds;
    if (shadowOpacity_ > 0 && !shadowColor_.isClear()) {
        // The shadow of the bounds' shape alone: the shape itself is cut out again so a clear
        // or translucent background does not show a grey slab.
        ctx.save();
        ctx.setShadow(shadowOffset_, shadowRadius_, shadowColor_.withAlpha(shadowColor_.alpha * shadowOpacity_));
        ctx.setFillColor(Color::black());
        auto* raw = static_cast<cairo_t*>(ctx.cairoContext());
        cairo_push_group(raw);
        addShape(ctx, b, cornerRadius_);
        ctx.fillPath();
        ctx.setShadow({}, 0, Color::clear());
        ctx.setBlendMode(BlendMode::DestinationOut);
        addShape(ctx, b, cornerRadius_);
        ctx.fillPath();
        cairo_pop_group_to_source(raw);
        cairo_paint(raw);
        ctx.restore();
    }
    if (!s.backgroundColor.isClear()) {
        ctx.save();
        ctx.setFillColor(s.backgroundColor);
        addShape(ctx, b, cornerRadius_);
        ctx.fillPath();
        ctx.restore();
    }
    ctx.save();
    if (clipsToBounds_) {
        addShape(ctx, b, cornerRadius_);
        ctx.clip();
    }
    Rect visible = ctx.clipBoundingBox();
    Rect area = visible.intersection(b);
    if (!area.isNull() && !area.isEmpty()) drawRect(ctx, area);
    for (const auto& sub : subviews_) {
        const ViewLayerState& ss = sub->presentation();
        if (sub->hidden_ || ss.alpha <= 0.001f) continue;
        AffineTransform t = layerTransform(ss);
        // Subtrees that cannot reach the visible area are skipped; one whose subviews may draw
        // outside it is not.
        if (sub->clipsToBounds_ || sub->subviews_.empty()) {
            if (!t.apply(sub->paintedRect(ss)).intersects(visible)) continue;
        }
        ctx.save();
        ctx.concat(t);
        sub->render(ctx);
        ctx.restore();
    }
    ctx.restore();
    if (borderWidth_ > 0 && !borderColor_.isClear()) {
        ctx.save();
        ctx.setStrokeColor(borderColor_);
        ctx.setLineWidth(borderWidth_);
        Rect inner = b.insetBy(borderWidth_ / 2, borderWidth_ / 2);
        if (!inner.isNull()) {
            addShape(ctx, inner, std::max(0.f, cornerRadius_ - borderWidth_ / 2));
            ctx.strokePath();
        }
        ctx.restore();
    }
    if (layer) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, s.alpha);
    }
}

Ref<Image> View::snapshot(float scale) {
    layoutIfNeeded();
    const Rect& b = presentation().bounds;
    auto ctx = GraphicsContext::imageContext(b.size, scale > 0 ? scale : Screen::main().scale());
    ctx->translate(-b.origin.x, -b.origin.y);
    render(*ctx);
    return GraphicsContext::takeImage(std::move(ctx));
}

}  // namespace pf
