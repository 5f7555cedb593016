/*
 * Builds one 320 by 63 row from views placed at absolute frames: the time over the video mark on
 * the left, the description, and the bell or arrow on the right. Theme colours and fonts are set
 * separately by configView, which the table calls once on each new cell. Until then the labels and
 * hairline have no theme colours. The video mark and bell start hidden and the arrow starts shown.
 */
#include "tools/calendar/K6CalendarTableCell.h"

#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"

// The row's layout: time over the live mark at the left, two lines of description, the bell or
// the arrow at the right, a hairline at the bottom.
K6CalendarTableCell::K6CalendarTableCell(const std::string& reuseIdentifier)
    : pf::TableViewCell(Style::Default, reuseIdentifier) {
    // The row is laid out for a fixed width of 320 points.
    setFrame({0, 0, 320, kHeight});
    const pf::Ref<pf::View>& content = contentView();
    timeLabel_ = pf::make<pf::Label>(pf::Rect(12, 12, 50, 18));
    timeLabel_->setBackgroundColor(pf::Color::clear());
    content->addSubview(timeLabel_);
    videoImageView_ = pf::make<pf::ImageView>(pf::Rect(16, 34, 20, 14));
    videoImageView_->setImage(CustomDir::imageWithFileName("tool_cal_video"));
    videoImageView_->setHidden(true);
    content->addSubview(videoImageView_);
    // The description runs from x 66 to 284 and wraps to two lines.
    descriptionLabel_ = pf::make<pf::Label>(pf::Rect(66, 8, 218, 46));
    descriptionLabel_->setNumberOfLines(2);
    descriptionLabel_->setBackgroundColor(pf::Color::clear());
    content->addSubview(descriptionLabel_);
    // The bell and the arrow share the right edge, and fillCell shows exactly one of them.
    bellImageView_ = pf::make<pf::ImageView>(pf::Rect(289, 22, 18, 18));
    bellImageView_->setImage(CustomDir::imageWithFileName("tool_cal_bell"));
    bellImageView_->setHidden(true);
    content->addSubview(bellImageView_);
    arrowImageView_ = pf::make<pf::ImageView>(pf::Rect(294, 24, 9, 15));
    arrowImageView_->setImage(CustomDir::imageWithFileName("tool_cal_arrow"));
    content->addSubview(arrowImageView_);
    // The hairline is the row's last point, at y 62; its colour comes only from configView.
    seperateLineImageView_ = pf::make<pf::View>(pf::Rect(0, kHeight - 1, 320, 1));
    content->addSubview(seperateLineImageView_);
}

void K6CalendarTableCell::configView() {
    // Sets only themed values, and every call sets the same five.
    ThemeManager& theme = themeManager();
    timeLabel_->setTextColor(theme.getColorDicWithKey("kToolCalTimeColor"));
    timeLabel_->setFont(theme.getFontWithIdentifier("kToolCalTimeSize"));
    descriptionLabel_->setTextColor(theme.getColorDicWithKey("kToolCalTitleColor"));
    descriptionLabel_->setFont(theme.getFontWithIdentifier("kToolCalTitleSize"));
    seperateLineImageView_->setBackgroundColor(theme.getColorDicWithKey("kToolCalListLine"));
}
