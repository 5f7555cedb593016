/*
 * Serves files of the static folder, optionally scaled to a requested size, and the CDN form of
 * the same pictures. cdn checks the host and the "static/" prefix and then calls staticFile
 * without a size, so both paths share the same containment check and content types. record and
 * requests share one mutex-guarded log of the picture requests served.
 */
#include "portal/ImageService.h"

#include <algorithm>
#include <regex>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/Text.h"
#include "pf/graphics/Image.h"

namespace portal {

namespace {

std::string typeOf(const std::string& path) {
    if (pf::text::hasSuffix(path, ".png")) return "image/png";
    if (pf::text::hasSuffix(path, ".jpg") || pf::text::hasSuffix(path, ".jpeg")) return "image/jpeg";
    if (pf::text::hasSuffix(path, ".html")) return "text/html; charset=utf-8";
    if (pf::text::hasSuffix(path, ".svg")) return "image/svg+xml";
    return "application/octet-stream";
}

std::string bytesOf(const pf::Data& data) {
    return std::string(reinterpret_cast<const char*>(data.bytes()), data.size());
}

}  // namespace

// An empty path or one that would leave staticFolder_ yields the default ImageAnswer: 404, an
// empty body, text/plain.
ImageAnswer ImageService::staticFile(const std::string& requested, const std::optional<std::string>& resize) const {
    const std::string& path = requested;  // the server hands the path decoded
    // Only files of the static folder are served.
    if (path.empty() || !pf::pathStaysInside(staticFolder_, path)) return {};
    std::string file = pf::joinPath(staticFolder_, path);
    // A directory, a missing file or a failed read all answer 404.
    auto data = pf::FileManager::isFile(file) ? pf::FileManager::readFile(file) : std::nullopt;
    if (!data) return {};
    ImageAnswer answer{200, bytesOf(*data), typeOf(path)};
    // For example, "300x200" gives w=300 and h=200, with at most five digits on each side. Any
    // other form, a non-image file or an SVG keeps the original bytes.
    static const std::regex sides(R"(^(\d{1,5})[xy](\d{1,5})$)");
    std::smatch m;
    if (!resize || !std::regex_match(*resize, m, sides) || answer.contentType.rfind("image/", 0) != 0 ||
        answer.contentType == "image/svg+xml")
        return answer;
    int w = std::stoi(m[1].str()), h = std::stoi(m[2].str());
    auto image = pf::Image::fromData(*data);
    // An undecodable image, or a side of 0 or above kMaxSide (such as 4000x10), keeps the
    // original.
    if (!image || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return answer;
    auto scaled = image->withScale(1)->aspectFill({float(w), float(h)});
    // A scaled result is always PNG, even from a JPEG source; if scaling or encoding fails, the
    // original answer stands.
    if (auto png = scaled ? scaled->pngData() : std::nullopt) answer = {200, bytesOf(*png), "image/png"};
    return answer;
}

ImageAnswer ImageService::cdn(const std::string& rest, const std::string& ownHost) const {
    // For example, "host:8080/static/a.png.120x90.auto.jpg" gives "host:8080" and "static/a.png".
    // The size in the name is never used, and the host is compared ignoring case.
    static const std::regex form(R"(^([^/]+)/(.+)\.\d+x\d+\.auto\.jpg$)");
    std::smatch m;
    if (!std::regex_match(rest, m, form)) return {};
    if (pf::text::toLower(m[1].str()) != pf::text::toLower(ownHost)) return {};
    std::string path = m[2].str();
    if (!pf::text::hasPrefix(path, "static/")) return {};
    return staticFile(path.substr(std::string_view("static/").size()), std::nullopt);
}

void ImageService::record(const std::string& pathAndQuery) {
    std::lock_guard lock(lock_);
    requests_.push_back(pathAndQuery);
}

std::vector<std::string> ImageService::requests() const {
    std::lock_guard lock(lock_);
    return requests_;
}

}  // namespace portal
