// The label of every rich text: draws an attributed string, colours the web links a detector
// finds and the custom links the post text builder adds (mentions, topics, subjects), highlights
// the link under the finger and reports link taps to its delegate, and puts the markup's
// attachments over their "&" placeholders: buttons for pictures, videos, audio clips and web
// links, an icon for subjects, emoticon images drawn into the text.
//
//   auto label = pf::make<RichAttributedLabel>(pf::Rect(15, 10, 290, 0));
//   label->setDelegate(cell.get());
//   label->applyLabelText(CreateRichAttributeLabelFrowString::sharedInstance().richTextForLabel(
//       post, true, label->font(), label->textColor(), true));
//
// Layout is y-down: the text block's top left is drawingRect().origin in the label's bounds.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pf/graphics/AttributedString.h"
#include "pf/graphics/TextLayout.h"
#include "ui/CreateRichAttributeLabelFrowString.h"
#include "ui/RichButton.h"
#include "ui/RichImageInfo.h"
#include "pf/ui/View.h"

class RichAttributedLabel;

// A link of the text: its UTF-16 range and URL.
struct RichLink {
    pf::Range range;
    std::string url;
    bool operator==(const RichLink&) const = default;
};

// Every operation optional (the defaults act as if it were not answered).
class RichAttributedLabelDelegate {
public:
    virtual ~RichAttributedLabelDelegate() = default;
    // true: the label opens the link's URL (only web and application URLs ever open).
    virtual bool attributedLabelShouldFollowLink(RichAttributedLabel& label, const RichLink& link) { return false; }
    // The colour of a link, or nothing for the label's linkColor; underline in/out.
    virtual std::optional<pf::Color> colorForLink(const RichLink& link, int& underlineStyle) { return std::nullopt; }
    virtual void clickRichButton(RichButton& button) {}
};

class RichAttributedLabel : public pf::View {
public:
    static constexpr uint64_t kLinkTypeNone = 0;
    static constexpr uint64_t kLinkTypeWeb = 32;  // the data detector's web-link type
    static constexpr float kLinkHitSlop = 5;      // points above and below a line that still hit it
    static constexpr float kTapTolerance = 10;    // a finger may move this far and still tap

    RichAttributedLabel();
    explicit RichAttributedLabel(const pf::Rect& frame);
    ~RichAttributedLabel() override;

    // ---- Text --------------------------------------------------------------------------------
    const pf::AttributedString& attributedText() const { return text_; }
    // Replaces the text: custom links, attachments and their views go.
    void setAttributedText(const pf::AttributedString& text);
    // The builder's entry: the records of the text's attachments, then the text.
    void setAttString(const pf::AttributedString& text, std::vector<RichImageInfo> images);
    // A whole fill of the post text builder: text, records, links, detection and touch policy;
    // the label keeps its origin and width and takes the text's height.
    void applyLabelText(const CreateRichAttributeLabelFrowString::LabelText& fill);
    // Plain text ("\r\n" becomes "\n", trimmed at both ends) in the label's font and colour.
    void setText(const std::string& text);
    const std::vector<RichImageInfo>& images() const { return images_; }

