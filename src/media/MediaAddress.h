// Where a sound or a film may come from. Addresses in posts, radio and video items and tool
// records are written by other users, so they play only over http or https; a local file plays
// only when it is one of the application's own voice clips (a recording, or a received clip it
// wrote), named by its path inside the application's own folders, and a regular file there (not
// a link, a FIFO or a device). Everything else plays nothing.
#pragma once

#include <optional>
#include <string>

#include "pf/foundation/Url.h"

namespace MediaAddress {

// The address as a URL when it is http or https with a host (written escaped or not).
std::optional<pf::Url> networkUrl(const std::string& address);
bool isNetworkUrl(const pf::Url& url);
// Whether the path names one of the application's own clips, as above.
bool isOwnClip(const std::string& path);

}  // namespace MediaAddress
