/*
 * Draws the video tool's pictures with the pf graphics context and returns each as PNG data: eight
 * stills, a tab icon made from a still, and the finals cover. still() takes its backdrop colours
 * and scene from a table indexed by number, paints a vertical gradient and a darker stage band,
 * then hands the scene to drawStillScene, which places figures drawn by the small helpers above
 * it. tabIcon() scales a given still into a clipped frame and lays a play triangle and a border
 * over it, while finalsCover() composes a gradient, rings, text and two cards. Each figure helper
 * saves and restores the context, so its transform, shadow and clip end with it.
 */
#include "portal/VideoToolPictures.h"

#include <algorithm>
#include <cmath>

#include "pf/graphics/Font.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/Image.h"
#include "pf/graphics/TextLayout.h"

namespace portal {

namespace {

// A playing card standing on the stage, turned by `angle` about its middle, with a plain emblem.
void drawStillCard(pf::GraphicsContext& ctx, pf::Point centre, float width, float angle, const pf::Color& face) {
    // The card's height is 1.4 times its width: width 20 gives 28.
    const float height = width * 1.4f;
    ctx.save();
    // Translating before rotating turns the card about its own middle; everything after is drawn
    // around (0, 0).
    ctx.translate(centre.x, centre.y);
    ctx.rotate(angle);
    // The shadow is only for the card's face and is cleared before the border and emblem, so those
    // cast none.
    ctx.setShadow({0, 2}, 4, pf::Color::rgb(0, 0, 0, 0.35f));
    ctx.setFillColor(face);
    ctx.beginPath();
    ctx.addRoundedRect({-width / 2, -height / 2, width, height}, width / 8);
    ctx.fillPath();
    ctx.setShadow({0, 0}, 0, pf::Color::clear());
    ctx.setStrokeColor(pf::Color::white(1, 0.7f));
    ctx.setLineWidth(1);
    ctx.beginPath();
    // The light border sits 2 points inside the edge with a slightly tighter corner radius.
    ctx.addRoundedRect({-width / 2 + 2, -height / 2 + 2, width - 4, height - 4}, width / 10);
    ctx.strokePath();
    ctx.setStrokeColor(pf::Color::rgb(0, 0, 0, 0.35f));
    ctx.setLineWidth(1.5f);
    ctx.beginPath();
    // A ring of diameter two fifths of the width, centred across, a quarter of the height above
    // the middle: width 20 gives an 8-point ring from y -7.
    ctx.addEllipse({-width / 5, -height / 4, width * 2 / 5, width * 2 / 5});
    ctx.strokePath();
    ctx.fillRect({-width / 4, height / 6, width / 2, 1.5f});
    ctx.restore();
}

// A cup on a foot, its top at `top`.
void drawStillTrophy(pf::GraphicsContext& ctx, float x, float top, float width) {
    const pf::Color gold = pf::Color::rgb(246, 200, 72), shade = pf::Color::rgb(205, 150, 40);
    ctx.save();
    ctx.setShadow({0, 2}, 4, pf::Color::rgb(0, 0, 0, 0.3f));
    ctx.setStrokeColor(gold);
    ctx.setLineWidth(width / 10);
    ctx.beginPath();
    // Handles: two stroked circles each half the cup's width, reaching a quarter width beyond the
    // rim on each side.
    ctx.addEllipse({x - width * 0.75f, top + width * 0.1f, width * 0.5f, width * 0.5f});
    ctx.addEllipse({x + width * 0.25f, top + width * 0.1f, width * 0.5f, width * 0.5f});
    ctx.strokePath();
    ctx.setFillColor(gold);
    ctx.beginPath();
    // The bowl: a straight rim, then two curves meeting in a point one width below the rim.
    ctx.moveTo({x - width / 2, top});
    ctx.lineTo({x + width / 2, top});
    ctx.addQuadCurve({x + width / 2, top + width * 0.9f}, {x, top + width});
    ctx.addQuadCurve({x - width / 2, top + width * 0.9f}, {x - width / 2, top});
    ctx.fillPath();
    // Stem and darker base; the trophy is 1.5 widths tall, so width 20 at top 26 ends at 56.
    ctx.fillRect({x - width / 12, top + width, width / 6, width * 0.35f});
    ctx.setFillColor(shade);
    ctx.fillRect({x - width * 0.3f, top + width * 1.35f, width * 0.6f, width * 0.15f});
    ctx.restore();
}

// A player from the shoulders up, seen from behind the camera.
void drawStillPlayer(pf::GraphicsContext& ctx, float x, float bottom, float width, const pf::Color& shirt) {
    ctx.save();
    ctx.setFillColor(shirt);
    ctx.beginPath();
    // Shoulders start 0.55 width above `bottom` and run 0.25 width below it, past the picture's
    // edge when `bottom` is the bottom.
    ctx.addRoundedRect({x - width / 2, bottom - width * 0.55f, width, width * 0.8f}, width * 0.3f);
    ctx.fillPath();
    ctx.setFillColor(pf::Color::rgb(250, 224, 196));
    // Head of diameter 0.44 width, its top one width above `bottom`; the half disc drawn over it
    // is the hair.
    ctx.fillEllipse({x - width * 0.22f, bottom - width * 1.0f, width * 0.44f, width * 0.44f});
    ctx.setFillColor(pf::Color::rgb(60, 44, 36));
    ctx.beginPath();
    ctx.addArc({x, bottom - width * 0.78f}, width * 0.23f, float(M_PI), 0, false);
    ctx.fillPath();
    ctx.restore();
}

// A beam of light from a lamp above, widening towards the stage.
void drawStillBeam(pf::GraphicsContext& ctx, pf::Point lamp, float floorLeft, float floorRight, float floorY) {
    ctx.save();
    ctx.beginPath();
    // A trapezoid 4 points wide at the lamp and floorLeft to floorRight at floorY; the clip
    // confines the gradient to it.
    ctx.moveTo({lamp.x - 2, lamp.y});
    ctx.lineTo({lamp.x + 2, lamp.y});
    ctx.lineTo({floorRight, floorY});
    ctx.lineTo({floorLeft, floorY});
    ctx.closePath();
    ctx.clip();
    // The light fades from alpha 0.45 at the lamp to 0.05 at the floor.
    ctx.drawLinearGradient({pf::Color::white(1, 0.45f), pf::Color::white(1, 0.05f)}, {0, 1}, lamp, {lamp.x, floorY});
    ctx.restore();
}

void drawStillSparkle(pf::GraphicsContext& ctx, pf::Point at, float size) {
    ctx.save();
    ctx.setFillColor(pf::Color::white(1, 0.85f));
    ctx.beginPath();
    ctx.moveTo({at.x, at.y - size});
    // Each curve uses the centre as its control point, pinching the sides inwards into a
    // four-pointed star whose arms reach `size` from it.
    ctx.addQuadCurve(at, {at.x + size, at.y});
    ctx.addQuadCurve(at, {at.x, at.y + size});
    ctx.addQuadCurve(at, {at.x - size, at.y});
    ctx.addQuadCurve(at, {at.x, at.y - size});
    ctx.fillPath();
    ctx.restore();
}

// One scene per still, in the order of still()'s table.
enum class StillScene { Cards, Players, Trophy, Beams, Deck, Duel, Stars, Crowd };

struct StillLook {
    int top, bottom;  // the backdrop's colours, 0xRRGGBB
    StillScene scene;
};

// Splits 0xRRGGBB into bytes: 0x102030 gives red 16, green 32 and blue 48.
pf::Color stillColour(int rgb, float alpha = 1) {
    return pf::Color::rgb((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, alpha);
}

// Everything stands at the sides and on the stage along the bottom; nothing comes within 24
// points of the middle (60, 40).
void drawStillScene(pf::GraphicsContext& ctx, StillScene scene) {
    constexpr float w = VideoToolPictures::kStillWidth, h = VideoToolPictures::kStillHeight;
    const pf::Color red = pf::Color::rgb(232, 92, 80), teal = pf::Color::rgb(72, 190, 170),
                    gold = pf::Color::rgb(240, 196, 80), blue = pf::Color::rgb(90, 140, 230),
                    cream = pf::Color::rgb(252, 246, 232);
    switch (scene) {
        case StillScene::Cards:
            drawStillCard(ctx, {20, 42}, 20, -0.25f, gold);
            drawStillCard(ctx, {100, 42}, 20, 0.25f, teal);
            break;
        case StillScene::Players:
            drawStillPlayer(ctx, 18, 80, 26, red);
            drawStillPlayer(ctx, 102, 80, 26, blue);
            break;
        case StillScene::Trophy:
            drawStillTrophy(ctx, 20, 26, 20);
            drawStillCard(ctx, {96, 44}, 16, 0.1f, cream);
            drawStillCard(ctx, {106, 46}, 16, 0.35f, gold);
            break;
        case StillScene::Beams:
            drawStillBeam(ctx, {6, 0}, 0, 30, h);
            drawStillBeam(ctx, {w - 6, 0}, w - 30, w, h);
            drawStillCard(ctx, {14, 58}, 14, -0.15f, cream);
            drawStillCard(ctx, {106, 58}, 14, 0.15f, cream);
            break;
        case StillScene::Deck:
            // Four cards stepping 1.5 points right and up each; the last, red, is drawn on top.
            for (int i = 0; i < 4; ++i)
                drawStillCard(ctx, {18.f + i * 1.5f, 44.f - i * 1.5f}, 18, 0, i == 3 ? red : cream);
            drawStillCard(ctx, {102, 40}, 20, 0.2f, gold);
            break;
        case StillScene::Duel:
            drawStillPlayer(ctx, 16, 80, 24, teal);
            drawStillTrophy(ctx, 104, 20, 16);
            drawStillSparkle(ctx, {92, 14}, 4);
            break;
        // The braces only scope the array; the two cards after them still belong to the Stars
        // scene.
        case StillScene::Stars: {
            const pf::Point sparkles[] = {{10, 20}, {26, 27}, {14, 60}, {108, 20}, {94, 28}, {110, 56}};
            // Sparkles nearer the edges (x under 20 or over 100) get arms of 5, the inner ones, at
            // x 26 and 94, arms of 3.
            for (const pf::Point& p : sparkles) drawStillSparkle(ctx, p, p.x < 20 || p.x > 100 ? 5 : 3);
        }
            drawStillCard(ctx, {28, 48}, 16, -0.3f, blue);
            drawStillCard(ctx, {92, 48}, 16, 0.3f, red);
            break;
        case StillScene::Crowd:
            // Nine dark heads and shoulders 13.5 points apart, from x 6 to 114, along the stage.
            for (int i = 0; i < 9; ++i) {
                const float x = 6 + i * 13.5f;
                ctx.setFillColor(pf::Color::rgb(0, 0, 0, 0.35f));
                ctx.fillEllipse({x - 5, 70, 10, 10});
                ctx.fillRect({x - 6, 76, 12, 6});
            }
            // The beams come after the crowd, so the light lies over it.
            drawStillBeam(ctx, {4, 0}, 22, 44, h);
            drawStillBeam(ctx, {w - 4, 0}, w - 44, w - 22, h);
            break;
    }
}

}  // namespace

std::optional<pf::Data> VideoToolPictures::still(int number) {
    static const StillLook kLooks[kStills] = {
        {0xE9774B, 0xF6C9A8, StillScene::Cards},  {0x3D6FD0, 0x9DBEF0, StillScene::Players},
        {0x2F8F6A, 0x9AD8BC, StillScene::Trophy}, {0x40306E, 0x8E78C8, StillScene::Beams},
        {0x1F7A86, 0x8FD0D6, StillScene::Deck},   {0xB03A48, 0xE8A0A6, StillScene::Duel},
        {0x252A5E, 0x6670B8, StillScene::Stars},  {0xC98A1E, 0xF2D48E, StillScene::Crowd},
    };
    // Checked before indexing the table: 0 or 9 give nothing.
    if (number < 1 || number > kStills) return std::nullopt;
    const StillLook& look = kLooks[number - 1];
    auto ctx = pf::GraphicsContext::imageContext({kStillWidth, kStillHeight}, kScale, true);
    // Top colour at y 0, bottom colour at the still's foot.
    ctx->drawLinearGradient({stillColour(look.top), stillColour(look.bottom)}, {0, 1}, {0, 0}, {0, kStillHeight});
    // The stage: a darker band along the bottom, under the scene.
    ctx->setFillColor(pf::Color::rgb(0, 0, 0, 0.12f));
    // The band runs from y 66 to the foot, 14 points, and is drawn before the scene so the figures
    // stand over it.
    ctx->fillRect({0, 66, kStillWidth, kStillHeight - 66});
    drawStillScene(*ctx, look.scene);
    return pf::GraphicsContext::takeImage(std::move(ctx))->pngData();
}

std::optional<pf::Data> VideoToolPictures::tabIcon(const pf::Image& still) {
    // The frame keeps above the tab's label, which starts 5 points above the icon's bottom.
    const pf::Rect frame{1.5f, 6, kTabWidth - 3, 28};
    auto ctx = pf::GraphicsContext::imageContext({kTabWidth, kTabHeight}, kScale);
    ctx->save();
    ctx->beginPath();
    ctx->addRoundedRect(frame, 5);
    ctx->clip();
    // The still fills the frame, cut at its sides.
    const pf::Size size = still.size();
    // The larger of the two ratios fills the frame: a 120 x 80 still in a 38 x 28 frame scales by
    // max(0.317, 0.35) = 0.35 to 42 x 28, losing 2 points at each side.
    const float scale = std::max(frame.size.width / size.width, frame.size.height / size.height);
    const float width = size.width * scale, height = size.height * scale;
    ctx->drawImage(still, {frame.origin.x + (frame.size.width - width) / 2,
                           frame.origin.y + (frame.size.height - height) / 2, width, height});
    ctx->restore();
    // A play glyph in the middle says "videos" as the default icon does.
    const pf::Point mid{frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
    ctx->setFillColor(pf::Color::white(1, 0.95f));
    ctx->beginPath();
    // A right-pointing triangle 10 points wide and 12 tall around the frame's middle.
    ctx->moveTo({mid.x - 4, mid.y - 6});
    ctx->lineTo({mid.x + 6, mid.y});
    ctx->lineTo({mid.x - 4, mid.y + 6});
    ctx->closePath();
    ctx->fillPath();
    ctx->setStrokeColor(pf::Color::white(1, 0.9f));
    ctx->setLineWidth(1);
    ctx->beginPath();
    // Inset by half a point so the 1-point line lies wholly inside the frame.
    ctx->addRoundedRect({frame.origin.x + 0.5f, frame.origin.y + 0.5f, frame.size.width - 1, frame.size.height - 1},
                        4.5f);
    ctx->strokePath();
    return pf::GraphicsContext::takeImage(std::move(ctx))->pngData();
}

std::optional<pf::Data> VideoToolPictures::finalsCover() {
    constexpr float w = kCoverWidth, h = kCoverHeight;
    auto ctx = pf::GraphicsContext::imageContext({w, h}, kScale, true);
    // A diagonal gradient from the top left corner to the bottom right.
    ctx->drawLinearGradient({pf::Color::rgb(150, 44, 58), pf::Color::rgb(112, 30, 44)}, {0, 1}, {0, 0}, {w, h});
    // Soft rings in two corners, far from the play mark in the middle.
    ctx->setFillColor(pf::Color::white(1, 0.1f));
    // Both discs lie mostly beyond the canvas, leaving a quarter-like curve in the top right and
    // bottom left corners.
    ctx->fillEllipse({w - 80, -70, 150, 150});
    ctx->setFillColor(pf::Color::rgb(0, 0, 0, 0.12f));
    ctx->fillEllipse({-60, h - 60, 120, 120});
    // The title heads the cover at its left, the date line at its foot; the cards stand at the
    // right, so that the play mark in the middle covers none of them.
    const pf::Font title = pf::Font::boldSystemFont(24), small = pf::Font::systemFont(12);
    pf::TextLayout::drawString(*ctx, "城市赛总决赛", title, pf::Color::white(), {18, 16, 200, 36},
                               pf::LineBreakMode::TruncateTail, pf::TextAlignment::Left);
    ctx->setFillColor(pf::Color::rgb(246, 206, 96));
    // A short gold bar under the title, at y 56.
    ctx->fillRect({18, 56, 46, 4});
    pf::TextLayout::drawString(*ctx, "决胜局 · 精彩回放", small, pf::Color::white(1, 0.9f), {18, h - 34, 160, 18},
                               pf::LineBreakMode::TruncateTail, pf::TextAlignment::Left);
    // Two tilted cards around x 226 to 256; the second, cream one is drawn over the first.
    drawStillCard(*ctx, {226, 112}, 44, -0.12f, pf::Color::rgb(242, 204, 96));
    drawStillCard(*ctx, {256, 104}, 44, 0.14f, pf::Color::rgb(252, 246, 236));
    return pf::GraphicsContext::takeImage(std::move(ctx))->pngData();
}

}  // namespace portal
