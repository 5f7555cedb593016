/*
 * Implements a drawing context on cairo, either over an image bitmap it owns or over a cairo
 * context handed in. Fill, stroke, alpha, blend mode and shadow live in a stack of State records
 * beside cairo's own save stack, and save and restore move both together; path, line style,
 * transform and clip live only in cairo. Every drawing call goes through Impl::perform, which
 * paints a blurred shadow from a copy of the path, then draws directly or through a faded group,
 * then clears the path. takeImage can hand an owned buffer to the Image without copying.
 */
#include "pf/graphics/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include <cairo.h>

#include "pf/graphics/detail/ImageCodecs.h"

namespace pf {

namespace {

// PlusLighter becomes cairo's additive operator. The final return covers values outside the enum.
cairo_operator_t cairoOperator(BlendMode m) {
    switch (m) {
        case BlendMode::Normal: return CAIRO_OPERATOR_OVER;
        case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
        case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
        case BlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
        case BlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
        case BlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
        case BlendMode::ColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
        case BlendMode::ColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
        case BlendMode::SoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
        case BlendMode::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
        case BlendMode::Difference: return CAIRO_OPERATOR_DIFFERENCE;
        case BlendMode::Exclusion: return CAIRO_OPERATOR_EXCLUSION;
        case BlendMode::Hue: return CAIRO_OPERATOR_HSL_HUE;
        case BlendMode::Saturation: return CAIRO_OPERATOR_HSL_SATURATION;
        case BlendMode::Color: return CAIRO_OPERATOR_HSL_COLOR;
        case BlendMode::Luminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
        case BlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
        case BlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
        case BlendMode::SourceIn: return CAIRO_OPERATOR_IN;
        case BlendMode::SourceOut: return CAIRO_OPERATOR_OUT;
        case BlendMode::SourceAtop: return CAIRO_OPERATOR_ATOP;
        case BlendMode::DestinationOver: return CAIRO_OPERATOR_DEST_OVER;
        case BlendMode::DestinationIn: return CAIRO_OPERATOR_DEST_IN;
        case BlendMode::DestinationOut: return CAIRO_OPERATOR_DEST_OUT;
        case BlendMode::DestinationAtop: return CAIRO_OPERATOR_DEST_ATOP;
        case BlendMode::XOR: return CAIRO_OPERATOR_XOR;
        case BlendMode::PlusLighter: return CAIRO_OPERATOR_ADD;
    }
    return CAIRO_OPERATOR_OVER;
}

// A cairo surface over an image's pixels, only ever read.
cairo_surface_t* surfaceFor(const Image& image) {
    // Borrows the image's premultiplied pixel buffer rather than copying it; the const_cast only
    // satisfies cairo's non-const signature.
    return cairo_image_surface_create_for_data(const_cast<uint8_t*>(image.premultipliedBytes()), CAIRO_FORMAT_ARGB32,
                                               image.pixelWidth(), image.pixelHeight(), image.stride());
}

// A pattern colour becomes the image repeated in both directions. The pattern matrix maps user
// space to pattern pixels, so scaling by the image's scale makes a 40-pixel image at scale 2 tile
// every 20 units. Destroying p and s here drops only this function's references; cairo keeps its
// own through the source.
void setSource(cairo_t* cr, const Color& c) {
    if (c.pattern) {
        cairo_surface_t* s = surfaceFor(*c.pattern);
        cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, c.pattern->scale(), c.pattern->scale());
        cairo_pattern_set_matrix(p, &m);
        cairo_set_source(cr, p);
        cairo_pattern_destroy(p);
        cairo_surface_destroy(s);
    } else {
        cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
    }
}

// Three box blurs come close to the Gaussian blur shadows have.
void blurAlpha(uint8_t* data, int w, int h, int stride, int radius) {
    // A radius below one leaves the mask unchanged. Each pass runs a sliding mean of width
    // 2*radius+1 along every row, then every column. Pixels past the edge count as zero, so the
    // blur fades toward the border.
    if (radius < 1) return;
    std::vector<uint8_t> tmp(std::max(w, h));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            uint8_t* row = data + size_t(y) * stride;
            int sum = 0;
            // Window for x = 0 before sliding: with radius 2 this sums row[0..2] plus two zeros
            // from outside the row.
            for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < w) ? row[i] : 0;
            for (int x = 0; x < w; ++x) {
                tmp[x] = uint8_t(sum / (2 * radius + 1));
                // Slide one step right: drop the pixel leaving at x - radius and add the one
                // entering at x + radius + 1.
                int out = x - radius, in = x + radius + 1;
                if (out >= 0) sum -= row[out];
                if (in < w) sum += row[in];
            }
            std::memcpy(row, tmp.data(), w);
        }
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < h) ? data[size_t(i) * stride + x] : 0;
            for (int y = 0; y < h; ++y) {
                tmp[y] = uint8_t(sum / (2 * radius + 1));
                int out = y - radius, in = y + radius + 1;
                if (out >= 0) sum -= data[size_t(out) * stride + x];
                if (in < h) sum += data[size_t(in) * stride + x];
            }
            // The column is written back only after it has been read in full, since the sliding
            // sum still needs the old values.
            for (int y = 0; y < h; ++y) data[size_t(y) * stride + x] = tmp[y];
        }
    }
}

