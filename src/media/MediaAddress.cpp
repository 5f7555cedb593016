/*
 * Decides whether a media address may be played: a network URL must parse, have a host and use
 * http or https in any letter case. A local path must resolve, after its dot segments and links
 * are resolved, to a regular file under the application-support or caches folder.
 */
#include "media/MediaAddress.h"

#include <sys/stat.h>

#include <filesystem>

#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "pf/foundation/Text.h"
#include "ui/Escaped.h"

namespace MediaAddress {

bool isNetworkUrl(const pf::Url& url) {
    // The scheme is compared in lower case, so "HTTPS" is accepted as well.
    if (!url.isValid() || url.host().empty()) return false;
    const std::string scheme = pf::text::toLower(url.scheme());
    return scheme == "http" || scheme == "https";
}

std::optional<pf::Url> networkUrl(const std::string& address) {
    auto url = Escaped::URLWithUnescapedString(address);
    if (!url || !isNetworkUrl(*url)) return std::nullopt;
    return url;
}

bool isOwnClip(const std::string& path) {
    // Only absolute paths are considered; a relative path could resolve against any working
    // directory.
    if (path.empty() || path[0] != '/') return false;
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
    if (ec || real.empty()) return false;
    struct stat st;
    // Directories, FIFOs and devices are refused, as are paths that cannot be examined.
    if (::lstat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Recordings, drafts' clips and received clips are kept in application support; the
    // unsaved recording of the write screen in the caches.
    for (const std::string& root : {ZVSandbox::appSupportPath(), ZVSandbox::libCachePath()}) {
        const std::filesystem::path base = std::filesystem::weakly_canonical(root, ec);
        if (ec || base.empty()) continue;
        // The trailing slash makes a folder such as ".../SupportX" fail to match ".../Support",
        // and makes the root itself fail to count as a clip.
        const std::string b = base.string() + "/";
        if (real.string().compare(0, b.size(), b) == 0) return true;
    }
    return false;
}

}  // namespace MediaAddress
