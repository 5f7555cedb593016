// The video tool's pictures as the portal's server draws them. The videos' stills (p1 to p8,
// 240 x 160 pixels, also the seed's pictures elsewhere) show a card-game scene at their sides
// and leave their middle plain, where a player lays its play mark over a thumbnail. A child
// column's tab icon (41 x 44 points at scale 2) is a still in a frame without the column's
// name, which the tab prints under it. The finals' replay has a cover made for the detail's
// video frame (290 x 190 points at scale 2), its title clear of the play mark in the middle.
// make_portal_media writes them all to portal/seed/static/.
//
//   auto png = portal::VideoToolPictures::still(3);
#pragma once

#include <optional>
#include <string>

#include "pf/foundation/Data.h"

namespace pf {
class Image;
}

namespace portal {

struct VideoToolPictures {
    static constexpr int kStills = 8;
    static constexpr float kScale = 2;
    static constexpr float kStillWidth = 120, kStillHeight = 80;  // points
    static constexpr float kTabWidth = 41, kTabHeight = 44;
    static constexpr float kCoverWidth = 290, kCoverHeight = 190;

    // Still `number` (1 to kStills); nothing for another number.
    static std::optional<pf::Data> still(int number);
    static std::optional<pf::Data> tabIcon(const pf::Image& still);
    static std::optional<pf::Data> finalsCover();
};

}  // namespace portal
