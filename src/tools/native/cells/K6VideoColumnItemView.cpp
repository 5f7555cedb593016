/*
 * Builds a column tab and keeps its icon in step with its selection. initWithName lays out the
 * name label and the icon view. setIconImgUrl stores the default and starts a download. Every
 * change of selection or picture goes through setSelected, which uses the downloaded picture if
 * one has arrived and the default otherwise.
 */
#include "tools/native/cells/K6VideoColumnItemView.h"

#include "pf/graphics/GraphicsContext.h"
#include "pf/ui/Screen.h"
#include "ui/RemoteImage.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"
#include "ui/UIImageCustomDir.h"

pf::Ref<K6VideoColumnItemView> K6VideoColumnItemView::initWithName(const std::string& name, float w, float h) {
    auto view = pf::make<K6VideoColumnItemView>(pf::Rect(0, 0, w, h));
    auto& theme = ScreenServices::currentThemeManager();
    // The name fills a 19-point strip ending 4 points above the bottom edge. The 41×44 icon is
    // centred horizontally, 3 points from the top.
    view->labelName_ = pf::make<pf::Label>(pf::Rect(0, h - 23, w, 19));
    view->labelName_->setText(name);
    view->labelName_->setTextAlignment(pf::TextAlignment::Center);
    view->labelName_->setBackgroundColor(pf::Color::clear());
    view->labelName_->setTextColor(theme.getColorDicWithKey("kToolVideoTagColor"));
    view->labelName_->setFont(theme.getFontWithIdentifier("kToolVideoTagSize"));
    view->addSubview(view->labelName_);
    view->imgViewIcon_ = pf::make<pf::ImageView>(pf::Rect((w - 41) / 2, 3, 41, 44));
    view->imgViewIcon_->setBackgroundColor(pf::Color::clear());
    view->addSubview(view->imgViewIcon_);
    return view;
}

pf::Ref<pf::Image> K6VideoColumnItemView::blended(const pf::Ref<const pf::Image>& icon,
                                                  const pf::Ref<const pf::Image>& blend) {
    // Draws the icon at its own size and the screen's scale, then keeps only the parts where the
    // blend picture is opaque (destination-in). Without a blend picture the icon is copied as is;
    // without an icon nothing is returned.
    if (!icon) return nullptr;
    const pf::Size size = icon->size();
    auto ctx = pf::GraphicsContext::imageContext(size, pf::Screen::main().scale());
    ctx->drawImage(*icon, pf::Rect(0, 0, size.width, size.height));
    if (blend) ctx->drawImage(*blend, pf::Rect(0, 0, size.width, size.height), pf::BlendMode::DestinationIn);
    return pf::GraphicsContext::takeImage(std::move(ctx));
}

void K6VideoColumnItemView::setSelected(bool selected) {
    selected_ = selected;
    auto& theme = ScreenServices::currentThemeManager();
    // The downloaded picture takes over from the default once it has arrived.
    const pf::Ref<const pf::Image>& icon = image_ ? image_ : defaultImage_;
    if (selected) {
        labelName_->setTextColor(theme.getColorDicWithKey("kToolVideoTagActivedColor"));
        imgViewIcon_->setImage(icon);
    } else {
        labelName_->setTextColor(theme.getColorDicWithKey("kToolVideoTagColor"));
        imgViewIcon_->setImage(blended(icon, CustomDir::imageNamed("tool_video_tag_blendmode")));
    }
}

void K6VideoColumnItemView::setIconImgUrl(const std::string& url, pf::Ref<const pf::Image> defaultImage) {
    imgUrl_ = url;
    defaultImage_ = std::move(defaultImage);
    // Reapplying the current selection shows the new default at once, in the right style.
    setSelected(selected_);
    if (!url.empty())
        WebImageManager::sharedManager()->downloadWithURL(
            url, std::dynamic_pointer_cast<WebImageManagerDelegate>(self<K6VideoColumnItemView>()), 0, {},
            RemoteImage::shownPixels(imgViewIcon_->bounds().size));
}

void K6VideoColumnItemView::webImageManagerDidFinishWithImage(WebImageManager&, const pf::Ref<pf::Image>& image,
                                                              const pf::Dictionary&) {
    // The arrived picture replaces the default and is drawn in the tab's current state.
    image_ = image;
    setSelected(selected_);
}
