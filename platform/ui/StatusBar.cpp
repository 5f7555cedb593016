/*
 * Draws the status bar's content in screen coordinates: the time text centred across the width, a
 * battery at the right edge, five signal dots at the left and, when turned on, an activity arc
 * beside them. Nothing is drawn while hidden.
 */
#include "pf/ui/StatusBar.h"

#include "pf/graphics/Font.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/TextLayout.h"

namespace pf {

void StatusBar::draw(GraphicsContext& ctx, float screenWidth) const {
    if (hidden_) return;
    // LightContent draws everything in white; the Default style draws in black.
    Color ink = style_ == Style::LightContent ? Color::white() : Color::black();
    Font font = Font::boldSystemFont(12);
    TextLayout::drawString(ctx, timeText_, font, ink, {0, 2, screenWidth, kHeight - 2}, LineBreakMode::Clip,
                           TextAlignment::Center);
    // A battery: outline, level and the cap.
    ctx.save();
    ctx.setStrokeColor(ink);
    ctx.setFillColor(ink);
    ctx.setLineWidth(1);
    ctx.strokeRect({screenWidth - 31.5f, 6.5f, 22, 9});
    ctx.fillRect({screenWidth - 30, 8, 17, 6});
    ctx.fillRect({screenWidth - 9, 9, 1.5f, 3});
    // Signal dots on the left.
    for (int i = 0; i < 5; ++i) ctx.fillEllipse({6.f + i * 7, 7, 5.5f, 5.5f});
    if (networkActivity_) {
        ctx.setLineWidth(1.5f);
        ctx.beginPath();
        ctx.addArc({48, 10}, 4.5f, 0, 4.7f, false);
        ctx.strokePath();
    }
    // Restores the stroke colour, fill colour and line width, so the caller's context is left as
    // it was.
    ctx.restore();
}

}  // namespace pf
