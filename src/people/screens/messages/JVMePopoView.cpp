#include "people/screens/messages/JVMePopoView.h"

#include "pf/graphics/GraphicsContext.h"
#include "pf/ui/Screen.h"
#include "ui/ThemeManager.h"

namespace {

struct Kind {
    const char* name;
    const char* icon;
};

Kind kindOf(int32_t type) {
    switch (type) {
        case JVMePopoView::Message: return {"私信", "msg_iconPm"};
        case JVMePopoView::Praise: return {"赞我", "msg_iconFav"};
        case JVMePopoView::AtMe: return {"@我", "msg_iconAt"};
        case JVMePopoView::Notice: return {"通知", "msg_iconSys"};
        case JVMePopoView::Comment: return {"评论我", "msg_iconComment"};
        case JVMePopoView::FriendNews: return {"好友动态", "msg_iconFriend"};
        default: return {nullptr, nullptr};
    }
}

}  // namespace

JVMePopoView::JVMePopoView(const pf::Rect& frame, int32_t type) : pf::View(frame), type_(type) {
    const float r = frame.size.width / 2;
    Kind kind = kindOf(type);
    auto label = [] {
        auto l = pf::make<pf::Label>(pf::Rect());
        l->setTextColor(pf::Color::white());
        l->setTextAlignment(pf::TextAlignment::Center);
        l->setBackgroundColor(pf::Color::clear());
        return l;
    };
    nameLabel_ = label();
    if (kind.name) nameLabel_->setText(kind.name);
    addSubview(nameLabel_);
    countLabel_ = label();
    countLabel_->setText("0");
    addSubview(countLabel_);
    layoutLabels(r);
    iconView_ = pf::make<pf::ImageView>(pf::Rect(0.4f * r, 0.4f * r, 1.2f * r, 1.2f * r));
    if (kind.icon) iconView_->setImage(themeManager().themedImageNamed(kind.icon));
    iconView_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    addSubview(iconView_);
    setBackgroundColor(pf::Color::clear());
}

void JVMePopoView::layoutLabels(float r) {
    const pf::Font font = pf::Font::systemFont(r / 3 * 1.2f);
    nameLabel_->setFrame(pf::Rect(0, r / 4, 2 * r, r));
    nameLabel_->setFont(font);
    countLabel_->setFrame(pf::Rect(0, r, 2 * r, r));
    countLabel_->setFont(font);
}

void JVMePopoView::setPopoCount(int32_t count, float radius) {
    countLabel_->setText(std::to_string(count));
    setPopoSize(radius);
}

void JVMePopoView::setPopoSize(float r) {
    pf::Rect f = frame();
    setFrame(pf::Rect(f.origin.x, f.origin.y, 2 * r, 2 * r));
    layoutLabels(r);
    setNeedsDisplay();
}

void JVMePopoView::setNeedLightBlue(bool on) {
    needLightBlue_ = on;
    setNeedsDisplay();
}

void JVMePopoView::drawRect(pf::GraphicsContext& ctx, const pf::Rect&) {
    const pf::Rect all = bounds();
    if (all.size.width <= 0 || all.size.height <= 0) return;
    if (!face_ || face_->size() != all.size || faceLit_ != needLightBlue_) {
        auto face = pf::GraphicsContext::imageContext(all.size, pf::Screen::main().scale());
        const pf::Rect local(0, 0, all.size.width, all.size.height);
        if (auto cover = themeManager().themedImageNamed("popocover")) face->drawImage(cover, local);
        if (needLightBlue_) {
            const pf::Rect inner(1, 1, all.size.width - 2, all.size.height - 2);
            auto light = createImageWithColor(themeManager().getColorDicWithKey("kMsgPopoHightlightColor"), inner.size);
            if (light) face->drawImage(light, inner, pf::BlendMode::SoftLight, 0.5f);
        }
        face_ = face->makeImage();
        faceLit_ = needLightBlue_;
    }
    ctx.drawImage(face_, all);
}

pf::Ref<pf::Image> JVMePopoView::createImageWithColor(const pf::Color& color, pf::Size size) {
    if (size.width <= 0 || size.height <= 0) return nullptr;
    auto ctx = pf::GraphicsContext::imageContext(size, 2);
    ctx->setFillColor(color);
    ctx->fillEllipse(pf::Rect(0, 0, size.width, size.height));
    return pf::GraphicsContext::takeImage(std::move(ctx));
}

void JVMeView::drawRect(pf::GraphicsContext& ctx, const pf::Rect&) {
    const float c = 253.0f / 255.0f;
    ctx.setFillColor(pf::Color(c, c, c, c));
    ctx.fillEllipse(bounds());
}
