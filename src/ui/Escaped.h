// Image URLs from server texts. Every server image is requested at the pixel size of the view
// that shows it: object-storage images with a "resize" query parameter, all others through the
// resizing CDN with the size in the path. Also the query-parameter lookup the downloader reads
// its effect parameters ("k5_circle", "k5_radius", "k5_crop", "k5_qr") with.
//
//   Escaped::imageURLWithUnescapedString(user.avatar, {50, 50});   // 100 x 100 pixels at scale 2
#pragma once

#include <optional>
#include <string>

#include "pf/foundation/Url.h"
#include "pf/graphics/Geometry.h"

namespace Escaped {

// Trimmed and percent-escaped as the phone escaped URLs; nothing for an empty text.
std::optional<pf::Url> URLWithUnescapedString(const std::string& text);
// The sized URL; size in points, times the screen's scale (or the scale given). Only web images
// are fetched: a text with another scheme gives nothing.
std::optional<pf::Url> imageURLWithUnescapedString(const std::string& text, pf::Size size, float scale = 0);
// The resizing CDN's form of a plain-http image address with the size in pixels in its path;
// any other text comes back unchanged.
std::string resizingCdnUrl(const std::string& text, pf::Size pixels);
// The decoded value of the first "name=" that starts the text or follows "?", "&" or "#".
std::optional<std::string> paramterWithName(const pf::Url& url, const std::string& name);
std::optional<std::string> paramValueFromUrl(const std::string& urlText, const std::string& name);

// Whether a URL that came with content (a link token, a button's URL) may be opened: only
// http, https and the application's own scheme; never javascript:, file: or data:.
bool isAllowedContentURL(const std::string& url);
constexpr const char* kApplicationURLScheme = "k5community";

}  // namespace Escaped

namespace RemoteImage {

// The sized URL text without escaping; the object-storage form writes "resize=WyH" with a "y".
std::optional<std::string> sizeFixedUrl(const std::string& text, pf::Size size, float scale = 0);
// The URL the circle loader requests.
std::optional<pf::Url> circledImageUrl(const std::string& text, pf::Size size, float scale = 0);
// The URL the rounded-corner loader requests: radius in points (times the scale), crop 0 or 1.
std::optional<pf::Url> roundCornerImageUrl(const std::string& text, pf::Size size, float radius, bool crop,
                                           float scale = 0);
// The URL the composed-picture loader requests: the themed image's name in "k5_qr".
std::optional<pf::Url> qrImageUrl(const pf::Url& url, const std::string& qrImageName);

}  // namespace RemoteImage
