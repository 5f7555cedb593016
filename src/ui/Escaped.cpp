#include "ui/Escaped.h"

#include "pf/foundation/Text.h"
#include "ui/ImageServiceConfiguration.h"
#include "ui/StringAdditions.h"
#include "ui/ScreenMetrics.h"

namespace {

std::string escaped(const std::string& text) {
    return pf::text::percentEncode(text, pf::text::AllowedCharacters::legacyUrl());
}

std::optional<pf::Url> webUrl(const std::string& text) {
    pf::Url url(escaped(text));
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) return std::nullopt;
    return url;
}

const char* separator(const std::string& text) { return text.find('?') == std::string::npos ? "?" : "&"; }

// The sized text: object storage gets a resize parameter ("x" or "y" between the sides), any
// other image the resizing CDN with the size in the path.
std::string sized(const std::string& text, pf::Size size, float scale, char between) {
    if (scale <= 0) scale = ScreenMetrics::scale();
    float w = size.width * scale, h = size.height * scale;
    if (Additions::isVLTImageUrl(text))
        return text + separator(text) + pf::format("resize=%.f%c%.f", double(w), between, double(h));
    return Escaped::resizingCdnUrl(text, {w, h});
}

}  // namespace

namespace Escaped {

std::optional<pf::Url> URLWithUnescapedString(const std::string& text) {
    std::string trimmed = pf::text::trimWhitespaceAndNewlines(text);
    if (trimmed.empty()) return std::nullopt;
    pf::Url url(escaped(trimmed));
    if (!url.isValid()) return std::nullopt;
    return url;
}

std::optional<pf::Url> imageURLWithUnescapedString(const std::string& text, pf::Size size, float scale) {
    if (text.empty()) return std::nullopt;
    return webUrl(sized(text, size, scale, 'x'));
}

std::optional<std::string> paramValueFromUrl(const std::string& urlText, const std::string& name) {
    std::string key = pf::text::hasSuffix(name, "=") ? name : name + "=";
    // Only a whole parameter name counts: "id=" inside "uid=" is passed over for a later "id=",
    // so a link that carries "uid" before "id" still opens its entry.
    size_t at = urlText.find(key);
    while (at != std::string::npos && at > 0) {
        const char before = urlText[at - 1];
        if (before == '?' || before == '&' || before == '#') break;
        at = urlText.find(key, at + 1);
    }
    if (at == std::string::npos) return std::nullopt;
    size_t start = at + key.size();
    size_t end = urlText.find('&', start);
    std::string value = urlText.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return pf::text::percentDecode(value);
}

std::optional<std::string> paramterWithName(const pf::Url& url, const std::string& name) {
    return paramValueFromUrl(url.absoluteString(), name);
}

std::string resizingCdnUrl(const std::string& text, pf::Size pixels) {
    // Only a plain-http address goes through the CDN (it fetches the original over http); an
    // https address or any other text is fetched as it stands, without a size suffix.
    if (!pf::text::hasPrefix(pf::text::toLower(text), "http://")) return text;
    return pf::format("%s%s.%.0fx%.0f.auto.jpg", ResizingCdnPrefix().c_str(), text.substr(7).c_str(),
                      double(pixels.width), double(pixels.height));
}

bool isAllowedContentURL(const std::string& text) {
    pf::Url url(text);
    if (!url.isValid()) return false;
    const std::string& scheme = url.scheme();
    if (scheme == kApplicationURLScheme) return true;
    return (scheme == "http" || scheme == "https") && !url.host().empty();
}

}  // namespace Escaped

namespace RemoteImage {

std::optional<std::string> sizeFixedUrl(const std::string& text, pf::Size size, float scale) {
    if (text.empty()) return std::nullopt;
    return sized(text, size, scale, 'y');
}

std::optional<pf::Url> circledImageUrl(const std::string& text, pf::Size size, float scale) {
    auto fixed = sizeFixedUrl(text, size, scale);
    if (!fixed) return std::nullopt;
    return webUrl(*fixed + separator(*fixed) + "k5_circle=1");
}

std::optional<pf::Url> roundCornerImageUrl(const std::string& text, pf::Size size, float radius, bool crop,
                                           float scale) {
    if (scale <= 0) scale = ScreenMetrics::scale();
    auto fixed = sizeFixedUrl(text, size, scale);
    if (!fixed) return std::nullopt;
    return webUrl(*fixed + separator(*fixed) +
                  pf::format("k5_crop=%d&k5_radius=%.f", crop ? 1 : 0, double(radius * scale)));
}

std::optional<pf::Url> qrImageUrl(const pf::Url& url, const std::string& qrImageName) {
    // The URL is escaped already; escaping it again would turn its "%XX" into "%25XX".
    std::string text = url.absoluteString();
    if (!qrImageName.empty()) text += std::string(separator(text)) + "k5_qr=" + escaped(qrImageName);
    pf::Url result(text);
    if (!result.isValid() || (result.scheme() != "http" && result.scheme() != "https")) return std::nullopt;
    return result;
}

}  // namespace RemoteImage
