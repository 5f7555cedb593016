#include "ui/StringAdditions.h"

#include <cmath>

#include "pf/foundation/Crypto.h"
#include "pf/foundation/DateFormat.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/Clock.h"
#include "ui/ImageServiceConfiguration.h"

namespace Additions {

std::optional<std::string> MD5(const std::string& text) {
    std::string_view bytes(text.c_str());  // up to the first NUL, as a C string was hashed
    if (text.empty()) return std::nullopt;
    return pf::Crypto::md5Hex(bytes);
}

std::string URLEncode(const std::string& text) {
    return pf::text::percentEncode(text, pf::text::AllowedCharacters::urlQueryValue());
}

std::optional<std::string> URLEncodeWithEncoding(const std::string&, int) { return std::nullopt; }

std::string formatedDateString(int64_t milliseconds) {
    double now = pf::Clock::current().now().timeIntervalSince1970();
    int64_t then = milliseconds / 1000;
    double elapsed = now - double(then);
    if (elapsed <= 0) return "刚刚";
    int64_t n = int64_t(std::trunc(elapsed));
    if (n >= 345600) {
        // One formatter for the life of the process, as the list cells format many dates.
        static const pf::DateFormat formatter("yyyy-MM-dd");
        return formatter.format(pf::Date(double(then)));
    }
    if (n >= 86400) return pf::format("%d天前", int(n / 86400));
    if (n >= 3600) return pf::format("%d小时前", int(n / 3600));
    if (n >= 60) return pf::format("%d分钟前", int(n / 60));
    return "刚刚";
}

std::string dateWithTimestamp(int64_t seconds) {
    auto c = pf::DateFormat::components(pf::Date(double(seconds)));
    return pf::format("%d月%d日", c.month, c.day);
}

namespace {
// The host's address under either scheme: an https deployment still knows its http links.
bool onHost(const std::string& lowerText, const std::string& hostAddress) {
    std::string host = pf::text::toLower(hostAddress);
    for (const char* scheme : {"http://", "https://"})
        if (pf::text::hasPrefix(host, scheme)) host = host.substr(std::string_view(scheme).size());
    if (host.empty()) return false;
    return pf::text::hasPrefix(lowerText, "http://" + host) || pf::text::hasPrefix(lowerText, "https://" + host);
}
}  // namespace

bool isVLTImageUrl(const std::string& text) {
    std::string lower = pf::text::toLower(text);
    return onHost(lower, ObjectStorageImageHost()) || pf::text::contains(lower, "vlt=1") || onHost(lower, ImageHost());
}

}  // namespace Additions