// Drawing state cairo does not hold itself, one record per save level. Fill and stroke become
// cairo's source only when a fill or stroke runs, and a clear shadow colour means no shadow.
struct State {
    Color fill = Color::black();
    Color stroke = Color::black();
    float alpha = 1;
    BlendMode blend = BlendMode::Normal;
    Size shadowOffset;
    float shadowBlur = 0;
    Color shadowColor = Color::clear();
};

}  // namespace

// owns says whether the destructor frees cr and surface. It is true for image contexts and false
// for wrapped ones. takeImage also clears it once it has freed them itself. width and height are
// set only when pixels backs the surface. The stack always keeps its first State.
struct GraphicsContext::Impl {
    cairo_t* cr = nullptr;
    cairo_surface_t* surface = nullptr;  // owned for image contexts
    PixelBytes pixels;                   // an image context's bitmap, rows without padding
    int width = 0, height = 0;
    bool owns = false;
    Size size;
    float scale = 1;
    std::vector<State> stack{State()};

    // The state of the innermost save level.
    State& st() { return stack.back(); }

    // Runs the same draw callback into an A8 mask the size of the context in device pixels. The
    // transform, line style, dash and path are copied over so the mask matches what draw paints.
    // The mask is blurred, then painted in the shadow colour times the state alpha, at the shadow
    // offset.
    void drawShadow(const std::function<void(cairo_t*)>& draw) {
        const State& s = st();
        // A context of 100.5 by 40 points at scale 2 gives a 201 by 80 mask.
        int w = int(std::ceil(size.width * scale)), h = int(std::ceil(size.height * scale));
        if (w <= 0 || h <= 0) return;
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        // The mask gets the same device scale as the context, so the copied matrix puts the
        // drawing on the same pixels.
        cairo_surface_set_device_scale(mask, scale, scale);
        cairo_t* sc = cairo_create(mask);
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        cairo_set_matrix(sc, &m);
        cairo_set_line_width(sc, cairo_get_line_width(cr));
        cairo_set_line_cap(sc, cairo_get_line_cap(cr));
        cairo_set_line_join(sc, cairo_get_line_join(cr));
        cairo_set_fill_rule(sc, cairo_get_fill_rule(cr));
        int dashes = cairo_get_dash_count(cr);
        if (dashes > 0) {
            std::vector<double> d(dashes);
            double offset = 0;
            cairo_get_dash(cr, d.data(), &offset);
            cairo_set_dash(sc, d.data(), dashes, offset);
        }
        // Fill and stroke callbacks act on the current path, so the mask context needs its own
        // copy.
        cairo_path_t* path = cairo_copy_path(cr);
        cairo_append_path(sc, path);
        cairo_path_destroy(path);
        draw(sc);
        cairo_destroy(sc);
        // The flush before writing the pixels directly and the mark_dirty after it are what cairo
        // requires for outside writes.
        cairo_surface_flush(mask);
        blurAlpha(cairo_image_surface_get_data(mask), w, h, cairo_image_surface_get_stride(mask),
                  int(std::lround(s.shadowBlur * scale / 2)));
        cairo_surface_mark_dirty(mask);
        cairo_save(cr);
        // With the identity matrix, the offset is not rotated or scaled by the current transform.
        cairo_identity_matrix(cr);
        cairo_set_operator(cr, cairoOperator(s.blend));
        cairo_set_source_rgba(cr, s.shadowColor.red, s.shadowColor.green, s.shadowColor.blue,
                              s.shadowColor.alpha * s.alpha);
        cairo_mask_surface(cr, mask, s.shadowOffset.width, s.shadowOffset.height);
        cairo_restore(cr);
        cairo_surface_destroy(mask);
    }

