// How well a text reads on what lies behind it on the screen: the contrast ratio of the web's
// accessibility guidelines, from 1 (the same colour) to 21 (black on white), taken between the
// text's colour and the colour drawn behind it (the screen rendered without the text's view).
// 4.5 is the usual floor for body text.
//
//   EXPECT_GE(pftest::contrastRatio(label->textColor(), pftest::colourBehind(ui(), *label)), 4.5);
#pragma once

#include <algorithm>
#include <cmath>

#include "pf/graphics/Color.h"
#include "pf/graphics/Image.h"
#include "pf/ui/Label.h"
#include "pf/ui/View.h"
#include "support/ui/UiDriver.h"

namespace pftest {

inline double relativeLuminance(const pf::Color& c) {
    auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

inline double contrastRatio(const pf::Color& a, const pf::Color& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The average colour the screen shows in `area` (the view's coordinates) when the view itself is
// not drawn: for a label, pass its textRect().
inline pf::Color colourBehind(UiDriver& ui, pf::View& view, const pf::Rect& area) {
    const bool wasHidden = view.isHidden();
    view.setHidden(true);
    auto picture = ui.renderScreen();
    view.setHidden(wasHidden);
    const pf::Rect window = ui.window().bounds();
    const pf::Rect r = view.convertRect(area, nullptr).intersection(window);
    const float scale = float(picture->pixelWidth()) / window.width();
    double red = 0, green = 0, blue = 0;
    int count = 0;
    for (int y = int(r.minY() * scale); y < int(r.maxY() * scale); ++y)
        for (int x = int(r.minX() * scale); x < int(r.maxX() * scale); ++x) {
            const auto p = picture->pixelAt(x, y);
            red += p.r, green += p.g, blue += p.b, ++count;
        }
    if (count == 0) return pf::Color::clear();
    return pf::Color(float(red / count / 255), float(green / count / 255), float(blue / count / 255));
}

inline pf::Color colourBehind(UiDriver& ui, pf::Label& label) { return colourBehind(ui, label, label.textRect()); }

}  // namespace pftest
