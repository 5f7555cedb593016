// Sizing and styling helpers over attributed strings that the rich label and the post text
// builder share. Setters without a range apply to the whole string.
#pragma once

#include <string>

#include "pf/foundation/Range.h"
#include "pf/graphics/AttributedString.h"
#include "pf/graphics/Geometry.h"
#include "pf/graphics/ParagraphStyle.h"

namespace RichCommodityConstructors {
// The suggested size within `size`, each side rounded as floor(value + 1); the characters that
// fit go to fitRange when given. A missing string measures zero.
pf::Size sizeConstrainedToSize(const pf::AttributedString* string, pf::Size size, pf::Range* fitRange = nullptr);
}  // namespace RichCommodityConstructors

namespace RichCommodityStyleModifiers {
void setFont(pf::AttributedString& s, const pf::Font& font);
void setFont(pf::AttributedString& s, const pf::Font& font, pf::Range range);
void setFontName(pf::AttributedString& s, const std::string& name, float size, pf::Range range);
void setFontFamily(pf::AttributedString& s, const std::string& family, float size, bool bold, bool italic,
                   pf::Range range);
void setTextColor(pf::AttributedString& s, const pf::Color& color);
void setTextColor(pf::AttributedString& s, const pf::Color& color, pf::Range range);
void setTextIsUnderlined(pf::AttributedString& s, bool underlined);
void setTextIsUnderlined(pf::AttributedString& s, bool underlined, pf::Range range);
void setTextUnderlineStyle(pf::AttributedString& s, pf::UnderlineStyle style, pf::Range range);
void setTextBold(pf::AttributedString& s, bool bold, pf::Range range);
void setTextAlignment(pf::AttributedString& s, pf::TextAlignment alignment, pf::LineBreakMode mode);
void setTextAlignment(pf::AttributedString& s, pf::TextAlignment alignment, pf::LineBreakMode mode, pf::Range range);
// Line spacing 5, no paragraph spacing, over the whole string, replacing any paragraph style.
// The size is not used; the name says what callers pass.
void setLinespaceWithFontSize(pf::AttributedString& s, float fontSize);
}  // namespace RichCommodityStyleModifiers
