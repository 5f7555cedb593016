// The media and special buttons: the clip button's playing icon, the radio bar's scroll on the
// clock and its guards, the framed thumbnail, and the special entry with and without picture.
#include <gtest/gtest.h>

#include "support/ui/UiDriver.h"
#include "timeline/TimelineTheme.h"
#include "timeline/widgets/PhotoBorderView.h"
#include "timeline/widgets/RadioButton.h"
#include "timeline/widgets/RecordButton.h"
#include "timeline/widgets/SpecialButton.h"

// Tests the media widgets inside a UiDriver window, whose clock the tests move forward by hand.
// The record button's playing icon cycles three speaker images and then rests on the first one.
// The radio bar's title scroll runs only while isPlaying is set, wraps to the left edge, and
// leaves no timer once the bar is gone. The framed thumbnail insets its picture by the border
// width and forwards taps. The special entry lays out its title with or without a picture and
// keeps a single bottom line.
TEST(RecordButton, PlayingIconCyclesThreeSpeakersAndRestsOnTheFirst) {
    pftest::UiDriver ui;
    auto button = pf::make<RecordButton>(pf::Rect(15, 100, 45, 28));
    ui.window().addSubview(button);
    button->startAnimation();
    EXPECT_TRUE(button->isAnimating());
    const auto& frames = button->imageView()->animationImages();
    ASSERT_EQ(frames.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frames[size_t(i)], TimelineTheme::image("icon_speaker_" + std::to_string(i + 1)));
    EXPECT_DOUBLE_EQ(button->imageView()->animationDuration(), 1.0);
    button->stopAnimation();
    EXPECT_FALSE(button->isAnimating());
    EXPECT_TRUE(button->imageView()->animationImages().empty());
    // After stopping, the normal-state image goes back to the first frame.
    EXPECT_EQ(button->imageForState(pf::Control::StateNormal), TimelineTheme::image("icon_speaker_1"));
    // A pattern of its own: the name itself, then "%@_2" and "%@_3" of it.
    button->setImagesName("home_iconHeart");
    button->stopAnimation();
    EXPECT_EQ(button->imageForState(pf::Control::StateNormal), TimelineTheme::image("home_iconHeart"));
}

TEST(RadioButton, ScrollRunsOnlyWhilePlaying) {
    pftest::UiDriver ui;
    auto bar = pf::make<RadioButton>(pf::Rect(10, 100, 280, 35));
    ui.window().addSubview(bar);
    ui.layout();
    // Expected layout in a 280-wide bar: the title area starts at x 30 and is 190 wide, and the
    // switch sits at x 244.
    EXPECT_EQ(bar->titleView()->frame(), pf::Rect(30, 7, 190, 21));
    EXPECT_EQ(bar->swithButton()->frame(), pf::Rect(244, 2.5f, 31, 30));

    // While the bar is not playing, start is a no-op and stop only has an effect when not playing.
    bar->startAnimation();  // not playing: nothing starts
    EXPECT_FALSE(bar->isScrolling());
    bar->setIsPlaying(true);
    bar->startAnimation();
    EXPECT_TRUE(bar->isScrolling());
    EXPECT_TRUE(bar->swithButton()->isSelected());
    bar->stopAnimation();  // still playing: nothing stops
    EXPECT_TRUE(bar->isScrolling());
    // After one second of the clock, the title is expected at x 10.
    ui.advance(1.0);
    EXPECT_FLOAT_EQ(bar->radioTitle()->frame().origin.x, 10);
    // The title is placed at x 191, past its own width of 190, so the next tick has to wrap it to
    // x 0.
    bar->radioTitle()->setFrame(pf::Rect(191, 0, 190, 21));
    ui.advance(0.5);
    EXPECT_FLOAT_EQ(bar->radioTitle()->frame().origin.x, 0) << "past its width it starts again at the left";

    // Not playing any more: start only stops the running timer; stop puts the title back.
    bar->setIsPlaying(false);
    bar->startAnimation();
    EXPECT_FALSE(bar->isScrolling());
    ui.advance(0.5);
    bar->stopAnimation();
    EXPECT_FLOAT_EQ(bar->radioTitle()->frame().origin.x, 0);
    EXPECT_FALSE(bar->swithButton()->isSelected());
}

