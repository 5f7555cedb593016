// The portal's short links of infos, as the share board asks for them: one stable short link per
// info id (the same id always gets the same link), and none for the infos the seed file
// "share.json" lists under "infosWithoutShortUrl" (answered with code 1001).
#pragma once

#include <set>
#include <string>

namespace portal {

class ShareService {
public:
    static constexpr int kNoShortUrl = 1001;

    // Reads seedFolder/share.json when it exists.
    void load(const std::string& seedFolder);

    struct Answer {
        int code = 0;
        std::string shortUrl;
    };
    Answer shortUrl(const std::string& infoId) const;

private:
    std::set<std::string> withoutShortUrl_;
    std::string base_ = "https://t.k5community.example/";
};

}  // namespace portal
