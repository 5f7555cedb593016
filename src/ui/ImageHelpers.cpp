/*
 * Builds themed and blended images, picks tall-screen image names, and maps each avatar kind to an
 * AvatarRequest. Each JVAvatar kind asks the theme manager whether its style key is drawn round.
 * It then builds either a circle request through circledImageUrl or a rounded-square request
 * through roundCornerImageUrl, with a fixed size in points and a placeholder name. The view
 * overloads pass that request to loadAvatar, which hands the URL, the placeholder image and the
 * size to RemoteImage::setImageWithURL. The URLs are sized at the screen's scale because circle
 * and rounded pass no scale.
 */
#include "ui/ImageHelpers.h"

#include "pf/foundation/Bundle.h"
#include "pf/foundation/Text.h"
#include "pf/graphics/GraphicsContext.h"
#include "ui/Escaped.h"
#include "ui/RemoteImage.h"
#include "ui/ScreenServices.h"
#include "ui/UIImageCustomDir.h"
#include "ui/ScreenMetrics.h"
#include "ui/ThemeManager.h"
#include "pf/ui/Screen.h"

namespace Resizable {
// Gives null when the theme has no image of that name. Otherwise only the middle between the
// insets stretches and the edges keep their size.
pf::Ref<pf::Image> resizableImageNamed(const std::string& name, pf::EdgeInsets insets) {
    auto image = ScreenServices::currentThemeManager().themedImageNamed(name);
    return image ? image->resizable(insets, pf::Image::ResizingMode::Stretch) : nullptr;
}
}  // namespace Resizable

namespace Tint {
// The canvas has the image's point size at the screen's scale. The fill goes in first so that the
// luminosity blend keeps the image's brightness and takes the fill colour's hue and saturation. A
// null image gives null.
pf::Ref<pf::Image> imageWithBlendColor(const pf::Ref<const pf::Image>& image, const pf::Color& color) {
    if (!image) return nullptr;
    pf::Size size = image->size();
    auto ctx = pf::GraphicsContext::imageContext(size, ScreenMetrics::scale());
    ctx->setFillColor(color);
    ctx->fillRect({0, 0, size.width, size.height});
    ctx->drawImage(*image, {0, 0, size.width, size.height}, pf::BlendMode::Luminosity, 1.0f);
    return pf::GraphicsContext::takeImage(std::move(ctx));
}

pf::Ref<pf::Image> imageWithBlendImage(const pf::Ref<const pf::Image>& image,
                                       const pf::Ref<const pf::Image>& background) {
    // Gives null if either image is missing. The image is drawn over the whole background
    // rectangle, so an image of another size is stretched to the background's size.
    if (!image || !background) return nullptr;
    pf::Size size = background->size();
    auto ctx = pf::GraphicsContext::imageContext(size, ScreenMetrics::scale());
    ctx->drawImage(*background, {0, 0, size.width, size.height});
    ctx->drawImage(*image, {0, 0, size.width, size.height}, pf::BlendMode::Luminosity, 1.0f);
    return pf::GraphicsContext::takeImage(std::move(ctx));
}
}  // namespace Tint

namespace Retina4 {
// Compares the main screen's height in points: a 480-point screen gives false and a 568-point
// screen gives true.
bool appliesToMainScreen() { return pf::Screen::main().bounds().size.height > 480; }

std::string imageNamedH568(const std::string& name, const std::function<bool(const std::string&)>& resourceExists) {
    // Strips a trailing ".png", then puts "-568h" before "@2x" or appends "-568h@2x", so both
    // "bg.png" and "bg@2x" are checked as "bg-568h@2x". When that resource exists, every "@2x" is
    // removed and "bg-568h" is returned. Otherwise the name comes back exactly as passed, ".png"
    // included.
    std::string copy = pf::text::hasSuffix(name, ".png") ? name.substr(0, name.size() - 4) : name;
    if (auto at = copy.find("@2x"); at != std::string::npos) copy.insert(at, "-568h");
    else copy += "-568h@2x";
    // Without a callback, the main bundle is asked for a PNG resource of that name.
    bool exists = resourceExists ? resourceExists(copy) : pf::Bundle::main().pathForResource(copy, "png").has_value();
    if (exists) return pf::text::replaceOccurrences(copy, "@2x", "");
    return name;
}
}  // namespace Retina4

