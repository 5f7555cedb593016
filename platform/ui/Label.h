// A label: read-only text, plain or attributed, in a font and colour, aligned, on one line or
// several (numberOfLines 0: as many as fit), truncated or wrapped by its line-break mode, with an
// optional hard shadow. The text is vertically centred in the bounds, as on the phone. Labels do
// not take touches unless told to.
//
//   auto title = pf::make<pf::Label>(pf::Rect(15, 10, 290, 40));
//   title->setText("今日头条");
//   title->setNumberOfLines(2);
//   title->sizeToFit();
#pragma once

#include <optional>
#include <string>

#include "pf/graphics/AttributedString.h"
#include "pf/graphics/Font.h"
#include "pf/graphics/TextLayout.h"
#include "pf/ui/View.h"

namespace pf {

class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    // An attributed text replaces the plain one; attributes it leaves unset take the label's.
    const std::optional<AttributedString>& attributedText() const { return attributed_; }
    void setAttributedText(const std::optional<AttributedString>& text);

    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    const std::optional<Color>& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(const std::optional<Color>& color);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    const Color& shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& color);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);
    // One-line labels may shrink their font (down to the factor times its size) to fit the width.
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool on);
    float minimumScaleFactor() const { return minimumScale_; }
    void setMinimumScaleFactor(float factor);
    // The font drawn with now: the label's, or the shrunken one.
    Font drawnFont() const;

    // One line: the whole text's width. Several: wrapped at size.width (unbounded when 0),
    // at most numberOfLines lines. Rounded up to whole points.
    Size sizeThatFits(Size size) const override;
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;

    // The layout drawn now (built on demand for the current bounds); for tests and hit tests
    // on links.
    Ref<TextLayout> currentLayout() const;
    // Where the text is drawn in the bounds.
    Rect textRect() const;

protected:
    void boundsSizeDidChange(Size oldSize) override;

private:
    AttributedString displayString(bool unboundedHeight, const Font& font) const;
    void textChanged();

    std::string text_;
    std::optional<AttributedString> attributed_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    std::optional<Color> highlightedTextColor_;
    Color shadowColor_ = Color::clear();
    Size shadowOffset_{0, -1};
    TextAlignment alignment_ = TextAlignment::Natural;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
    int numberOfLines_ = 1;
    bool highlighted_ = false;
    bool enabled_ = true;
    bool adjustsFontSize_ = false;
    float minimumScale_ = 0;
    mutable Ref<TextLayout> layout_;
};

}  // namespace pf
