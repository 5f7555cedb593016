// Remote pictures in image views: the view shows the placeholder at once and the picture when
// it arrives (a 0.15 s cross-dissolve; at once from memory). Each view has at most one load: a
// new URL (or none) cancels the view's earlier load, so a reused cell never shows the picture of
// the row it showed before. A picture is decoded at the size it is shown times the screen's
// scale, never at the size the server sent: the size the load names (points; a side of 0 left
// free), else the view's own at the call, else, for a view not laid out yet, the screen's (no
// view shows more). A photo of 4096 x 4096 in a 90-point row costs 180 x 180 pixels.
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

// What a caller asks for, by name, when it needs the picture at its own size: the zooming
// viewers and the save to the album (PictureFit::whole() below this kit).
struct WholePicture {};
inline constexpr WholePicture kWholePicture{};

// The picture a download left in a file (DataEngine::downloadImageWithUrl, a gallery's), decoded
// off the main thread, on PictureDecoding::queue() (one picture at a time, so two full-size
// photos are never held at once), within every picture's limits (api/PictureLimits.h), and
// handed to `done` on the main thread as its one argument (a Ref<pf::Image>, null for a file
// that holds no picture or one past the limits). It is decoded at the size it is shown (points;
// a side of 0 left free; none at all is the screen's) times the screen's scale, covering it, or,
// fitted Inside, shown whole within it (an aspect-fit view, a message's bubble); or, asked for
// by name, at its own. A full-size photo takes longer to decode than several frames. `done` is
// an Action: once its target has gone or it was detached (a viewer closed, a page given another
// address), it is not called, and a picture still waiting for its turn is not decoded at all.
void decodeDownloadedFile(const std::string& path, pf::Action done, pf::Size shownSize,
                          pf::Image::Fitting fitting = pf::Image::Fitting::Cover);
void decodeDownloadedFile(const std::string& path, pf::Action done, WholePicture);
// The pixels a picture shown at that size in points takes on this screen.
pf::Size shownPixels(pf::Size shownSize);

}  // namespace RemoteImage
