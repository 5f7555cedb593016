/*
 * Builds the empty-list row: a face image centred over two centred lines, laid out for a 320-point
 * width and the height the caller gives, then themed by configView.
 */
#include "betting/centre/MyGuessNoneItemTableViewCell.h"

#include "ui/ThemeManager.h"

MyGuessNoneItemTableViewCell::MyGuessNoneItemTableViewCell(const std::string& reuseIdentifier, float height)
    : pf::TableViewCell(Style::Default, reuseIdentifier) {
    setFrame(pf::Rect(0, 0, 320, height));
    // The 116-point block sits near mid-height but never starts above 10. A height of 277 puts the
    // face at 78.5; a height of 100 gives -10, which becomes 10.
    const float top = std::max(10.f, height / 2 - 60);
    faceImage_ = pf::make<pf::ImageView>(pf::Rect(130, top, 60, 60));
    message1_ = pf::make<pf::Label>(pf::Rect(10, top + 70, 300, 22));
    message2_ = pf::make<pf::Label>(pf::Rect(10, top + 94, 300, 22));
    for (const auto& label : {message1_, message2_}) {
        label->setTextAlignment(pf::TextAlignment::Center);
        label->setBackgroundColor(pf::Color::clear());
        contentView()->addSubview(label);
    }
    contentView()->addSubview(faceImage_);
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(pf::Color::clear());
    configView();
}

void MyGuessNoneItemTableViewCell::configView() {
    ThemeManager& theme = themeManager();
    faceImage_->setImage(theme.themedImageNamed("msg_sad"));
    for (const auto& label : {message1_, message2_}) {
        label->setFont(pf::Font::systemFont(theme.fontsizeWithIdentifier("kPublicNotificationTextSize")));
        label->setTextColor(theme.getColorDicWithKey("kPublicNotificationTextColor"));
    }
}