    // Every drawing operation goes through here, so alpha, blend mode and shadow apply alike.
    void perform(const std::function<void(cairo_t*)>& draw, std::optional<BlendMode> mode = {}, float alpha = 1) {
        // The shadow goes first so the drawing covers it. Below full alpha the drawing goes into a
        // group painted once with that alpha. Overlapping parts of one stroke then fade as a whole
        // instead of compounding. Inside the group, OVER is used so the chosen operator applies
        // once, against what lies below.
        const State& s = st();
        if (!s.shadowColor.isClear() && s.shadowColor.alpha > 0) drawShadow(draw);
        // State alpha 0.5 and an image drawn at 0.8 give 0.4.
        float a = s.alpha * alpha;
        cairo_operator_t op = cairoOperator(mode ? *mode : s.blend);
        if (a >= 1) {
            cairo_set_operator(cr, op);
            draw(cr);
        } else {
            cairo_push_group(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            draw(cr);
            cairo_pop_group_to_source(cr);
            cairo_set_operator(cr, op);
            cairo_paint_with_alpha(cr, a);
        }
        // Operator and path are reset after every drawing, so the next path starts empty and cairo
        // calls outside perform blend normally.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_new_path(cr);
    }
};

GraphicsContext::GraphicsContext(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Wrapped contexts leave cr and surface to whoever passed them. takeImage clears owns after
// freeing them, so they are not freed twice.
GraphicsContext::~GraphicsContext() {
    if (impl_->owns) {
        cairo_destroy(impl_->cr);
        cairo_surface_destroy(impl_->surface);
    }
}

// A non-positive scale falls back to 1. Subtracting a little before rounding up stops float error
// just above a whole number from adding a pixel: a product of 150.0004 still gives 150. Each side
// is at least one pixel, so a zero size gives 1 by 1.
std::unique_ptr<GraphicsContext> GraphicsContext::imageContext(Size size, float scale, bool opaque) {
    if (scale <= 0) scale = 1;
    int w = std::max(1, int(std::ceil(size.width * scale - 0.001f)));
    int h = std::max(1, int(std::ceil(size.height * scale - 0.001f)));
    auto impl = std::make_unique<Impl>();
    // Drawn into a buffer of our own (cairo's ARGB32 rows need no padding), so that the last
    // image taken from it can keep the pixels; too big a bitmap is left to cairo to refuse.
    if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w) == w * 4 && int64_t(w) * h <= detail::kMaxImagePixels) {
        impl->pixels.resize(size_t(w) * h * 4);
        impl->width = w;
        impl->height = h;
        impl->surface = cairo_image_surface_create_for_data(impl->pixels.data(), CAIRO_FORMAT_ARGB32, w, h, w * 4);
    } else {
        impl->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    }
    cairo_surface_set_device_scale(impl->surface, scale, scale);
    impl->cr = cairo_create(impl->surface);
    impl->owns = true;
    impl->size = size;
    impl->scale = scale;
    // An opaque context starts as opaque black.
    if (opaque) {
        cairo_set_source_rgb(impl->cr, 0, 0, 0);
        cairo_paint(impl->cr);
    }
    return std::unique_ptr<GraphicsContext>(new GraphicsContext(std::move(impl)));
}

