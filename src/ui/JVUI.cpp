#include "ui/JVUI.h"

#include <algorithm>

#include "pf/graphics/GraphicsContext.h"
#include "ui/ScreenMetrics.h"
#include "ui/UIImageCustomDir.h"

pf::Ref<pf::Image> JVUI::defaultImageOfSize(pf::Size size) {
    if (size.width <= 0 || size.height <= 0) return nullptr;
    auto ctx = pf::GraphicsContext::imageContext(size, ScreenMetrics::scale());
    ctx->drawImage(CustomDir::imageWithFileName("photo_default_bg"), {0, 0, size.width, size.height});
    if (auto icon = CustomDir::imageWithFileName("photo_default_icon"); icon && icon->size().height > 0) {
        float dh = std::min(icon->size().height, size.height - 6);
        if (dh > 0) {
            float dw = dh * icon->size().width / icon->size().height;
            ctx->drawImage(*icon, {(size.width - dw) / 2, (size.height - dh) / 2, dw, dh});
        }
    }
    return ctx->makeImage();
}
