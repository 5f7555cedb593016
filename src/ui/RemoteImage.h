// Remote pictures in image views: the view shows the placeholder at once and the picture when
// it arrives (a 0.15 s cross-dissolve; at once from memory). Each view has at most one load: a
// new URL (or none) cancels the view's earlier load, so a reused cell never shows the picture of
// the row it showed before.
//
//   RemoteImage::setImageWithURL(cover, Escaped::imageURLWithUnescapedString(url, {290, 160}),
//                                JVUI::defaultImageOfSize({290, 160}));
//   RemoteImage::setCircledImageWithUrl(avatar, user->avatar(), {25, 25}, placeholder);
//
// Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pf/foundation/Url.h"
#include "pf/graphics/Image.h"
#include "pf/ui/ImageView.h"

namespace RemoteImage {

constexpr double kCrossDissolve = 0.15;

void setImageWithURL(const pf::Ref<pf::ImageView>& view, const std::optional<pf::Url>& url,
                     pf::Ref<const pf::Image> placeholder = nullptr, uint32_t options = 0);
// The sized URL of the text (size in points) with the circle request.
void setCircledImageWithUrl(const pf::Ref<pf::ImageView>& view, const std::string& url, pf::Size size,
                            pf::Ref<const pf::Image> placeholder);
// The sized URL with the rounded-corner request (radius in points).
void setRoundCornerImageWithUrl(const pf::Ref<pf::ImageView>& view, const std::string& url, pf::Size size, float radius,
                                bool crop, pf::Ref<const pf::Image> placeholder);
// The URL with the themed image of the name stacked below the picture.
void setQRImageWithURL(const pf::Ref<pf::ImageView>& view, const pf::Url& url, const std::string& qrImageName,
                       pf::Ref<const pf::Image> placeholder);
// The resizing-CDN form of the text with the size as given.
void setImageWithURL(const pf::Ref<pf::ImageView>& view, const std::string& url, pf::Size imageSize,
                     pf::Ref<const pf::Image> placeholder = nullptr);
void cancelCurrentImageLoad(const pf::Ref<pf::ImageView>& view);
// Loads still waiting (tests).
size_t pendingLoads();

// The picture a download left in a file (DataEngine::downloadImageWithUrl, a gallery's), decoded
// within every picture's limits (api/PictureLimits.h): null for a file or a picture past them,
// as for a file that holds no picture.
pf::Ref<pf::Image> imageWithDownloadedFile(const std::string& path);

}  // namespace RemoteImage
