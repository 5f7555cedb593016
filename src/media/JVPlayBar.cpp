/*
 * Builds the audio play strip's views in code: play and pause buttons sharing the left square, a
 * title in the middle and a stop button on the right. It hands them to the base class through
 * setOutlets and then applies the theme. Each button tap is forwarded to the bar's delegate, if
 * there is one.
 */
#include "media/JVPlayBar.h"

#include "pf/foundation/ClassRegistry.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"

PF_REGISTER_CLASS(JVPlayBar, JVPlayBarView);

// setOutlets runs before configView because configView reaches the views through the base class
// accessors.
JVPlayBar::JVPlayBar() : JVPlayBarView(pf::Rect(0, 0, kWidth, kHeight)) {
    Outlets o;
    o.contentBar = pf::make<pf::View>(pf::Rect(0, 0, kWidth, kHeight));
    o.contentBar->setAutoresizingMask(pf::View::FlexibleWidth);
    // The paused and playing images sit under the play and pause buttons, which take the taps.
    const pf::Rect control(0, 0, kControlSide, kHeight);
    // A 26-point image inset 7 points into the left control square.
    const pf::Rect image(7, 7, 26, 26);
    o.pausedImageView = pf::make<pf::ImageView>(image);
    o.playingImageView = pf::make<pf::ImageView>(image);
    o.playButton = pf::Button::buttonWithType(pf::Button::Type::Custom);
    o.playButton->setFrame(control);
    o.pauseButton = pf::Button::buttonWithType(pf::Button::Type::Custom);
    o.pauseButton->setFrame(control);
    // The title spans the gap between the two control squares, leaving 4 points on each side.
    o.titleLabel = pf::make<pf::Label>(pf::Rect(kControlSide + 4, 0, kWidth - 2 * kControlSide - 8, kHeight));
    o.titleLabel->setAutoresizingMask(pf::View::FlexibleWidth);
    o.titleLabel->setBackgroundColor(pf::Color::clear());
    o.stopButton = pf::Button::buttonWithType(pf::Button::Type::Custom);
    o.stopButton->setFrame({kWidth - kControlSide, 0, kControlSide, kHeight});
    // A flexible left margin keeps the stop button pinned to the right edge as the bar widens.
    o.stopButton->setAutoresizingMask(pf::View::FlexibleLeftMargin);
    // A hairline under the strip keeps it apart from a white page.
    auto rule = pf::make<pf::View>(pf::Rect(0, kHeight - 0.5f, kWidth, 0.5f));
    rule->setBackgroundColor(pf::Color::rgb(220, 220, 220));
    rule->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleTopMargin);
    // The adding order sets the stacking order: rule, then images, then the title, then the
    // buttons on top, so the buttons receive the taps.
    for (const pf::Ref<pf::View>& v : std::initializer_list<pf::Ref<pf::View>>{
             rule, o.pausedImageView, o.playingImageView, o.titleLabel, o.playButton, o.pauseButton, o.stopButton})
        o.contentBar->addSubview(v);
    addSubview(o.contentBar);
    // The buttons live and die with the bar, so their actions may call it directly.
    o.playButton->addTarget(pf::Action::withoutTarget([this] { playButtonPressed(); }), pf::Control::TouchUpInside);
    o.pauseButton->addTarget(pf::Action::withoutTarget([this] { pauseButtonPressed(); }), pf::Control::TouchUpInside);
    o.stopButton->addTarget(pf::Action::withoutTarget([this] { stopButtonPressed(); }), pf::Control::TouchUpInside);
    setOutlets(o);
    configView();
}

void JVPlayBar::playButtonPressed() {
    // With no delegate set, the tap does nothing.
    if (auto d = delegate()) d->playButtonPressedAtPlayBar(*this);
}

void JVPlayBar::pauseButtonPressed() {
    if (auto d = delegate()) d->pauseButtonPressedAtPlayBar(*this);
}

void JVPlayBar::stopButtonPressed() {
    if (auto d = delegate()) d->stopButtonPressedAtPlayBar(*this);
}

// Colours and the title font come from the theme manager current at the time of the call. The stop
// image is set for the normal state only.
void JVPlayBar::configView() {
    auto& theme = ScreenServices::currentThemeManager();
    contentBar()->setBackgroundColor(theme.getColorDicWithKey("kPublicAudiobarBgColor"));
    titleLabel()->setTextColor(theme.getColorDicWithKey("kPublicAudiobarTextColor"));
    titleLabel()->setFont(theme.getFontWithIdentifier("kPublicAudiobarTextSize"));
    stopButton()->setImage(CustomDir::imageWithFileName("audioControl_poweroff"), pf::Control::StateNormal);
    pausedImageView()->setImage(CustomDir::imageWithFileName("audioControl_play"));
    playingImageView()->setImage(CustomDir::imageWithFileName("audioControl_pause"));
}
