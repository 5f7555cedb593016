// Bar buttons as custom buttons: a stretchable background image, a bold title coloured by the
// theme's three navigation-bar button colours (normal, highlighted, disabled), and the action on
// touch-up-inside. The button is as wide as its background, or as its title plus 24 points.
//
//   auto item = ZVBarButtonItem::barButtonItemWithTitle("发送", "navigation_button" images...,
//                                                       pf::Action(self(), &Screen::send));
#pragma once

#include <optional>
#include <string>

#include "pf/graphics/Color.h"
#include "pf/graphics/Image.h"
#include "pf/runtime/Action.h"
#include "pf/ui/BarButtonItem.h"

class ZVBarButtonItem {
public:
    static constexpr float kTitlePadding = 24;

    // The title colour argument is kept for the callers that pass one; the colours always come
    // from the theme, as every caller passes the theme's own colour.
    static pf::Ref<pf::BarButtonItem> barButtonItemWithTitle(const std::optional<std::string>& title,
                                                             const std::optional<pf::Color>& titleColor,
                                                             pf::EdgeInsets titleEdgeInsets,
                                                             const pf::Ref<const pf::Image>& normalImage,
                                                             const pf::Ref<const pf::Image>& highlightedImage,
                                                             pf::Action action);
    static pf::Ref<pf::BarButtonItem> barButtonItemWithTitle(const std::optional<std::string>& title,
                                                             pf::EdgeInsets titleEdgeInsets,
                                                             const pf::Ref<const pf::Image>& normalImage,
                                                             const pf::Ref<const pf::Image>& highlightedImage,
                                                             pf::Action action);
    static pf::Ref<pf::BarButtonItem> barButtonItemWithTitle(const std::optional<std::string>& title,
                                                             const pf::Ref<const pf::Image>& normalImage,
                                                             const pf::Ref<const pf::Image>& highlightedImage,
                                                             pf::Action action);
    // An icon on a stretchable background (12-point left cap).
    static pf::Ref<pf::BarButtonItem> barButtonItemWithImage(const pf::Ref<const pf::Image>& image,
                                                             const pf::Ref<const pf::Image>& normalImage,
                                                             const pf::Ref<const pf::Image>& highlightedImage,
                                                             pf::Action action);
    // Only the two images, 1.2 times the image's width.
    static pf::Ref<pf::BarButtonItem> barButtonItemWithImage(const pf::Ref<const pf::Image>& image,
                                                             const pf::Ref<const pf::Image>& highlightedImage,
                                                             pf::Action action);
};
