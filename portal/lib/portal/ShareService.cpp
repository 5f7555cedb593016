/*
 * Gives each info id a short link computed only from the id, so repeated calls and restarts agree.
 * The exception is an id listed in the seed file, which gets code 1001 and no link. load should
 * run before shortUrl; a missing or unparsable seed file leaves the empty exclusion set and the
 * default base.
 */
#include "portal/ShareService.h"

#include <cstdint>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/Value.h"

namespace portal {

void ShareService::load(const std::string& seedFolder) {
    auto bytes = pf::FileManager::readFile(seedFolder + "/share.json");
    if (!bytes) return;
    auto seed = pf::Json::parse(*bytes);
    if (!seed) return;
    if (const auto* list = (*seed)["infosWithoutShortUrl"].asArray())
        for (const auto& id : *list) withoutShortUrl_.insert(id.stringValue());
    // An empty or absent "shortUrlBase" keeps the default base.
    if (auto base = (*seed)["shortUrlBase"].stringValue(); !base.empty()) base_ = base;
}

ShareService::Answer ShareService::shortUrl(const std::string& infoId) const {
    if (withoutShortUrl_.count(infoId)) return {kNoShortUrl, {}};
    // FNV-1a of the id in base 36: short, and the same for the same info every time.
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : infoId) hash = (hash ^ c) * 1099511628211ull;
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string code;
    // Seven base-36 digits, least significant first. For example, a hash of 37 yields "1100000".
    // Only the hash modulo 36^7 affects the link.
    for (int i = 0; i < 7; ++i, hash /= 36) code += digits[hash % 36];
    return {0, base_ + code};
}

}  // namespace portal
