#include "people/screens/messages/JVUnreadCountView.h"

#include <algorithm>

#include "pf/foundation/Text.h"
#include "pf/foundation/Value.h"
#include "ui/ThemeManager.h"

JVUnreadCountView::JVUnreadCountView(const pf::Rect& frame) : pf::View(frame) {
    auto image = themeManager().themedImageNamed("update_number");
    imgView_ = pf::make<pf::ImageView>(image);
    addSubview(imgView_);
    countLabel_ = pf::make<pf::Label>(pf::Rect(0, 0, kMinWidth, kHeight));
    countLabel_->setTextAlignment(pf::TextAlignment::Center);
    countLabel_->setTextColor(themeManager().getColorDicWithKey("kPublicNewNotificationNumColor"));
    countLabel_->setFont(themeManager().getFontWithIdentifier("kPublicNewNotificationNumSize"));
    countLabel_->setBackgroundColor(pf::Color::clear());
    addSubview(countLabel_);
    setBackgroundColor(pf::Color::clear());
    setCount(0);
}

void JVUnreadCountView::setCount(int32_t count) {
    if (count < 1) {
        imgView_->setHidden(true);
        countLabel_->setText("");
        return;
    }
    imgView_->setHidden(false);
    countLabel_->setText(pf::format("%d", count));
    countLabel_->sizeToFit();
    pf::Rect label = countLabel_->frame();
    float width = std::max(kMinWidth, label.size.width + 2);
    countLabel_->setFrame(pf::Rect(label.origin.x, label.origin.y, width, kHeight));
    imgView_->setFrame(pf::Rect(label.origin.x - 1, label.origin.y, width, kHeight));
}

int32_t JVUnreadCountView::getCount() const {
    const std::string& text = countLabel_->text();
    return text.empty() ? 0 : pf::Value(text).intValue();
}

void JVUnreadCountView::applyRouteParameters(const pf::Dictionary& parameters) {
    setCount(pf::Value(parameters)["count"].intValue());
}
