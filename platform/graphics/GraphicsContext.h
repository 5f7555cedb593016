// A drawing surface over cairo, in points with y growing downwards: an image context at a scale
// (1, or the screen's 2) whose result is an Image, or a context wrapped around a cairo context
// that the interface host owns. Paths, fills and strokes, clipping, gradients, shadows and images
// drawn with the phone's blend modes. A context is used by one thread at a time.
//
//   auto ctx = pf::GraphicsContext::imageContext({100, 40}, 2);
//   ctx->setFillColor(pf::Color::rgb(255, 102, 0));
//   ctx->addRoundedRect({0, 0, 100, 40}, 6);
//   ctx->fillPath();
//   auto image = ctx->makeImage();
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "pf/graphics/AffineTransform.h"
#include "pf/graphics/Color.h"
#include "pf/graphics/Geometry.h"
#include "pf/graphics/Image.h"

namespace pf {

enum class BlendMode {
    Normal,
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    ColorDodge,
    ColorBurn,
    SoftLight,
    HardLight,
    Difference,
    Exclusion,
    Hue,
    Saturation,
    Color,
    Luminosity,
    Clear,
    Copy,
    SourceIn,
    SourceOut,
    SourceAtop,
    DestinationOver,
    DestinationIn,
    DestinationOut,
    DestinationAtop,
    XOR,
    PlusLighter,
};

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

class GraphicsContext {
public:
    // A transparent (or, when opaque, black-backed) bitmap of size points x scale pixels.
    static std::unique_ptr<GraphicsContext> imageContext(Size size, float scale, bool opaque = false);
    // Wraps a cairo_t* owned by the caller (the interface host's window surface).
    static std::unique_ptr<GraphicsContext> wrap(void* cairoContext, Size size, float scale);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    Size size() const;
    float scale() const;
    void* cairoContext() const;  // the cairo_t*, for pf code that draws with cairo directly

    // State: transform, clip, colours, line settings, alpha, blend mode and shadow.
    void save();
    void restore();

    void translate(float x, float y);
    void scaleBy(float sx, float sy);
    void rotate(float radians);
    void concat(const AffineTransform& t);
    AffineTransform ctm() const;  // user space to points

    // Paths; fill, stroke and clip consume the current path.
    void beginPath();
    void moveTo(Point p);
    void lineTo(Point p);
    void addQuadCurve(Point control, Point end);
    void addCurve(Point control1, Point control2, Point end);
    void addArc(Point center, float radius, float startAngle, float endAngle, bool clockwise);
    void addRect(const Rect& r);
    void addRoundedRect(const Rect& r, float radius);
    void addEllipse(const Rect& r);
    void closePath();
    bool isPathEmpty() const;

    void setFillColor(const Color& c);
    void setStrokeColor(const Color& c);
    void setLineWidth(float w);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setLineDash(std::vector<float> lengths, float phase = 0);
    void setAlpha(float alpha);
    void setBlendMode(BlendMode mode);
    void setShouldAntialias(bool on);
    // A blurred shadow under everything drawn from now on, offset in points; a clear colour
    // removes it.
    void setShadow(Size offset, float blur, const Color& color);

    void fillPath(bool evenOdd = false);
    void strokePath();
    void fillRect(const Rect& r);
    void strokeRect(const Rect& r);
    void fillEllipse(const Rect& r);
    void clearRect(const Rect& r);    // transparent again, whatever the blend mode
    void clip(bool evenOdd = false);  // to the current path
    void clipToRect(const Rect& r);
    Rect clipBoundingBox() const;

    // Colours spread from start to end (locations from 0 to 1, evenly spaced when empty) over
    // the clip; beyond the ends only when asked.
    void drawLinearGradient(const std::vector<Color>& colors, const std::vector<float>& locations, Point start,
                            Point end, bool extendBeforeStart = false, bool extendAfterEnd = false);

    // The image stretched into the rectangle; resizable images draw in nine slices.
    void drawImage(const Image& image, const Rect& rect, BlendMode mode = BlendMode::Normal, float alpha = 1);
    void drawImage(const Ref<const Image>& image, const Rect& rect, BlendMode mode = BlendMode::Normal,
                   float alpha = 1) {
        if (image) drawImage(*image, rect, mode, alpha);
    }
    // The image at its own size with its top left corner at the point.
    void drawImageAt(const Image& image, Point p, BlendMode mode = BlendMode::Normal, float alpha = 1);

    // Runs cairo drawing (given the cairo_t*) with this context's alpha, blend mode and shadow
    // applied, as the context's own operations are; the text engine draws through it.
    void performDrawing(const std::function<void(void* cairoContext)>& draw);

    // What has been drawn so far, at the context's scale (image contexts only).
    Ref<Image> makeImage() const;
    // The same for a context drawn for the last time: an image context's pixels become the image's
    // without a copy (a screen's worth is megabytes of fresh pages), and the context is spent.
    static Ref<Image> takeImage(std::unique_ptr<GraphicsContext> context);

    struct Impl;

private:
    explicit GraphicsContext(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf
