// How the timeline's cells and widgets take their look: themed images by name (stretchable ones
// with their cap insets), colours and fonts by theme key, label and button-title colouring with
// the theme's text shadow, the text-only switch, and pictures and avatars loaded into image
// views with a placeholder. Every lookup goes to the theme of the moment, as the cells look
// their colours, fonts and images up on every fill.
//
//   TimelineTheme::colorLabel(*title, "kTimelineTitleColor");
//   button->setBackgroundImage(TimelineTheme::stretchable("home_list_Bg", {5, 5, 5, 5}), pf::Control::StateNormal);
#pragma once

#include <string>

#include "pf/graphics/Color.h"
#include "pf/graphics/Font.h"
#include "pf/graphics/Geometry.h"
#include "pf/graphics/Image.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "ui/RichAttributedLabel.h"

namespace TimelineTheme {

// The themed image of the name (".png" optional); none for a missing one.
pf::Ref<const pf::Image> image(const std::string& name);
// The same, drawn in nine slices with the cap insets (top, left, bottom, right).
pf::Ref<const pf::Image> stretchable(const std::string& name, pf::EdgeInsets insets);

pf::Color color(const std::string& key);
pf::Font font(const std::string& key);        // the theme's font of the size key
pf::Font systemFont(const std::string& key);  // the system font of the size key
float fontSize(const std::string& key);

// Text colour and shadow from a colour key.
void colorLabel(pf::Label& label, const std::string& key);
void colorTitle(pf::Button& button, const std::string& key, uint32_t state = pf::Control::StateNormal);

// Lists show local placeholders and load no pictures in text-only mode.
bool inTextOnlyMode();
// The picture at `url` resized by the server for `size` (a side of 0 left free), and kept at
// that size whatever size the server sent, with the placeholder until it arrives; in text-only
// mode, or without a URL, only the placeholder.
void showPicture(const pf::Ref<pf::ImageView>& view, const std::string& url, pf::Size size,
                 const pf::Ref<const pf::Image>& placeholder);
// The picture at `url` as it stands (only escaped), with the placeholder until it arrives.
void showUnresizedPicture(const pf::Ref<pf::ImageView>& view, const std::string& url,
                          const pf::Ref<const pf::Image>& placeholder);
// The placeholder picture of a size.
pf::Ref<const pf::Image> placeholderOfSize(pf::Size size);
// A user's avatar in the theme's avatar style, with the default avatar until it arrives.
void showAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url);

// The length text of a clip of the milliseconds: whole seconds and a double-quote mark below
// 100 s, else minutes, an apostrophe, seconds and the mark.
std::string audioDurationText(float milliseconds);

// Fills a content label as the rich-text builder does: with an empty text the label is hidden;
// otherwise it shows the text (rich: links, mentions, topics, subjects and attachments; plain:
// as it is) in the system font of the size, keeps its origin and width and takes the given
// height (0: the text's own). The font is the measured one, so a stored height fits exactly.
// A custom link replaces the automatic mention, topic and subject links.
void creatAttributedLabel(RichAttributedLabel& label, const std::string& text, bool rich, int32_t fontSize,
                          float labelHeight,
                          const std::optional<CreateRichAttributeLabelFrowString::CustomLink>& link = {});

}  // namespace TimelineTheme