namespace {
// A circle whose side is given in points, with radius 0. At scale 2 a side of 25 asks for a 50 by
// 50 image and adds k5_circle=1.
AvatarRequest circle(const std::string& url, float side, const char* placeholder) {
    return {true, {side, side}, 0, placeholder, RemoteImage::circledImageUrl(url, {side, side})};
}
// A rounded square that is never cropped, so k5_crop=0. The radius is in points times the screen
// scale, so a radius of 3 at scale 2 writes k5_radius=6.
AvatarRequest rounded(const std::string& url, pf::Size size, float radius, const char* placeholder) {
    return {false, size, radius, placeholder, RemoteImage::roundCornerImageUrl(url, size, radius, false)};
}
// The theme decides per style key. "TimelineUserIcon" governs the user, notice, square, account,
// source and profile avatars, and "SubjectIcon" governs only the subject avatar.
bool round(const char* styleKey) { return ScreenServices::currentThemeManager().isRoundImage(styleKey); }
}  // namespace

namespace JVAvatar {
AvatarRequest setUserAvatar(const std::string& url) {
    return round("TimelineUserIcon") ? setUserRoundAvatar(url) : rounded(url, {30, 30}, 3, "user_avatar_default_60");
}
AvatarRequest setUserRoundAvatar(const std::string& url) { return circle(url, 25, "user_avatar_default_60"); }
AvatarRequest setUserAvatarOfNotice(const std::string& url) {
    return round("TimelineUserIcon") ? circle(url, 28, "msg_sys_avatar") : rounded(url, {30, 30}, 3, "msg_sys_avatar");
}
AvatarRequest setSquareUserAvatar(const std::string& url) {
    return round("TimelineUserIcon") ? circle(url, 73, "user_avatar_default_150")
                                     : rounded(url, {75, 75}, 3, "user_avatar_default_150");
}
AvatarRequest setAccountAvatar(const std::string& url) {
    return round("TimelineUserIcon") ? circle(url, 25, "user_avatar_default_150")
                                     : rounded(url, {25, 25}, 3, "user_avatar_default_50");
}
AvatarRequest setSourceAvatar(const std::string& url) {
    return round("TimelineUserIcon") ? circle(url, 25, "user_avatar_default_60")
                                     : rounded(url, {30, 30}, 3, "user_avatar_default_60");
}
AvatarRequest setSubjectAvatar(const std::string& url) {
    // The fallback is the rounded-corner subject request, so both subject calls share the 27-point
    // square with radius 1 when the theme is not round.
    return round("SubjectIcon") ? circle(url, 25, "theme_avatar_default") : setSubjectRoundCornerAvatar(url);
}
AvatarRequest setSubjectRoundCornerAvatar(const std::string& url) {
    return rounded(url, {27, 27}, 1, "theme_avatar_default");
}
AvatarRequest setProfileAvatar(const std::string& url) {
    return round("TimelineUserIcon") ? circle(url, 73, "user_avatar_default_150")
                                     : rounded(url, {75, 75}, 5, "user_avatar_default_150");
}
// The tool and news kinds never consult the theme and are always rounded squares.
AvatarRequest setToolAvatar(const std::string& url) { return rounded(url, {46, 46}, 3, "photo_default_timeline"); }
AvatarRequest setNewsToolAvatar(const std::string& url) { return rounded(url, {33, 33}, 3, "photo_default_tool"); }
AvatarRequest setNewsGameAvatar(const std::string& url) { return rounded(url, {57, 58}, 3, "photo_default_timeline"); }

// The request's url is empty when the address is empty or is not http or https after sizing, and
// the placeholder is still passed along. The size goes on in points.
void loadAvatar(const pf::Ref<pf::ImageView>& view, const AvatarRequest& request) {
    RemoteImage::setImageWithURL(view, request.url, CustomDir::imageWithFileName(request.placeholder), 0, request.size);
}
// Each view overload only builds the matching request and loads it, so a change of size, radius or
// placeholder belongs in the request builder above.
void setUserAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url) { loadAvatar(view, setUserAvatar(url)); }
void setUserRoundAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url) {
    loadAvatar(view, setUserRoundAvatar(url));
}
void setUserAvatarOfNotice(const pf::Ref<pf::ImageView>& view, const std::string& url) {
    loadAvatar(view, setUserAvatarOfNotice(url));
}
void setSquareUserAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url) {
    loadAvatar(view, setSquareUserAvatar(url));
}
void setAccountAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url) {
    loadAvatar(view, setAccountAvatar(url));
}
void setSourceAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url) {
    loadAvatar(view, setSourceAvatar(url));
}
void setSubjectAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url) {
    loadAvatar(view, setSubjectAvatar(url));
}
void setSubjectRoundCornerAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url) {
    loadAvatar(view, setSubjectRoundCornerAvatar(url));
}
void setProfileAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url) {
    loadAvatar(view, setProfileAvatar(url));
}
void setToolAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url) { loadAvatar(view, setToolAvatar(url)); }
void setNewsToolAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url) {
    loadAvatar(view, setNewsToolAvatar(url));
}
void setNewsGameAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url) {
    loadAvatar(view, setNewsGameAvatar(url));
}
}  // namespace JVAvatar
