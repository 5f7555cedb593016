// The status bar: a 20-point strip at the top of the screen showing the time, drawn over every
// window. Screens only choose whether it shows and whether its content is dark or light.
#pragma once

#include <string>

#include "pf/graphics/Geometry.h"

namespace pf {

class GraphicsContext;

class StatusBar {
public:
    enum class Style { Default, LightContent };
    static constexpr float kHeight = 20;

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    Style style() const { return style_; }
    void setStyle(Style style) { style_ = style; }
    // Zero when hidden, as the phone reported it.
    Rect frame(float screenWidth) const { return hidden_ ? Rect() : Rect(0, 0, screenWidth, kHeight); }
    // The small wheel screens turn on while they talk to the network.
    bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
    void setNetworkActivityIndicatorVisible(bool on) { networkActivity_ = on; }
    // The text in the middle; fixed so screenshots compare.
    const std::string& timeText() const { return timeText_; }
    void setTimeText(std::string text) { timeText_ = std::move(text); }

    // Draws the bar's content (not a background: the screen under it shows through).
    void draw(GraphicsContext& ctx, float screenWidth) const;

private:
    bool hidden_ = false;
    bool networkActivity_ = false;
    Style style_ = Style::Default;
    std::string timeText_ = "9:41";
};

}  // namespace pf
