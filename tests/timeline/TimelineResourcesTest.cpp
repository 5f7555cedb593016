// Every image the timeline's cells and widgets name is one of our drawings, the PK buttons'
// texts are readable on them, and the avatar ring leaves the card around it showing. (That every
// theme key they read has a value is checked for the whole source at once: ThemeKeysTest.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "timeline/TimelineTheme.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

TEST(TimelineResources, EveryImageIsOneOfOurDrawings) {
    // A list of names reads as filled lines; the formatter would give each name a line of its own.
    // clang-format off
    const char* const names[] = {
        "audioBox", "bg_live_title", "button_videoPlay", "draft_bar_botton", "form_checkbox.png",
        "form_checkbox_checked.png", "home_btn_blue", "home_btn_blue_voted", "home_btn_fav",
        "home_btn_fav_highlighted", "home_btn_red", "home_btn_red_voted", "home_btn_skyblue",
        "home_btn_skyblue_highlighted", "home_horizonal_line", "home_iconClock", "home_iconComment", "home_iconHeart",
        "home_iconHeart_highlinghted", "home_iconTrans", "home_iconV", "home_iconVS", "home_list_Bg",
        "home_list_Bg_press", "home_list_headerBg", "home_list_headerBg_press", "home_photoBorder",
        "home_progressbar", "home_radioBg", "home_radioSwitcher_off", "home_radioSwitcher_on", "home_tips_game",
        "home_tips_synthesize", "home_vertical_line", "icon_playMini", "icon_speaker_1", "icon_speaker_2",
        "icon_speaker_3", "icon_top", "label_press", "msg_likedBg", "photoHead_default", "photo_default_bg",
        "photo_default_timeline", "photoset_default", "pk_win", "queryBox", "specialArrow", "special_photoDefault",
        "square_horisonSeperator", "tool_video_arrow", "user_avatar_default_60", "user_borderTimeline",
    };
    // clang-format on
    for (const char* name : names) EXPECT_TRUE(TimelineTheme::image(name)) << name;
}

namespace {

double luminance(double r, double g, double b) {
    auto lin = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

}  // namespace

// The PK buttons' words and counts stand out from the blue and red they are drawn on, before the
// vote (strong colours) and after it (pale ones): a contrast of at least 3 to 1, as for large text.
TEST(TimelineResources, PkButtonTextsAreReadableOnTheirButtons) {
    const struct {
        const char* image;
        const char* textKey;
    } cases[] = {
        {"home_btn_blue", "kNewsPkButtonTextColor"},
        {"home_btn_blue", "kNewsPkAButtonNumberColor"},
        {"home_btn_red", "kNewsPkButtonTextColor"},
        {"home_btn_red", "kNewsPkBButtonNumberColor"},
        {"home_btn_blue_voted", "kNewsPkAVotedButtonTextColor"},
        {"home_btn_blue_voted", "kNewsPkVotedButtonNumberColor"},
        {"home_btn_red_voted", "kNewsPkBVotedButtonTextColor"},
        {"home_btn_red_voted", "kNewsPkVotedButtonNumberColor"},
    };
    auto& theme = ScreenServices::currentThemeManager();
    for (const auto& c : cases) {
        auto image = TimelineTheme::image(c.image);
        ASSERT_TRUE(image) << c.image;
        const auto fill = image->pixelAt(image->pixelWidth() / 2, image->pixelHeight() / 2);
        const pf::Color text = theme.getColorDicWithKey(c.textKey);
        const double a = luminance(fill.r / 255.0, fill.g / 255.0, fill.b / 255.0);
        const double b = luminance(text.red, text.green, text.blue);
        const double contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
        EXPECT_GE(contrast, 3.0) << c.textKey << " on " << c.image;
    }
}

// The ring laid over a round avatar shows the card it lies on outside its circle (a row on a grey
// card must not show white corners) and rims the avatar inside it.
TEST(TimelineResources, TheAvatarRingIsClearOutsideItsCircle) {
    auto ring = TimelineTheme::image("user_borderTimeline");
    ASSERT_TRUE(ring);
    const int side = ring->pixelWidth();
    ASSERT_EQ(ring->pixelHeight(), side);
    const float centre = side / 2.f;
    int outside = 0, shownOutside = 0, rim = 0, shownOnRim = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // The pixel's nearest point to the centre: a pixel cut by the circle's edge is not outside.
            const float dx = std::max(std::abs(x + 0.5f - centre) - 0.5f, 0.f);
            const float dy = std::max(std::abs(y + 0.5f - centre) - 0.5f, 0.f);
            const float d = std::hypot(x + 0.5f - centre, y + 0.5f - centre);
            const int alpha = ring->pixelAt(x, y).a;
            if (std::hypot(dx, dy) >= centre) {
                ++outside;
                shownOutside += alpha > 0;
            } else if (d > centre * 0.9f && d < centre * 0.97f) {
                ++rim;
                shownOnRim += alpha >= 200;
            }
        }
    ASSERT_GT(outside, 0);
    EXPECT_EQ(shownOutside, 0) << "of " << outside << " pixels outside the circle";
    EXPECT_EQ(shownOnRim, rim);
}
