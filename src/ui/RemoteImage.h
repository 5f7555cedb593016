// Remote pictures in image views: the view shows the placeholder at once and the picture when
// it arrives (a 0.15 s cross-dissolve; at once from memory). Each view has at most one load: a
// new URL (or none) cancels the view's earlier load, so a reused cell never shows the picture of
// the row it showed before. A load that names the size its picture is shown at (points; a side
// of 0 left free) gets the picture decoded at that size times the screen's scale, not at the
// size the server sent: a photo of 4096 x 4096 in a 90-point row costs 180 x 180 pixels.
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
#include "pf/runtime/Action.h"
#include "pf/ui/ImageView.h"

namespace RemoteImage {

constexpr double kCrossDissolve = 0.15;

void setImageWithURL(const pf::Ref<pf::ImageView>& view, const std::optional<pf::Url>& url,
                     pf::Ref<const pf::Image> placeholder = nullptr, uint32_t options = 0, pf::Size shownSize = {});
// The sized URL of the text (Escaped::imageURLWithUnescapedString) for a picture shown at that
// size in points, decoded at it.
void setSizedImageWithUrl(const pf::Ref<pf::ImageView>& view, const std::string& url, pf::Size shownSize,
                          pf::Ref<const pf::Image> placeholder = nullptr);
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
// as for a file that holds no picture. With a shown size (points; a side of 0 left free) it is
// decoded at that size times the screen's scale; without one, at its own (the viewers').
pf::Ref<pf::Image> imageWithDownloadedFile(const std::string& path, pf::Size shownSize = {});
// The same picture decoded off the main thread, on the downloads' decoding queue (one picture at
// a time, so two full-size photos are never held at once), and handed to `done` on the main
// thread as its one argument (a Ref<pf::Image>, null when the file holds none). A full-size photo
// takes longer to decode than several frames. `done` is an Action: once its target has gone or it
// was detached (a viewer closed, a page given another address), it is not called, and a picture
// still waiting for its turn is not decoded at all.
void decodeDownloadedFile(const std::string& path, pf::Action done, pf::Size shownSize = {});
// The pixels a picture shown at that size in points takes on this screen.
pf::Size shownPixels(pf::Size shownSize);

}  // namespace RemoteImage
