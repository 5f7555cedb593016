/*
 * Builds the three state rows shown under the detail tabs: an empty row, a failed row with a retry
 * link, and a padding row. Each constructor lays out fixed frames 320 wide at the class's kHeight
 * and turns selection off. The failed row stacks a failed view and a loading view of the same
 * size. Only the retry button moves it from the first to the second, and it then asks the weak
 * delegate set through setDelegate to load again.
 */
#include "detail/rows/JVInfoCFPCells.h"

#include "detail/blocks/JVInfoBlockCellFactory.h"
#include "timeline/TimelineTheme.h"

namespace {

// "table_comment_footer_light" stretched under its one-point top line.
pf::Ref<pf::ImageView> footerBackground(float height) {
    // Flexible width and height let the image follow the cell's real size from this 320-wide
    // starting frame.
    auto view = pf::make<pf::ImageView>(pf::Rect(0, 0, 320, height));
    view->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    view->setImage(JVInfoBlockCellFactory::footerImage("table_comment_footer_light"));
    return view;
}

// The empty row's text style: clear background, centred, in the theme's notification colour and
// size.
pf::Ref<pf::Label> noticeLabel(const pf::Rect& frame) {
    auto label = pf::make<pf::Label>(frame);
    label->setBackgroundColor(pf::Color::clear());
    label->setTextAlignment(pf::TextAlignment::Center);
    TimelineTheme::colorLabel(*label, "kPublicNotificationTextColor");
    label->setFont(TimelineTheme::font("kPublicNotificationTextSize"));
    return label;
}

}  // namespace

// The sad face sits at x 140, so its 40-point width is centred in 320 (140 + 20 = 160), with the
// text line below it at y 75.
JVInfoCFPNoContentCell::JVInfoCFPNoContentCell() : pf::TableViewCell(Style::Default, "InfoCFPNoContentCell") {
    setFrame(pf::Rect(0, 0, 320, kHeight));
    setSelectionStyle(SelectionStyle::None);
    bgImageView_ = footerBackground(kHeight);
    tipImageView_ = pf::make<pf::ImageView>(pf::Rect(140, 25, 40, 40));
    tipImageView_->setImage(TimelineTheme::image("msg_sad"));
    descLabel_ = noticeLabel(pf::Rect(15, 75, 290, 22));
    contentView()->addSubview(bgImageView_);
    contentView()->addSubview(tipImageView_);
    contentView()->addSubview(descLabel_);
}

// Both state views cover the whole 123-point row. The loading view is added last, so it lies on
// top, but it starts hidden.
JVInfoCFPRequestFailedCell::JVInfoCFPRequestFailedCell()
    : pf::TableViewCell(Style::Default, "InfoCFPRequestFailedCell") {
    setFrame(pf::Rect(0, 0, 320, kHeight));
    setSelectionStyle(SelectionStyle::None);
    bgImageView_ = footerBackground(kHeight);
    loadFailedView_ = pf::make<pf::View>(pf::Rect(0, 0, 320, kHeight));
    sadImage_ = pf::make<pf::ImageView>(pf::Rect(140, 20, 40, 40));
    sadImage_->setTag(10);
    failedLabel_ = pf::make<pf::Label>(pf::Rect(15, 66, 290, 20));
    failedLabel_->setText("加载失败");
    retryButton_ = pf::make<pf::Button>(pf::Rect(110, 88, 100, 26));
    retryButton_->setTitle("点击重试", pf::Control::StateNormal);
    loadFailedView_->addSubview(sadImage_);
    loadFailedView_->addSubview(failedLabel_);
    loadFailedView_->addSubview(retryButton_);
    loadingView_ = pf::make<pf::View>(pf::Rect(0, 0, 320, kHeight));
    smileImage_ = pf::make<pf::ImageView>(pf::Rect(140, 20, 40, 40));
    smileImage_->setTag(11);
    indicator_ = pf::make<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::Gray);
    indicator_->setFrame(pf::Rect(110, 68, 20, 20));
    indicator_->setTag(448);
    loadingLabel_ = pf::make<pf::Label>(pf::Rect(135, 68, 120, 20));
    loadingLabel_->setTag(12);
    loadingLabel_->setText("正在加载...");
    loadingView_->addSubview(smileImage_);
    loadingView_->addSubview(indicator_);
    loadingView_->addSubview(loadingLabel_);
    contentView()->addSubview(bgImageView_);
    contentView()->addSubview(loadFailedView_);
    contentView()->addSubview(loadingView_);
    // A new cell starts in the failed look. Only retryButtonPressed switches it to the loading
    // look.
    loadingView_->setHidden(true);
    loadFailedView_->setHidden(false);
    configView();
}

// Applies the theme's images, colours and fonts to the views built in the constructor.
void JVInfoCFPRequestFailedCell::configView() {
    indicator_->setColor(TimelineTheme::color("kLoaderColor"));
    sadImage_->setImage(TimelineTheme::image("msg_sad"));
    smileImage_->setImage(TimelineTheme::image("msg_smile"));
    // Both labels get the centred notification style first.
    for (const auto& label : {loadingLabel_, failedLabel_}) {
        label->setBackgroundColor(pf::Color::clear());
        label->setTextAlignment(pf::TextAlignment::Center);
        TimelineTheme::colorLabel(*label, "kPublicNotificationTextColor");
        label->setFont(TimelineTheme::font("kPublicNotificationTextSize"));
    }
    // The loading text sits right of the indicator (indicator 110 to 130, label from 135), so it
    // is left-aligned after the shared centring.
    loadingLabel_->setTextAlignment(pf::TextAlignment::Left);
    // Link colours for the normal and pressed states of the retry title.
    TimelineTheme::colorTitle(*retryButton_, "kPublicNotificationLinkTextColor");
    TimelineTheme::colorTitle(*retryButton_, "kPublicNotificationLinkPrsColor", pf::Control::StateHighlighted);
    retryButton_->titleLabel()->setFont(TimelineTheme::font("kPublicNotificationLinkTextSize"));
}

// The delegate is weak and may be replaced on each reuse. wired_ keeps the button target to a
// single registration, so one tap calls retryButtonPressed only once.
void JVInfoCFPRequestFailedCell::setDelegate(pf::Weak<JVInfoListRowDelegate> d) {
    delegate_ = std::move(d);
    if (!wired_) {
        wired_ = true;
        retryButton_->addTarget(
            pf::Action(self<JVInfoCFPRequestFailedCell>(), &JVInfoCFPRequestFailedCell::retryButtonPressed),
            pf::Control::TouchUpInside);
    }
}

// Switches to the loading look and starts the spinner before asking, so the row changes at the tap
// itself.
void JVInfoCFPRequestFailedCell::retryButtonPressed() {
    loadingView_->setHidden(false);
    indicator_->startAnimating();
    loadFailedView_->setHidden(true);
    // With no live delegate nothing is requested, and the row stays in its loading look.
    if (auto d = delegate_.lock()) d->retryLoadingCFP();
}

// The padding row is 5 points of footer image. It loads its image with TimelineTheme::image, where
// the other two rows use JVInfoBlockCellFactory::footerImage.
JVInfoCFPPaddingCell::JVInfoCFPPaddingCell() : pf::TableViewCell(Style::Default, "InfoCFPPaddingCell") {
    setFrame(pf::Rect(0, 0, 320, kHeight));
    setSelectionStyle(SelectionStyle::None);
    auto image = pf::make<pf::ImageView>(pf::Rect(0, 0, 320, kHeight));
    image->setTag(10);
    image->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    image->setImage(TimelineTheme::image("table_comment_footer_light"));
    contentView()->addSubview(image);
}
