// Points, sizes, rectangles and edge insets in single precision, as the phone's 32-bit geometry
// was. Rectangles have their origin at the top left, y growing downwards, like the screen.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace pf {

struct Point {
    float x = 0;
    float y = 0;

    constexpr Point() = default;
    constexpr Point(float x_, float y_) : x(x_), y(y_) {}
    constexpr bool operator==(const Point&) const = default;
    constexpr Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    constexpr Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    static constexpr Point zero() { return {}; }
};

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
    constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
    static constexpr Size zero() { return {}; }
};

struct EdgeInsets {
    float top = 0;
    float left = 0;
    float bottom = 0;
    float right = 0;

    constexpr EdgeInsets() = default;
    constexpr EdgeInsets(float t, float l, float b, float r) : top(t), left(l), bottom(b), right(r) {}
    constexpr bool operator==(const EdgeInsets&) const = default;
    constexpr bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr bool operator==(const Rect&) const = default;

    // The null rectangle is what an empty intersection gives, as on the phone.
    static constexpr Rect null() {
        return {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), 0, 0};
    }
    static constexpr Rect zero() { return {}; }
    bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
    bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

    float x() const { return origin.x; }
    float y() const { return origin.y; }
    float width() const { return std::fabs(size.width); }
    float height() const { return std::fabs(size.height); }
    float minX() const { return std::min(origin.x, origin.x + size.width); }
    float minY() const { return std::min(origin.y, origin.y + size.height); }
    float maxX() const { return std::max(origin.x, origin.x + size.width); }
    float maxY() const { return std::max(origin.y, origin.y + size.height); }
    float midX() const { return (minX() + maxX()) / 2; }
    float midY() const { return (minY() + maxY()) / 2; }
    Point center() const { return {midX(), midY()}; }

    // Same rectangle with a non-negative width and height.
    Rect standardized() const { return {minX(), minY(), width(), height()}; }
    // The half-open area [minX, maxX) x [minY, maxY) holds the point.
    bool contains(Point p) const { return !isNull() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool contains(const Rect& r) const {
        return !isNull() && !r.isNull() && r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() &&
               r.maxY() <= maxY();
    }
    bool intersects(const Rect& r) const { return !intersection(r).isNull(); }
    // Overlap of two rectangles; null when they do not overlap (touching edges give a zero-size one).
    Rect intersection(const Rect& r) const {
        if (isNull() || r.isNull()) return null();
        float x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
        float x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
        if (x1 < x0 || y1 < y0) return null();
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // Smallest rectangle holding both; a null rectangle adds nothing.
    Rect unionWith(const Rect& r) const {
        if (isNull()) return r.standardized();
        if (r.isNull()) return standardized();
        float x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
        float x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // Shrinks by dx on the left and right and dy on top and bottom (negative grows); null when
    // nothing is left.
    Rect insetBy(float dx, float dy) const {
        if (isNull()) return null();
        Rect s = standardized();
        float w = s.size.width - 2 * dx, h = s.size.height - 2 * dy;
        if (w < 0 || h < 0) return null();
        return {s.origin.x + dx, s.origin.y + dy, w, h};
    }
    Rect inset(const EdgeInsets& e) const {
        Rect s = standardized();
        return {s.origin.x + e.left, s.origin.y + e.top, s.size.width - e.left - e.right,
                s.size.height - e.top - e.bottom};
    }
    Rect offsetBy(float dx, float dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
    // Smallest rectangle with integer corners that holds this one.
    Rect integral() const {
        if (isNull()) return null();
        float x0 = std::floor(minX()), y0 = std::floor(minY());
        float x1 = std::ceil(maxX()), y1 = std::ceil(maxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }

    std::string description() const {
        return "{{" + std::to_string(origin.x) + ", " + std::to_string(origin.y) + "}, {" + std::to_string(size.width) +
               ", " + std::to_string(size.height) + "}}";
    }
};

}  // namespace pf