// Does not take ownership. Size and scale are taken as given, not read from cairo. makeImage only
// works if the target is an image surface.
std::unique_ptr<GraphicsContext> GraphicsContext::wrap(void* cairoContext, Size size, float scale) {
    auto impl = std::make_unique<Impl>();
    impl->cr = static_cast<cairo_t*>(cairoContext);
    impl->surface = cairo_get_target(impl->cr);
    impl->size = size;
    impl->scale = scale;
    return std::unique_ptr<GraphicsContext>(new GraphicsContext(std::move(impl)));
}

Size GraphicsContext::size() const { return impl_->size; }
float GraphicsContext::scale() const { return impl_->scale; }
void* GraphicsContext::cairoContext() const { return impl_->cr; }

// One restore then undoes both cairo's transform, clip and line style and the colours, alpha and
// shadow.
void GraphicsContext::save() {
    cairo_save(impl_->cr);
    impl_->stack.push_back(impl_->st());
}
void GraphicsContext::restore() {
    // An unmatched restore is ignored, leaving both the base State and cairo's stack alone.
    if (impl_->stack.size() <= 1) return;
    cairo_restore(impl_->cr);
    impl_->stack.pop_back();
}

void GraphicsContext::translate(float x, float y) { cairo_translate(impl_->cr, x, y); }
void GraphicsContext::scaleBy(float sx, float sy) { cairo_scale(impl_->cr, sx, sy); }
void GraphicsContext::rotate(float radians) { cairo_rotate(impl_->cr, radians); }
void GraphicsContext::concat(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(impl_->cr, &m);
}
// Read back in the same a, b, c, d, tx, ty order that concat passes to cairo_matrix_init.
AffineTransform GraphicsContext::ctm() const {
    cairo_matrix_t m;
    cairo_get_matrix(impl_->cr, &m);
    return {float(m.xx), float(m.yx), float(m.xy), float(m.yy), float(m.x0), float(m.y0)};
}

void GraphicsContext::beginPath() { cairo_new_path(impl_->cr); }
void GraphicsContext::moveTo(Point p) { cairo_move_to(impl_->cr, p.x, p.y); }
void GraphicsContext::lineTo(Point p) {
    // With no current point, the first lineTo starts the subpath at that point.
    if (!cairo_has_current_point(impl_->cr)) cairo_move_to(impl_->cr, p.x, p.y);
    else cairo_line_to(impl_->cr, p.x, p.y);
}
// The quadratic is raised to a cubic with controls two thirds of the way from each end toward c.
// From (0,0) with c (3,0) and e (3,3), the controls are (2,0) and (3,1). With no current point,
// the curve starts at c.
void GraphicsContext::addQuadCurve(Point c, Point e) {
    cairo_t* cr = impl_->cr;
    double x0 = c.x, y0 = c.y;
    if (cairo_has_current_point(cr)) cairo_get_current_point(cr, &x0, &y0);
    else cairo_move_to(cr, x0, y0);
    // The cubic that traces the same quadratic.
    cairo_curve_to(cr, x0 + 2.0 / 3 * (c.x - x0), y0 + 2.0 / 3 * (c.y - y0), e.x + 2.0 / 3 * (c.x - e.x),
                   e.y + 2.0 / 3 * (c.y - e.y), e.x, e.y);
}
void GraphicsContext::addCurve(Point c1, Point c2, Point e) {
    // With no current point, the curve starts at its first control point.
    if (!cairo_has_current_point(impl_->cr)) cairo_move_to(impl_->cr, c1.x, c1.y);
    cairo_curve_to(impl_->cr, c1.x, c1.y, c2.x, c2.y, e.x, e.y);
}
void GraphicsContext::addArc(Point c, float r, float a0, float a1, bool clockwise) {
    // y grows downwards, so the screen's clockwise is cairo's increasing angle.
    if (clockwise) cairo_arc(impl_->cr, c.x, c.y, r, a0, a1);
    else cairo_arc_negative(impl_->cr, c.x, c.y, r, a0, a1);
}
void GraphicsContext::addRect(const Rect& r) { cairo_rectangle(impl_->cr, r.x(), r.y(), r.size.width, r.size.height); }
// The radius is clamped to zero and to half the shorter side, and zero falls back to a plain
// rectangle. The corner arcs run from the top right, clockwise on screen, and cairo joins them
// with straight edges. new_sub_path keeps a line from joining any earlier point.
void GraphicsContext::addRoundedRect(const Rect& rect, float radius) {
    Rect r = rect.standardized();
    float rad = std::max(0.f, std::min({radius, r.width() / 2, r.height() / 2}));
    if (rad <= 0) return addRect(r);
    cairo_t* cr = impl_->cr;
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.maxX() - rad, r.minY() + rad, rad, -M_PI / 2, 0);
    cairo_arc(cr, r.maxX() - rad, r.maxY() - rad, rad, 0, M_PI / 2);
    cairo_arc(cr, r.minX() + rad, r.maxY() - rad, rad, M_PI / 2, M_PI);
    cairo_arc(cr, r.minX() + rad, r.minY() + rad, rad, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}
// A unit circle is drawn under a scale to the half axes, then the transform is restored. cairo
// keeps path points in device space, so the path stays an ellipse. A zero-size rectangle adds
// nothing.
void GraphicsContext::addEllipse(const Rect& rect) {
    Rect r = rect.standardized();
    if (r.width() <= 0 || r.height() <= 0) return;
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    cairo_translate(cr, r.midX(), r.midY());
    cairo_scale(cr, r.width() / 2, r.height() / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}
void GraphicsContext::closePath() { cairo_close_path(impl_->cr); }
// A lone moveTo counts as non-empty.
bool GraphicsContext::isPathEmpty() const {
    cairo_path_t* p = cairo_copy_path(impl_->cr);
    bool empty = p->num_data == 0;
    cairo_path_destroy(p);
    return empty;
}

// Only stored in the State; it becomes cairo's source when a fill runs.
void GraphicsContext::setFillColor(const Color& c) { impl_->st().fill = c; }
void GraphicsContext::setStrokeColor(const Color& c) { impl_->st().stroke = c; }
void GraphicsContext::setLineWidth(float w) { cairo_set_line_width(impl_->cr, w); }
void GraphicsContext::setLineCap(LineCap cap) {
    cairo_set_line_cap(impl_->cr, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                                  : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                           : CAIRO_LINE_CAP_BUTT);
}
void GraphicsContext::setLineJoin(LineJoin join) {
    cairo_set_line_join(impl_->cr, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                                   : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                             : CAIRO_LINE_JOIN_MITER);
}
// An empty list turns dashing off. The phase is the offset into the pattern at which the line
// starts.
void GraphicsContext::setLineDash(std::vector<float> lengths, float phase) {
    std::vector<double> d(lengths.begin(), lengths.end());
    cairo_set_dash(impl_->cr, d.data(), int(d.size()), phase);
}
// Clamped to 0-1. perform multiplies it by any per-call alpha.
void GraphicsContext::setAlpha(float alpha) { impl_->st().alpha = std::clamp(alpha, 0.f, 1.f); }
void GraphicsContext::setBlendMode(BlendMode mode) { impl_->st().blend = mode; }
void GraphicsContext::setShouldAntialias(bool on) {
    cairo_set_antialias(impl_->cr, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}
// A negative blur becomes zero. A clear colour turns the shadow off, as perform checks.
void GraphicsContext::setShadow(Size offset, float blur, const Color& color) {
    State& s = impl_->st();
    s.shadowOffset = offset;
    s.shadowBlur = std::max(0.f, blur);
    s.shadowColor = color;
}

// With a shadow set, the callback runs once into the A8 mask, where only the colour's alpha
// counts, and once for the drawing itself.
void GraphicsContext::fillPath(bool evenOdd) {
    Color c = impl_->st().fill;
    impl_->perform([&](cairo_t* cr) {
        setSource(cr, c);
        cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    });
}
void GraphicsContext::strokePath() {
    Color c = impl_->st().stroke;
    impl_->perform([&](cairo_t* cr) {
        setSource(cr, c);
        cairo_stroke(cr);
    });
}
void GraphicsContext::fillRect(const Rect& r) {
    // Starts a fresh path, so any path under construction is discarded.
    beginPath();
    addRect(r);
    fillPath();
}
void GraphicsContext::strokeRect(const Rect& r) {
    beginPath();
    addRect(r);
    strokePath();
}
void GraphicsContext::fillEllipse(const Rect& r) {
    beginPath();
    addEllipse(r);
    fillPath();
}
void GraphicsContext::clearRect(const Rect& r) {
    // Bypasses perform, so alpha, blend mode and shadow do not apply. The save and restore keep
    // only the operator; any path being built is dropped.
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, r.x(), r.y(), r.size.width, r.size.height);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_restore(cr);
}
void GraphicsContext::clip(bool evenOdd) {
    // Intersects the clip with the current path and uses up the path. The clip lasts until the
    // restore that matches an earlier save.
    cairo_set_fill_rule(impl_->cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(impl_->cr);
}
void GraphicsContext::clipToRect(const Rect& r) {
    cairo_new_path(impl_->cr);
    cairo_rectangle(impl_->cr, r.x(), r.y(), r.size.width, r.size.height);
    cairo_clip(impl_->cr);
}
Rect GraphicsContext::clipBoundingBox() const {
    double x0, y0, x1, y1;
    // Extents are in current user space, so they change with the transform.
    cairo_clip_extents(impl_->cr, &x0, &y0, &x1, &y1);
    return {float(x0), float(y0), float(x1 - x0), float(y1 - y0)};
}

void GraphicsContext::drawLinearGradient(const std::vector<Color>& colors, const std::vector<float>& locations,
                                         Point start, Point end, bool extendBefore, bool extendAfter) {
    // Stops without locations are spread evenly: three colours get 0, 0.5 and 1, and a single
    // colour sits at 0. Extending either side pads both ends. When only one side should extend,
    // the paint is clipped to a half plane starting at the end that does not extend, which cuts
    // away the other end's padding.
    if (colors.empty()) return;
    cairo_pattern_t* p = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (size_t i = 0; i < colors.size(); ++i) {
        double at = i < locations.size() ? locations[i] : colors.size() == 1 ? 0 : double(i) / (colors.size() - 1);
        const Color& c = colors[i];
        cairo_pattern_add_color_stop_rgba(p, at, c.red, c.green, c.blue, c.alpha);
    }
    cairo_pattern_set_extend(p, extendBefore || extendAfter ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    impl_->perform([&](cairo_t* cr) {
        cairo_save(cr);
        if (extendBefore != extendAfter) {
            // Only one side extends: keep to the half plane on that side of the other end.
            double dx = end.x - start.x, dy = end.y - start.y, len = std::hypot(dx, dy);
            if (len > 0) {
                // A rectangle reaching big units along the normal both ways and big units onward
                // stands in for the unbounded half plane.
                const double big = 1e5;
                dx /= len, dy /= len;
                double nx = -dy, ny = dx;
                Point a = extendAfter ? start : end;
                double dir = extendAfter ? 1 : -1;
                cairo_move_to(cr, a.x + nx * big, a.y + ny * big);
                cairo_line_to(cr, a.x - nx * big, a.y - ny * big);
                cairo_line_to(cr, a.x - nx * big + dir * dx * big, a.y - ny * big + dir * dy * big);
                cairo_line_to(cr, a.x + nx * big + dir * dx * big, a.y + ny * big + dir * dy * big);
                cairo_close_path(cr);
                cairo_clip(cr);
            }
        }
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_restore(cr);
    });
    // The callback has already run inside perform, so the pattern can be released.
    cairo_pattern_destroy(p);
}

namespace {

// One cell of a nine-slice drawing: source pixels [sx, sx+sw) x [sy, sy+sh) into the destination
// rectangle, stretched, or tiled at the image's own size.
void drawCell(cairo_t* cr, cairo_surface_t* image, float imageScale, double sx, double sy, double sw, double sh,
              double dx, double dy, double dw, double dh, bool tileX, bool tileY) {
    // Empty source or destination cells are skipped, so zero-size caps draw nothing. The
    // subsurface limits sampling to the cell, which stops a neighbouring cell's pixels bleeding
    // across. PAD lets a stretched cell's edge sample its own border pixels instead of
    // transparency.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    cairo_surface_t* sub = cairo_surface_create_for_rectangle(image, sx, sy, sw, sh);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(sub);
    cairo_pattern_set_extend(p, tileX || tileY ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_matrix_t m;
    // Destination user space to source pixels.
    double kx = tileX ? imageScale : sw / dw, ky = tileY ? imageScale : sh / dh;
    cairo_matrix_init_scale(&m, kx, ky);
    // Translation is applied before the scale: pattern = k*(user - d). The cell's top left
    // therefore maps to pixel 0 of the subsurface.
    cairo_matrix_translate(&m, -dx, -dy);
    cairo_pattern_set_matrix(p, &m);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, dx, dy, dw, dh);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_surface_destroy(sub);
}

// Moves the inner two of four increasing edges along each axis onto whole device pixels, kept in
// order and within the outer two. Only for a drawing that is not rotated or skewed.
void snapInnerEdgesToPixels(cairo_t* cr, double xs[4], double ys[4]) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Per axis, device = edge * scale + offset. With rotation, skew or a zero scale there is no
    // per-axis pixel grid, so the edges stay as given. Example at scale 2, offset 0: an edge at
    // 10.3 is device 20.6, rounded to 21, which maps back to 10.5.
    if (m.xy != 0 || m.yx != 0 || m.xx == 0 || m.yy == 0) return;
    auto snap = [](double* edges, double scale, double offset) {
        for (int i = 1; i <= 2; ++i) {
            double device = std::round(edges[i] * scale + offset);
            // Clamping to the outer edges, which never move, and lifting the second inner edge to
            // the first keep every cell size non-negative.
            edges[i] =
                std::clamp((device - offset) / scale, std::min(edges[0], edges[3]), std::max(edges[0], edges[3]));
        }
        if (edges[2] < edges[1]) edges[2] = edges[1];
    };
    snap(xs, m.xx, m.x0);
    snap(ys, m.yy, m.y0);
}

// Source caps are capInsets in points times the image scale, clamped so left plus right and top
// plus bottom fit in the pixel size. Destination caps are shrunk in proportion when the rectangle
// is smaller than both together: caps of 10 and 20 in a rectangle 15 wide become 5 and 10.
void drawNineSlice(cairo_t* cr, const Image& img, const Rect& rect) {
    cairo_surface_t* s = surfaceFor(img);
    float k = img.scale();
    EdgeInsets in = img.capInsets();
    double W = img.pixelWidth(), H = img.pixelHeight();
    double L = std::clamp(double(in.left) * k, 0.0, W), R = std::clamp(double(in.right) * k, 0.0, W - L);
    double T = std::clamp(double(in.top) * k, 0.0, H), B = std::clamp(double(in.bottom) * k, 0.0, H - T);
    Rect r = rect.standardized();
    // Caps keep their size in points unless the rectangle is too small for them.
    double l = L / k, rr = R / k, t = T / k, b = B / k;
    if (l + rr > r.width() && l + rr > 0) {
        double f = r.width() / (l + rr);
        l *= f, rr *= f;
    }
    if (t + b > r.height() && t + b > 0) {
        double f = r.height() / (t + b);
        t *= f, b *= f;
    }
    bool tile = img.resizingMode() == Image::ResizingMode::Tile;
    // Columns are left cap [0, L), middle [L, W-R) and right cap [W-R, W), and rows work the same
    // way. In tile mode only the middle column tiles horizontally and only the middle row tiles
    // vertically. Corners stretch, edge cells tile along their length and the centre tiles both
    // ways.
    double sxs[3] = {0, L, W - R}, sws[3] = {L, W - L - R, R};
    double sys[3] = {0, T, H - B}, shs[3] = {T, H - T - B, B};
    // The cells meet on whole device pixels. Two cells sharing a pixel would each cover part of
    // it, and their two antialiased edges laid over each other leave a faint line of the
    // background between them (a rectangle of fractional width, as a voice bubble's, puts its
    // right cap off the pixel grid). The outer edges keep their place.
    double xs[4] = {r.minX(), r.minX() + l, r.maxX() - rr, r.maxX()};
    double ys[4] = {r.minY(), r.minY() + t, r.maxY() - b, r.maxY()};
    snapInnerEdgesToPixels(cr, xs, ys);
    double dxs[3] = {xs[0], xs[1], xs[2]}, dws[3] = {xs[1] - xs[0], xs[2] - xs[1], xs[3] - xs[2]};
    double dys[3] = {ys[0], ys[1], ys[2]}, dhs[3] = {ys[1] - ys[0], ys[2] - ys[1], ys[3] - ys[2]};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            drawCell(cr, s, k, sxs[col], sys[row], sws[col], shs[row], dxs[col], dys[row], dws[col], dhs[row],
                     tile && col == 1, tile && row == 1);
    cairo_surface_destroy(s);
}

}  // namespace

void GraphicsContext::drawImage(const Image& image, const Rect& rect, BlendMode mode, float alpha) {
    Rect r = rect.standardized();
    // Empty rectangles draw nothing. Resizable images go through the nine-slice drawing; others
    // fill the rectangle with the whole pixel grid.
    if (r.isEmpty()) return;
    impl_->perform(
        [&](cairo_t* cr) {
            if (image.isResizable()) return drawNineSlice(cr, image, r);
            cairo_surface_t* s = surfaceFor(image);
            cairo_save(cr);
            cairo_translate(cr, r.x(), r.y());
            // Image pixels are scaled to the rectangle: a 100-pixel-wide image drawn into 50 units
            // gives 0.5.
            cairo_scale(cr, r.width() / image.pixelWidth(), r.height() / image.pixelHeight());
            cairo_set_source_surface(cr, s, 0, 0);
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_rectangle(cr, 0, 0, image.pixelWidth(), image.pixelHeight());
            cairo_fill(cr);
            cairo_restore(cr);
            cairo_surface_destroy(s);
        },
        mode, alpha);
}

void GraphicsContext::drawImageAt(const Image& image, Point p, BlendMode mode, float alpha) {
    // Draws at the image's own size in points.
    drawImage(image, Rect(p, image.size()), mode, alpha);
}

void GraphicsContext::performDrawing(const std::function<void(void*)>& draw) {
    // Custom drawing gets the raw cairo_t inside perform, so alpha, blend mode and shadow apply as
    // for the built-in calls.
    impl_->perform([&](cairo_t* cr) { draw(cr); });
}

Ref<Image> GraphicsContext::takeImage(std::unique_ptr<GraphicsContext> context) {
    // Consumes the context. If the context owns a buffer that cairo drew into without error, cr
    // and surface are flushed and freed, and the buffer moves into the Image without a copy. Any
    // other case copies through makeImage. Clearing owns stops the destructor from freeing them
    // again.
    if (!context) return nullptr;
    Impl& impl = *context->impl_;
    if (!impl.owns || impl.pixels.empty() || cairo_surface_status(impl.surface) != CAIRO_STATUS_SUCCESS)
        return context->makeImage();
    cairo_surface_flush(impl.surface);
    cairo_destroy(impl.cr);
    cairo_surface_destroy(impl.surface);
    impl.owns = false;
    return make<Image>(impl.width, impl.height, impl.scale, std::move(impl.pixels));
}

Ref<Image> GraphicsContext::makeImage() const {
    // Copies the current pixels into a new Image at the context's scale and leaves the context
    // usable. Only ARGB32 image surfaces qualify; any other target gives null.
    cairo_surface_t* s = impl_->surface;
    if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
    // The flush makes pending drawing reach the memory read below.
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const uint8_t* data = cairo_image_surface_get_data(s);
    // A surface cairo could not allocate has no pixels.
    if (!data || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32)
        return nullptr;
    // Rows without padding copy in one pass (a zeroed buffer first would touch every page twice).
    if (stride == w * 4) return make<Image>(w, h, impl_->scale, PixelBytes(data, data + size_t(w) * h * 4));
    // Padded rows are copied one at a time without the stride's extra bytes: width 3 with stride
    // 16 copies 12 bytes per row.
    PixelBytes px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) std::memcpy(&px[size_t(y) * w * 4], data + size_t(y) * stride, size_t(w) * 4);
    return make<Image>(w, h, impl_->scale, std::move(px));
}

}  // namespace pf
