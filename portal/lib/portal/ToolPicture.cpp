#include "portal/ToolPicture.h"

#include "pf/graphics/Font.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/Image.h"
#include "pf/graphics/TextLayout.h"

namespace portal {

std::optional<pf::Data> ToolPicture::draw(const pf::Image& art, const std::string& name) {
    auto ctx = pf::GraphicsContext::imageContext({kSide, kSide}, kScale);
    ctx->beginPath();
    ctx->addRoundedRect({0, 0, kSide, kSide}, 14);
    ctx->clip();
    // The name heads the picture and the figure fills the rest: the home grid lays a tool's
    // update badge over its bottom right corner, where a name along the bottom would lose its
    // last characters. The figure's square melts into the art's own colours: taken in its
    // middle above and below the figure, and shaded between them where the art is drawn (some
    // art shades from top to bottom).
    constexpr float kArt = 50, kTop = 21, kAbove = 0.1f, kBelow = 0.9f, kNameTop = 3, kNameBand = 18;
    auto colourAt = [&art](float y) {
        const pf::Image::Pixel p = art.pixelAt(art.pixelWidth() / 2, int(art.pixelHeight() * y));
        return pf::Color::rgba(p.r, p.g, p.b, 255);
    };
    ctx->drawLinearGradient({colourAt(kAbove), colourAt(kBelow)}, {0, 1}, {0, kTop + kArt * kAbove},
                            {0, kTop + kArt * kBelow}, true, true);
    ctx->drawImage(art, {(kSide - kArt) / 2, kTop, kArt, kArt});
    const pf::Font font = pf::Font::boldSystemFont(13);
    const float h = pf::TextLayout::sizeOfString(name, font, kSide - 4).height;
    pf::TextLayout::drawString(*ctx, name, font, pf::Color::white(1), {2, kNameTop + (kNameBand - h) / 2, kSide - 4, h},
                               pf::LineBreakMode::TruncateTail, pf::TextAlignment::Center);
    return pf::GraphicsContext::takeImage(std::move(ctx))->pngData();
}

}  // namespace portal
