// The light rich-text view of the user's own world (message bubbles, friend news and notices,
// saved drafts): a plain text with emoticon tokens drawn as pictures from "emotion.plist" and,
// when asked, mentions turned into touchable highlighted names reported to a delegate. It knows
// no other markup. The text is built once, on the first draw or size request: make a new view
// for new content.
//
//   auto text = pf::make<JVMeTextView>(pf::Rect(60, 10, 240, 40));
//   text->setTheText("[微笑]谢谢 @小明 的卡组");
//   text->setIsTouchable(true);
//   text->setDelegate(this);
//   text->setFrame({60, 10, 240, text->sizeThatFits({240, 10000}).height});
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pf/graphics/AttributedString.h"
#include "pf/graphics/TextLayout.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/View.h"

// One touchable name: the text without "@", its boxes per line, its highlight.
class JVMeRichObject : public pf::Object {
public:
    JVMeRichObject();

    std::string text;
    bool isRespTouch = false;
    // Line index -> the boxes of the name on that line.
    std::map<int, std::vector<pf::Rect>> responseRectDict;
    pf::Rect touchedRect;
    pf::Color highlightColor;
    pf::Ref<pf::ImageView> highlightView;  // kept for callers; the drawing does not use it

    void addResponseRect(const pf::Rect& rect, int line);
};

class JVMeTextView;

// Both optional.
class JVMeTextRichTouchDelegate {
public:
    virtual ~JVMeTextRichTouchDelegate() = default;
    virtual void textViewRichTouchBegin(JVMeTextView& view, JVMeRichObject& object) {}
    virtual void textViewRichTouchEnd(JVMeTextView& view, JVMeRichObject& object) {}
};

class JVMeTextView : public pf::View {
public:
    static constexpr const char* kTouchableAttribute = "JVMeTouchableObject";
    static constexpr float kEmoticonSize = 18;

    JVMeTextView();                                // maxWidth 320
    explicit JVMeTextView(const pf::Rect& frame);  // maxWidth = the frame's width

    const std::string& theText() const { return theText_; }
    void setTheText(const std::string& text) { theText_ = text; }
    const std::optional<pf::AttributedString>& specificText() const { return specificText_; }
    void setSpecificText(const pf::AttributedString& prefix) { specificText_ = prefix; }
    const pf::Font& theFont() const { return theFont_; }
    void setTheFont(const pf::Font& font) { theFont_ = font; }
    const pf::Color& theColor() const { return theColor_; }
    void setTheColor(const pf::Color& color) { theColor_ = color; }
    const pf::Color& theColorTouch() const { return theColorTouch_; }
    void setTheColorTouch(const pf::Color& color) { theColorTouch_ = color; }
    pf::LineBreakMode theLineBreakMode() const { return lineBreakMode_; }
    void setTheLineBreakMode(pf::LineBreakMode mode) { lineBreakMode_ = mode; }
    pf::TextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(pf::TextAlignment alignment) { textAlignment_ = alignment; }
    float spaceBetweenLines() const { return spaceBetweenLines_; }
    float spaceBetweenParaghraphs() const { return spaceBetweenParagraphs_; }
    float maxWidth() const { return maxWidth_; }
    void setMaxWidth(float width) { maxWidth_ = width; }
    bool isTouchable() const { return isTouchable_; }
    void setIsTouchable(bool on) { isTouchable_ = on; }
    JVMeTextRichTouchDelegate* delegate() const { return delegate_; }
    void setDelegate(JVMeTextRichTouchDelegate* delegate) { delegate_ = delegate; }
    const pf::Ref<JVMeRichObject>& tempTouchedOne() const { return tempTouchedOne_; }

    // A copy of the built text (built now when it is not yet).
    pf::AttributedString getTheParsedAttributedText();
    // Emoticon placeholder positions in the built text -> their tokens.
    const std::map<int64_t, std::string>& emoticonPositions();
    // Where each touchable name answers touches, in the view's coordinates.
    struct TouchArea {
        pf::Rect rect;
        pf::Ref<JVMeRichObject> object;
    };
    const std::vector<TouchArea>& touchAreas();
    // The boxes the emoticon pictures are drawn into, with their image names.
    struct EmoticonBox {
        pf::Rect rect;
        std::string imageName;
    };
    std::vector<EmoticonBox> emoticonBoxes();

    pf::Size sizeThatFits(pf::Size size) const override;
    void drawRect(pf::GraphicsContext& ctx, const pf::Rect& rect) override;
    void touchesBegan(const pf::TouchSet& touches, const pf::Event& event) override;
    void touchesEnded(const pf::TouchSet& touches, const pf::Event& event) override;
    void touchesCancelled(const pf::TouchSet& touches, const pf::Event& event) override;
    void clearHightlight();

    // The emoticon table of "emotion.plist": number text -> token.
    static pf::Dictionary emotionTable();
    static std::shared_ptr<const pf::Dictionary> sharedEmotionTable();

protected:
    void boundsSizeDidChange(pf::Size oldSize) override { layout_ = nullptr; }

private:
    void defaultAttribute();
    const pf::AttributedString& builtText() const;
    void rebuildAttributedText() const;
    void parseCustomImage(pf::AttributedString& s) const;
    void parseTouchableText(pf::AttributedString& s) const;
    pf::Ref<pf::TextLayout> textLayout();
    void calcTouchableRectArrayAfterDraw();

    std::string theText_;
    std::optional<pf::AttributedString> specificText_;
    pf::Font theFont_ = pf::Font::systemFont(14);
    pf::Color theColor_ = pf::Color::rgb(255, 255, 0);
    pf::Color theColorTouch_;
    pf::LineBreakMode lineBreakMode_ = pf::LineBreakMode::WordWrap;
    pf::TextAlignment textAlignment_ = pf::TextAlignment::Justified;
    float spaceBetweenLines_ = 0;
    float spaceBetweenParagraphs_ = 0;
    float maxWidth_ = 320;
    bool isTouchable_ = false;
    JVMeTextRichTouchDelegate* delegate_ = nullptr;
    pf::Ref<JVMeRichObject> tempTouchedOne_;

    // Built once, on first use.
    mutable std::optional<pf::AttributedString> built_;
    mutable std::map<int64_t, std::string> emoticonPositions_;
    mutable std::vector<pf::Ref<JVMeRichObject>> names_;
    mutable pf::Ref<pf::TextLayout> measured_;  // unbounded, at maxWidth
    pf::Ref<pf::TextLayout> layout_;
    float layoutHeight_ = -1;
    std::vector<TouchArea> touchAreas_;
};
