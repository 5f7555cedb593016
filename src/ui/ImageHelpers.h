// Small image helpers many screens share: stretchable themed images, luminosity tints, the
// preference for tall-screen ("-568h") variants on tall phones, and the avatar requests that
// turn a user's, source's, subject's or tool's image URL into a circle or a rounded square of a
// fixed size with a themed placeholder, following the theme's avatar style.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "pf/foundation/Url.h"
#include "pf/graphics/Color.h"
#include "pf/graphics/Geometry.h"
#include "pf/graphics/Image.h"
#include "pf/ui/ImageView.h"

namespace Resizable {
// The themed image, drawn in nine slices with the insets (the name is passed on as it is).
pf::Ref<pf::Image> resizableImageNamed(const std::string& name, pf::EdgeInsets insets);
}  // namespace Resizable

namespace Tint {
// This image drawn with the luminosity blend over a fill of the colour, at the screen's scale.
pf::Ref<pf::Image> imageWithBlendColor(const pf::Ref<const pf::Image>& image, const pf::Color& color);
// This image drawn with the luminosity blend over the background, at the background's size: the
// background's hue and saturation with this image's brightness.
pf::Ref<pf::Image> imageWithBlendImage(const pf::Ref<const pf::Image>& image,
                                       const pf::Ref<const pf::Image>& background);
}  // namespace Tint

namespace Retina4 {
// Whether named-image lookups go through the tall-screen rule: on a screen taller than 480.
bool appliesToMainScreen();
// The name a named-image lookup asks for under the tall-screen rule: "name-568h" (before any
// "@2x") when a PNG resource "name-568h@2x" exists, else the name unchanged.
std::string imageNamedH568(const std::string& name,
                           const std::function<bool(const std::string& pngName)>& resourceExists = {});
}  // namespace Retina4

// What an avatar loader requests: a circle or a rounded square of a fixed size in points.
struct AvatarRequest {
    bool circle = false;
    pf::Size size;
    float radius = 0;            // points, for rounded squares
    std::string placeholder;     // themed image name
    std::optional<pf::Url> url;  // the sized URL with its effect parameters
    bool operator==(const AvatarRequest&) const = default;
};

namespace JVAvatar {
AvatarRequest setUserAvatar(const std::string& url);
AvatarRequest setUserRoundAvatar(const std::string& url);
AvatarRequest setUserAvatarOfNotice(const std::string& url);
AvatarRequest setSquareUserAvatar(const std::string& url);
AvatarRequest setAccountAvatar(const std::string& url);
AvatarRequest setSourceAvatar(const std::string& url);
AvatarRequest setSubjectAvatar(const std::string& url);
AvatarRequest setSubjectRoundCornerAvatar(const std::string& url);
AvatarRequest setProfileAvatar(const std::string& url);
AvatarRequest setToolAvatar(const std::string& url);
AvatarRequest setNewsToolAvatar(const std::string& url);
AvatarRequest setNewsGameAvatar(const std::string& url);

// The same requests loaded into an image view: its themed placeholder at once, the picture when
// it arrives (a new request cancels the view's earlier one).
void loadAvatar(const pf::Ref<pf::ImageView>& view, const AvatarRequest& request);
void setUserAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url);
void setUserRoundAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url);
void setUserAvatarOfNotice(const pf::Ref<pf::ImageView>& view, const std::string& url);
void setSquareUserAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url);
void setAccountAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url);
void setSourceAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url);
void setSubjectAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url);
void setSubjectRoundCornerAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url);
void setProfileAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url);
void setToolAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url);
void setNewsToolAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url);
void setNewsGameAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url);
}  // namespace JVAvatar
