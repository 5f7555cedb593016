// What one picture from outside may cost, whichever way it comes: the list pictures
// (WebImageDownloader), the hub's picture downloads (downloadImageWithUrl: the cover, the
// full-screen viewer, shares, albums, avatars, message pictures) and the galleries' downloads. A
// picture is at most kMaxBytes (8 MiB, as an API reply) on the wire and on disk, and kMaxPixels
// (16 million, 64 MiB decoded); past either it fails alone, as any failed picture does, so an
// endless or enormous address costs no one their memory or their disk.
#pragma once

#include <cstdint>

namespace PictureLimits {

inline constexpr int64_t kMaxBytes = int64_t(8) << 20;
inline constexpr int64_t kMaxPixels = int64_t(16) << 20;

}  // namespace PictureLimits