    const pf::Font& font() const { return font_; }
    void setFont(const pf::Font& font);
    const pf::Color& textColor() const { return textColor_; }
    void setTextColor(const pf::Color& color);
    // Drawn over the whole text while the label is highlighted (a pressed cell).
    const std::optional<pf::Color>& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(const std::optional<pf::Color>& color) {
        highlightedTextColor_ = color;
        setNeedsDisplay();
    }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on) {
        if (on == highlighted_) return;
        highlighted_ = on;
        if (highlightedTextColor_) resetTextFrame();
    }
    // A hard shadow (no blur) under the text, when a colour is set.
    const std::optional<pf::Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(const std::optional<pf::Color>& color) {
        shadowColor_ = color;
        setNeedsDisplay();
    }
    pf::Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(pf::Size offset) {
        shadowOffset_ = offset;
        setNeedsDisplay();
    }
    // A paragraph style holding the alignment and break mode over the whole text. The label
    // draws no truncation, does not shrink its font and ignores a line count; it says so.
    void setTextAlignment(pf::TextAlignment alignment);
    void setLineBreakMode(pf::LineBreakMode mode);
    pf::TextAlignment textAlignment() const { return alignment_; }
    pf::LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setNumberOfLines(int lines);
    int numberOfLines() const { return numberOfLines_; }
    void setAdjustsFontSizeToFitWidth(bool on);

    // ---- Links -------------------------------------------------------------------------------
    void addCustomLink(const std::string& url, pf::Range range);
    void removeAllCustomLinks();
    const std::vector<RichLink>& customLinks() const { return customLinks_; }
    // The text with links coloured (and underlined where asked).
    pf::AttributedString attributedTextWithLinks() const;
    // The detector's links that count: web links, not "tel"/"mailto", not right after "@".
    std::vector<RichLink> detectedLinks() const;
    std::optional<RichLink> linkAtCharacterIndex(int64_t index) const;
    std::optional<RichLink> linkAtPoint(pf::Point p) const;  // in the label's coordinates
    const std::optional<RichLink>& activeLink() const { return activeLink_; }
    // The rounded boxes the pressed link is highlighted with, in the label's coordinates.
    std::vector<pf::Rect> highlightRectsForLink(const RichLink& link) const;

    RichAttributedLabelDelegate* delegate() const { return delegate_; }
    void setDelegate(RichAttributedLabelDelegate* delegate) { delegate_ = delegate; }

    bool underlineLinks() const { return underlineLinks_; }
    void setUnderlineLinks(bool on) {
        underlineLinks_ = on;
        resetTextFrame();
    }
    bool centerVertically() const { return centerVertically_; }
    void setCenterVertically(bool on) {
        centerVertically_ = on;
        resetTextFrame();
    }
    bool extendBottomToFit() const { return extendBottomToFit_; }
    void setExtendBottomToFit(bool on) {
        extendBottomToFit_ = on;
        resetTextFrame();
    }
    bool onlyCatchTouchesOnLinks() const { return onlyCatchTouchesOnLinks_; }
    void setOnlyCatchTouchesOnLinks(bool on) { onlyCatchTouchesOnLinks_ = on; }
    uint64_t automaticallyAddLinksForType() const { return linkTypes_; }
    void setAutomaticallyAddLinksForType(uint64_t types) {
        linkTypes_ = types;
        resetTextFrame();
    }
    const pf::Color& linkColor() const { return linkColor_; }
    void setLinkColor(const pf::Color& c) {
        linkColor_ = c;
        resetTextFrame();
    }
    const pf::Color& highlightedLinkColor() const { return highlightedLinkColor_; }
    void setHighlightedLinkColor(const pf::Color& c) { highlightedLinkColor_ = c; }

    // ---- Layout ------------------------------------------------------------------------------
    // The text laid out in drawingRect (built on demand, kept until the text or a setting changes).
    pf::Ref<pf::TextLayout> textFrame() const;
    pf::Rect drawingRect() const;
    void resetTextFrame();
    pf::Size sizeThatFits(pf::Size size) const override;

    // ---- View --------------------------------------------------------------------------------
    void layoutSubviews() override;
    void drawRect(pf::GraphicsContext& ctx, const pf::Rect& rect) override;
    pf::Ref<pf::View> hitTest(pf::Point point, const pf::Event* event) override;
    void touchesBegan(const pf::TouchSet& touches, const pf::Event& event) override;
    void touchesEnded(const pf::TouchSet& touches, const pf::Event& event) override;
    void touchesCancelled(const pf::TouchSet& touches, const pf::Event& event) override;

    // Where each attachment went: emoticon images and the buttons and icons (one per attachment).
    struct Placement {
        RichImageInfo info;
        pf::Rect box;  // the placeholder's box in the label's coordinates
    };
    const std::vector<Placement>& placements() const;
    // The audio buttons animate exactly while the shared player plays their clip.
    void audioPlayStateNotification();

protected:
    void boundsSizeDidChange(pf::Size oldSize) override { resetTextFrame(); }

private:
    void commonInit();
    void textChanged();
    void buildFrame() const;
    void placeAttachments() const;
    void installAttachmentViews();
    void clickTheImageButton(pf::Ref<pf::Object> sender);
    void followPlayState(RichButton& button);
    void stopObservingPlayState();
    void applyLinkStyle(pf::AttributedString& s, const RichLink& link, bool customLink) const;

    pf::AttributedString text_;
    std::vector<RichImageInfo> images_;
    std::vector<RichLink> customLinks_;
    std::optional<RichLink> activeLink_;
    pf::Point touchStartPoint_;
    pf::Font font_ = pf::Font::systemFont(17);
    pf::Color textColor_ = pf::Color::black();
    std::optional<pf::Color> highlightedTextColor_;
    std::optional<pf::Color> shadowColor_;
    pf::Size shadowOffset_{0, -1};
    pf::TextAlignment alignment_ = pf::TextAlignment::Natural;
    pf::LineBreakMode lineBreakMode_ = pf::LineBreakMode::WordWrap;
    int numberOfLines_ = 1;
    bool highlighted_ = false;
    pf::Color linkColor_;
    pf::Color highlightedLinkColor_;
    RichAttributedLabelDelegate* delegate_ = nullptr;
    uint64_t linkTypes_ = kLinkTypeWeb;
    bool underlineLinks_ = false;
    bool centerVertically_ = false;
    bool onlyCatchTouchesOnLinks_ = true;
    bool extendBottomToFit_ = false;

    mutable pf::Ref<pf::TextLayout> frame_;
    mutable pf::Rect drawingRect_;
    mutable std::vector<Placement> placements_;
    mutable bool viewsStale_ = true;
    std::vector<pf::Ref<pf::View>> attachmentViews_;
    pf::Ref<pf::Object> playStateObserver_;
};
