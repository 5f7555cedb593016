/*
 * Builds and fills one video row. loadLayout creates the views once with fixed frames.
 * updateContent applies theme colours, fonts and images and fills the views from the current info,
 * so loadLayout must run first. The play button passes the info to the delegate's videoPlay.
 */
#include "tools/native/cells/InfoSummaryToolVideoCell.h"

#include "model/VideoItem.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Text.h"
#include "timeline/TimelineTheme.h"
#include "ui/RemoteImage.h"

std::string InfoSummaryToolVideoCell::heatText(const InfoSummary& info) {
    // Heat is the sum of comments, forwards and praises, cast to int: 3 + 2 + 5 gives "10热度".
    return pf::format("%d热度", int(info.commentCount() + info.forwardCount() + info.praiseCount()));
}

void InfoSummaryToolVideoCell::loadLayout() {
    // The frame takes the cell width and the 89-point height before layout, so the fixed frames
    // below fit inside it.
    setFrame(pf::Rect(0, 0, kCellWidth, layoutHeight()));
    layoutIfNeeded();
    addBackgroundButton(false);  // a tap on the row opens its info; the parts lie above
    headImage_ = pf::make<PhotoBorderView>(pf::Rect(12, 10, 96, 68));
    contentView()->addSubview(headImage_);
    playBtn_ = pf::make<pf::Button>(pf::Rect(44, 28, 32, 32));
    playBtn_->addTarget(pf::Action(self<InfoSummaryToolVideoCell>(), &InfoSummaryToolVideoCell::playVideo),
                        pf::Control::TouchUpInside);
    contentView()->addSubview(playBtn_);
    titleLabel_ = makeLabel(pf::Rect(118, 8, 170, 48));
    titleLabel_->setNumberOfLines(2);
    titleLabel_->setLineBreakMode(pf::LineBreakMode::WordWrap);
    hotLabel_ = makeLabel(pf::Rect(118, 60, 90, 18));
    joinLabel_ = makeLabel(pf::Rect(208, 60, 80, 18));
    seperateLine_ = pf::make<pf::ImageView>(pf::Rect(0, 88, kCellWidth, 1));
    // The separator stretches with the width and stays at the bottom when the cell is resized.
    seperateLine_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    contentView()->addSubview(seperateLine_);
    arrow_ = pf::make<pf::ImageView>(pf::Rect(297, 37, 8, 14));
    contentView()->addSubview(arrow_);
}

void InfoSummaryToolVideoCell::updateContent() {
    playBtn_->setImage(TimelineTheme::image("tool_video_play"), pf::Control::StateNormal);
    TimelineTheme::colorLabel(*titleLabel_, "kTimelineTitleColor");
    titleLabel_->setFont(TimelineTheme::font("kToolVideoTitleSize"));
    for (auto& label : {hotLabel_, joinLabel_}) {
        TimelineTheme::colorLabel(*label, "kMainSearchListColor");
        label->setFont(TimelineTheme::font("kToolVideoInforSize"));
    }
    // Only a video info gives a picture URL. Any other info keeps the empty URL and shows the
    // placeholder.
    videoInfo_ = std::dynamic_pointer_cast<VideoInfoSummary>(infoSummary());
    const auto& info = infoSummary();
    if (!info) return;
    titleLabel_->setText(info->title());
    headImage_->setBorderWidth(1.5);
    headImage_->coverButton()->setBackgroundImage(TimelineTheme::image("tool_video_border"), pf::Control::StateNormal);
    seperateLine_->setImage(TimelineTheme::image("square_horisonSeperator"));
    arrow_->setImage(TimelineTheme::image("tool_video_arrow"));
    std::string url;
    if (videoInfo_) {
        const auto& items = videoInfo_->videoItems();
        if (items && !items->empty() && items->front()) url = items->front()->imageUrl();
    }
    auto placeholder = TimelineTheme::image("photo_default_bg");
    // In text-only mode no picture is fetched and the placeholder stays. Otherwise the first video
    // item's picture is loaded, sized by the image view's width, with the placeholder shown until
    // it arrives.
    if (TimelineTheme::inTextOnlyMode()) headImage_->imageView()->setImage(placeholder);
    else
        RemoteImage::setSizedImageWithUrl(headImage_->imageView(), url,
                                          {headImage_->imageView()->bounds().size.width, 0}, placeholder);
    hotLabel_->setText(heatText(*info));
}

void InfoSummaryToolVideoCell::playVideo() {
    // Nothing happens without a delegate.
    if (auto d = delegate()) d->videoPlay(infoSummary());
}
