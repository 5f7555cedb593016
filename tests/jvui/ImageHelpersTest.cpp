/*
 * Checks the image helpers against the built-in theme and the bundled resources: picking a
 * tall-screen variant of a resource name, building avatar requests, tinting by luminosity, loading
 * themed and stretchable images, and the sizes of the app's own artwork. Every test but the tint
 * one reads the theme through ScreenServices::currentThemeManager(), so they all see the same
 * theme.
 */
#include <gtest/gtest.h>

#include <set>

#include "ui/ImageHelpers.h"
#include "ui/ImageServiceConfiguration.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

TEST(ImageHelpers, TallScreenNames) {
    std::set<std::string> resources = {"bg-568h@2x", "splash-568h@2x"};
    // Stands in for the resource lookup: only the two tall names listed above are found.
    auto exists = [&](const std::string& n) { return resources.count(n) > 0; };
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"bg", "bg-568h"},  {"bg.png", "bg-568h"},      {"bg@2x", "bg-568h"}, {"splash@2x.png", "splash-568h"},
        {"other", "other"}, {"other.png", "other.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(Retina4::imageNamedH568(c.in, exists), c.out) << c.in;
    EXPECT_TRUE(Retina4::appliesToMainScreen());
}

TEST(ImageHelpers, AvatarRequestsFollowTheAvatarStyle) {
    // The built-in theme draws user avatars round and subject icons as rounded squares.
    ASSERT_TRUE(ScreenServices::currentThemeManager().isRoundImage("TimelineUserIcon"));
    ASSERT_FALSE(ScreenServices::currentThemeManager().isRoundImage("SubjectIcon"));
    // The expected queries are twice the point size: 25 x 25 points asks for resize=50y50, and 27
    // x 27 asks for 54y54. Round styles add k5_circle=1, while square ones add k5_crop=0 and a
    // k5_radius.
    std::string url = ObjectStorageImageHost() + "u.jpg";
    auto user = JVAvatar::setUserAvatar(url);
    EXPECT_TRUE(user.circle);
    EXPECT_EQ(user.size, pf::Size(25, 25));
    EXPECT_EQ(user.placeholder, "user_avatar_default_60");
    ASSERT_TRUE(user.url);
    EXPECT_EQ(user.url->absoluteString(), url + "?resize=50y50&k5_circle=1");

    auto account = JVAvatar::setAccountAvatar(url);
    EXPECT_EQ(account.placeholder, "user_avatar_default_150");
    auto subject = JVAvatar::setSubjectAvatar(url);
    EXPECT_FALSE(subject.circle);
    EXPECT_EQ(subject.size, pf::Size(27, 27));
    EXPECT_EQ(subject.url->absoluteString(), url + "?resize=54y54&k5_crop=0&k5_radius=2");
    auto game = JVAvatar::setNewsGameAvatar(url);
    EXPECT_EQ(game.size, pf::Size(57, 58));
    EXPECT_EQ(game.radius, 3.0f);
    // An empty address gives an avatar with no URL.
    EXPECT_FALSE(JVAvatar::setToolAvatar("").url);
    // The second argument does not change the result, which must equal the user avatar built
    // above.
    EXPECT_EQ(ScreenServices::currentThemeManager().creatAvatar(url, "ignored"), user);
}

TEST(ImageHelpers, LuminosityTints) {
    auto grey = pf::Image::filled({4, 4}, 2, 128, 128, 128);
    // Blending grey with red keeps the grey's lightness and takes the red's hue. So red must
    // clearly lead, green must equal blue, and the result must be opaque.
    auto tinted = Tint::imageWithBlendColor(grey, pf::Color::rgb(255, 0, 0));
    ASSERT_TRUE(tinted);
    EXPECT_EQ(tinted->size(), pf::Size(4, 4));
    auto p = tinted->pixelAt(2, 2);
    EXPECT_GT(p.r, p.g + 40) << "the colour's hue";
    EXPECT_EQ(p.g, p.b);
    EXPECT_EQ(p.a, 255);

    auto background = pf::Image::filled({8, 2}, 1, 0, 0, 255);
    // The result takes the background's 8 x 2 size, not the grey's 4 x 4, and the blue hue shows
    // through. A null background gives no image.
    auto onImage = Tint::imageWithBlendImage(grey, background);
    ASSERT_TRUE(onImage);
    EXPECT_EQ(onImage->size(), pf::Size(8, 2)) << "the background's size";
    auto q = onImage->pixelAt(3, 1);
    EXPECT_GT(q.b, q.r + 40);
    EXPECT_FALSE(Tint::imageWithBlendImage(grey, nullptr));
}

TEST(ImageHelpers, ThemedImagesFromResources) {
    auto face = ScreenServices::currentThemeManager().themedImageNamed("emo_smile_t");
    ASSERT_TRUE(face);
    EXPECT_EQ(face->size(), pf::Size(16, 16));
    // A name that climbs out of the resource folder is refused, just as a missing one is.
    EXPECT_FALSE(ScreenServices::currentThemeManager().themedImageNamed("../Info"));
    EXPECT_FALSE(ScreenServices::currentThemeManager().themedImageNamed("no_such_image"));
    auto stretched = Resizable::resizableImageNamed("emo_smile_t", {4, 4, 4, 4});
    ASSERT_TRUE(stretched);
    EXPECT_TRUE(stretched->isResizable());
}

// Sizes are in points and cover attachment badges, link buttons and avatar placeholders.
TEST(ImageHelpers, OwnArtworkForAttachmentsAndPlaceholders) {
    const struct {
        const char* name;
        float width, height;
    } cases[] = {
        {"icon_image.png", 42, 18}, {"video.png", 42, 18},
        {"icon_audio.png", 42, 18}, {"button_link.png", 62, 18},
        {"icon_game.png", 16, 16},  {"user_avatar_default_60", 30, 30},
        {"msg_sys_avatar", 30, 30}, {"theme_avatar_default", 27, 27},
    };
    for (const auto& c : cases) {
        auto image = ScreenServices::currentThemeManager().themedImageNamed(c.name);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->size(), pf::Size(c.width, c.height)) << c.name;
    }
}
