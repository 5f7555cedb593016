// The portal as the application's image host and resizing CDN. Pictures under "/static/" answer
// the image host's "resize" form ("?resize=WxH", also "WyH"): the picture is scaled to cover that
// many pixels and cut to them. The CDN form "/i/<host>/<path>.<W>x<H>.auto.jpg" serves the
// original of one of the portal's own pictures. Other query parameters (the client's "k5_"
// effects) are ignored, as the real services ignore them.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace portal {

struct ImageAnswer {
    int status = 404;
    std::string body;
    std::string contentType = "text/plain";
};

class ImageService {
public:
    static constexpr int kMaxSide = 2048;

    explicit ImageService(std::string staticFolder) : staticFolder_(std::move(staticFolder)) {}

    // `path` below "/static/" (decoded), `resize` the query value or none.
    ImageAnswer staticFile(const std::string& path, const std::optional<std::string>& resize) const;
    // `rest` is what follows "/i/"; `ownHost` the portal's "host:port".
    ImageAnswer cdn(const std::string& rest, const std::string& ownHost) const;

    // Every picture request served, as "path?query" (tests tell the cache's hits from the network).
    void record(const std::string& pathAndQuery);
    std::vector<std::string> requests() const;

private:
    std::string staticFolder_;
    mutable std::mutex lock_;
    std::vector<std::string> requests_;
};

}  // namespace portal
