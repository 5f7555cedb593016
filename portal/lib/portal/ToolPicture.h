// A tool's picture as the portal's server draws it: the tool's name in white above the tool's
// art, smaller, on its own colour, 72 x 72 points at scale 2 (the home grid's icon), so that
// tools tell apart by name as well as by colour. make_portal_media draws the home's tool
// pictures (portal/seed/static/tools/) from their art (portal/tools/art/) and names.
//
//   auto png = portal::ToolPicture::draw(*pf::Image::fromFile(artPath, 1), "卡牌图鉴");
#pragma once

#include <optional>
#include <string>

#include "pf/foundation/Data.h"

namespace pf {
class Image;
}

namespace portal {

struct ToolPicture {
    static constexpr float kSide = 72;  // points
    static constexpr float kScale = 2;
    static std::optional<pf::Data> draw(const pf::Image& art, const std::string& name);
};

}  // namespace portal