// A bar released while its timer runs must expire, so the timer does not keep it alive. Advancing
// two seconds afterwards checks that no tick reaches it.
TEST(RadioButton, ABarThatIsGoneLeavesNoTimer) {
    pftest::UiDriver ui;
    pf::Weak<RadioButton> weak;
    {
        auto bar = pf::make<RadioButton>(pf::Rect(0, 0, 280, 35));
        bar->setIsPlaying(true);
        bar->startAnimation();
        weak = bar;
    }
    EXPECT_TRUE(weak.expired());
    ui.advance(2);
}

TEST(PhotoBorderView, PictureSitsInsideTheFrameAndTapsReachTheDelegate) {
    struct Delegate : pf::Object, PhotoBorderViewDelegate {
        pf::Ref<pf::ImageView> tapped;
        void imageButtonPressed(const pf::Ref<pf::ImageView>& v) override { tapped = v; }
    };
    pftest::UiDriver ui;
    auto thumb = pf::make<PhotoBorderView>(pf::Rect(15, 100, 96, 96));
    auto delegate = pf::make<Delegate>();
    thumb->setDelegate(delegate);
    ui.window().addSubview(thumb);
    // A border of 3 insets the picture to (3, 3) with size 96 − 2 × 3 = 90. The cover button spans
    // the full 96 points and is what takes the tap.
    thumb->setBorderWidth(3);
    EXPECT_EQ(thumb->imageView()->frame(), pf::Rect(3, 3, 90, 90));
    EXPECT_EQ(thumb->coverButton()->frame(), pf::Rect(0, 0, 96, 96));
    ASSERT_TRUE(ui.tap(thumb));
    EXPECT_EQ(delegate->tapped, thumb->imageView());
}

// The narrow 57-point button has no picture and no line, and its title fills it. The 310-point
// entry gets a 233-wide title next to a picture. Without a URL the picture is hidden and the title
// widens to 290, which is 310 − 2 × 10.
TEST(SpecialButton, EntryWithAndWithoutPicture) {
    auto narrow = pf::make<SpecialButton>(pf::Rect(0, 0, 57, 45));
    EXPECT_FALSE(narrow->itemImage());
    EXPECT_FALSE(narrow->lineImage());
    EXPECT_EQ(narrow->specialTitle()->frame(), pf::Rect(0, 0, 57, 45));

    auto entry = pf::make<SpecialButton>(pf::Rect(0, 0, 310, 45));
    entry->customInitWithTitle("小组赛回顾", std::string("http://img.example/1.jpg"));
    EXPECT_FALSE(entry->itemImage()->isHidden());
    EXPECT_EQ(entry->specialTitle()->frame(), pf::Rect(10, 12, 233, 21));
    entry->customInitWithTitle("八强预测", std::nullopt);
    EXPECT_TRUE(entry->itemImage()->isHidden());
    EXPECT_EQ(entry->specialTitle()->frame(), pf::Rect(10, 12, 290, 21));
    EXPECT_EQ(entry->specialTitle()->text(), "八强预测");

    // Calling setIsLast(true) twice must still leave exactly one bottom line, at y 45, inset 1
    // point on each side (308 = 310 − 2). setIsLast(false) removes it.
    entry->setIsLast(true);
    entry->setIsLast(true);
    int lines = 0;
    for (const auto& v : entry->subviews()) lines += v->tag() == SpecialButton::kBottomLineTag;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(entry->viewWithTag(SpecialButton::kBottomLineTag)->frame(), pf::Rect(1, 45, 308, 1));
    entry->setIsLast(false);
    EXPECT_FALSE(entry->viewWithTag(SpecialButton::kBottomLineTag));
}
