/*
 * Builds the radio row and keeps its play toggle, the drifting station line and the scroll timer
 * in step with the sound player. updateContent lays out the title, digest and station bar with a
 * running y and asks soundIsPlaying whether this info's first station is on. setPlaying is the one
 * place that sets the toggle and starts or stops the timer, and the play-state notification calls
 * it again whenever the player changes.
 */
#include "timeline/cells/InfoSummaryRadioCell.h"

#include "model/RadioInfoSummary.h"
#include "model/RadioItem.h"
#include "timeline/TimelineTheme.h"
#include "timeline/widgets/RadioButton.h"
#include "ui/UIColorAdditions.h"

namespace {
// Rest frame of the station line inside its 210-wide clipped strip; every reset of the scroll
// returns here.
const pf::Rect kStationLine(0, 0, 210, 25);
}

void InfoSummaryRadioCell::loadLayout() {
    InfoSummaryBaseCell::loadLayout();
    titleLabel_ = makeLabel(pf::Rect(15, 60, 290, 25));
    titleLabel_->setFont(TimelineTheme::systemFont("kTimelineTitleSize"));
    contentLabel_ = makeContentLabel(pf::Rect(15, 96, 290, 0));
    radioArea_ = pf::make<pf::View>(pf::Rect(15, 106, 290, 30));
    radioArea_->setBackgroundColor(pf::Color::clear());
    contentView()->addSubview(radioArea_);
    radioBG_ = pf::make<pf::ImageView>(radioArea_->bounds());
    // Stretched like the radio bar of a quoted info: the wave mark keeps its place on the left.
    radioBG_->setImage(TimelineTheme::stretchable("home_radioBg", RadioButton::kBackgroundCaps));
    radioArea_->addSubview(radioBG_);
    // The station line drifts inside a clipped strip.
    auto strip = pf::make<pf::View>(pf::Rect(30, 2.5f, 210, 25));
    strip->setClipsToBounds(true);
    radioArea_->addSubview(strip);
    radioTitle_ = pf::make<pf::Label>(kStationLine);
    radioTitle_->setBackgroundColor(pf::Color::clear());
    radioTitle_->setFont(pf::Font::systemFont(12));
    radioTitle_->setTextColor(RGB::colorWithRGB(0x16A7E8, 1));
    strip->addSubview(radioTitle_);
    radioBtn_ = pf::make<pf::Button>(pf::Rect(256, 0, 31, 30));
    radioBtn_->setImage(TimelineTheme::image("home_radioSwitcher_off"), pf::Control::StateNormal);
    radioBtn_->setImage(TimelineTheme::image("home_radioSwitcher_on"), pf::Control::StateSelected);
    radioBtn_->addTarget(pf::Action(self<InfoSummaryRadioCell>(), &InfoSummaryRadioCell::radioButtonPress),
                         pf::Control::TouchUpInside);
    radioArea_->addSubview(radioBtn_);
}

void InfoSummaryRadioCell::updateContent() {
    InfoSummaryBaseCell::updateContent();
    const auto& info = infoSummary();
    if (!info) return;
    TimelineTheme::colorLabel(*titleLabel_, "kTimelineTitleColor");
    contentLabel_->setTextColor(TimelineTheme::color("kTimelineContentColor"));
    radioInfo_ = pf::cast<RadioInfoSummary>(info);

    // From the title line's bottom, the digest gets a 15-point gap and the station bar 10 points
    // more when shown.
    float y = showTitleLine(*titleLabel_, 81);
    contentLabel_->setHidden(info->text().empty());
    contentLabel_->setFrame(pf::Rect(15, y + 15, 290, 0));
    fillContentLabel(*contentLabel_);
    if (!contentLabel_->isHidden()) y += contentLabel_->frame().size.height + 15;

    const auto& items = radioInfo_ ? radioInfo_->radioItems() : JVList<RadioItem>();
    const auto station = items && !items->empty() ? items->front() : nullptr;
    radioArea_->setHidden(!station);
    // Without a station the bar hides, and setPlaying(false) stops any running timer and puts the
    // line back at rest.
    if (!station) {
        setPlaying(false);
        return;
    }
    y += 10;
    radioArea_->setFrame(pf::Rect(15, y, radioArea_->frame().size.width, radioArea_->frame().size.height));
    radioTitle_->setText("正在直播 " + station->title());
    setPlaying(soundIsPlaying(info->infoId(), station->url()));
}

void InfoSummaryRadioCell::radioButtonPress() {
    // The toggle flips on every tap, but only a type 23 summary goes on to start or stop the
    // scroll and ask the delegate to play or stop.
    const bool on = !radioBtn_->isSelected();
    radioBtn_->setSelected(on);
    if (!infoSummary() || infoSummary()->infoType() != 23) return;
    setPlaying(on);
    if (auto d = delegate()) d->radioPlay(self<InfoSummaryBaseCell>(), on);
}

void InfoSummaryRadioCell::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
}

void InfoSummaryRadioCell::setPlaying(bool playing) {
    InfoSummaryBaseCell::setPlaying(playing);
    radioBtn_->setSelected(playing);
    // Any running timer is dropped first, so repeated setPlaying(true) calls still leave a single
    // timer.
    stopTimer();
    if (playing) {
        // The timer holds the cell weakly and goes with the cell's lifetime.
        timer_ = lifetime().add(pf::Timer::scheduled(
            kScrollInterval, true, pf::Action(self<InfoSummaryRadioCell>(), &InfoSummaryRadioCell::radioTitleScroll)));
    } else {
        radioTitle_->setFrame(kStationLine);
    }
}

void InfoSummaryRadioCell::soundPlayerStateChangeNotification() {
    const auto& items = radioInfo_ ? radioInfo_->radioItems() : JVList<RadioItem>();
    const auto station = items && !items->empty() ? items->front() : nullptr;
    // Counts as playing only if the first station has a URL and the player reports this info and
    // that URL as playing; any other case stops the scroll.
    setPlaying(station && !station->url().empty() && soundIsPlaying(radioInfo_->infoId(), station->url()));
}

void InfoSummaryRadioCell::radioTitleScroll() {
    const pf::Rect f = radioTitle_->frame();
    if (f.origin.x > f.size.width) radioTitle_->setFrame(kStationLine);
    else radioTitle_->setFrame(pf::Rect(f.origin.x + 5, 0, 210, 25));
}
