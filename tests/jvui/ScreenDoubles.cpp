/*
 * Builds a 320 x 40 play bar for screen tests. A content bar themed from the current ThemeManager
 * holds a title, play, pause and stop buttons, and paused and playing image views. Each button
 * tells the bar's delegate which one was pressed. registerPlayBar installs this bar, or an empty
 * factory, under JVPlayBarView's class name, so code that creates the bar by name gets the test
 * bar only while a test wants it.
 */
#include "ScreenDoubles.h"

#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

namespace jvuitest {

TestPlayBar::TestPlayBar() : JVPlayBarView(pf::Rect(0, 0, 320, 40)) {
    Outlets o;
    o.contentBar = pf::make<pf::View>(pf::Rect(0, 0, 320, 40));
    o.contentBar->setBackgroundColor(
        ScreenServices::currentThemeManager().getColorDicWithKey("kPublicAudiobarBgColor"));
    o.titleLabel = pf::make<pf::Label>(pf::Rect(40, 0, 200, 40));
    o.titleLabel->setFont(pf::Font::systemFont(13));
    o.titleLabel->setTextColor(ScreenServices::currentThemeManager().getColorDicWithKey("kPublicAudiobarTextColor"));
    o.playButton = pf::make<pf::Button>(pf::Rect(240, 5, 30, 30));
    o.playButton->setTitle("播放", pf::Control::StateNormal);
    // Play and pause share one frame and sit stacked at the same spot.
    o.pauseButton = pf::make<pf::Button>(pf::Rect(240, 5, 30, 30));
    o.pauseButton->setTitle("暂停", pf::Control::StateNormal);
    o.stopButton = pf::make<pf::Button>(pf::Rect(280, 5, 30, 30));
    o.stopButton->setTitle("停止", pf::Control::StateNormal);
    for (auto& b : {o.playButton, o.pauseButton, o.stopButton}) b->setTitleColor(pf::Color::rgb(60, 60, 60), 0);
    o.pausedImageView = pf::make<pf::ImageView>(pf::Rect(10, 10, 20, 20));
    o.pausedImageView->setBackgroundColor(pf::Color::rgb(200, 120, 0));
    o.playingImageView = pf::make<pf::ImageView>(pf::Rect(10, 10, 20, 20));
    o.playingImageView->setBackgroundColor(pf::Color::rgb(0, 160, 80));
    // All six parts go into the content bar, not directly into the bar, so they move and clip with
    // it.
    for (const pf::Ref<pf::View>& v : std::initializer_list<pf::Ref<pf::View>>{
             o.titleLabel, o.playButton, o.pauseButton, o.stopButton, o.pausedImageView, o.playingImageView})
        o.contentBar->addSubview(v);
    addSubview(o.contentBar);
    // The parts live and die with the bar, so they may call it directly.
    auto tell = [this](void (JVPlayBarDelegate::*op)(JVPlayBarView&)) {
        // The delegate is looked up when the button fires, not when it is wired. A delegate set
        // after construction is still reached, and a tap with no delegate does nothing.
        return pf::Action::withoutTarget([this, op] {
            if (auto d = delegate()) (d.get()->*op)(*this);
        });
    };
    o.playButton->addTarget(tell(&JVPlayBarDelegate::playButtonPressedAtPlayBar), pf::Control::TouchUpInside);
    o.pauseButton->addTarget(tell(&JVPlayBarDelegate::pauseButtonPressedAtPlayBar), pf::Control::TouchUpInside);
    o.stopButton->addTarget(tell(&JVPlayBarDelegate::stopButtonPressedAtPlayBar), pf::Control::TouchUpInside);
    // The parts are handed to JVPlayBarView only after they are built and wired.
    setOutlets(o);
}

void registerPlayBar(bool on) {
    pf::ClassRegistry::registerClass(
        JVPlayBarView::kClassName, std::type_index(typeid(JVPlayBarView)), std::type_index(typeid(TestPlayBar)),
        on ? pf::ClassRegistry::Factory([] { return pf::make<TestPlayBar>(); }) : pf::ClassRegistry::Factory());
}

}  // namespace jvuitest
