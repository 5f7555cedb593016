/*
 * Renders a message's text with inline emoticon pictures and, when touchable, tappable @names. The
 * build turns each bracketed token found in the shared emoticon table into one clear "W" carrying
 * a placeholder run, then strips the "@" from mentions, colours them and tags them with a
 * JVMeRichObject, then prepends specificText_. Every position recorded along the way is moved to
 * match the text as it ends up. The built string is cached in built_. sizeThatFits and textLayout
 * share the layout measured at maxWidth_, and every new layout recomputes the touch boxes.
 * drawRect paints the pressed name's highlight first, then the text, then the emoticon pictures
 * over their placeholders; touch-down picks a name and touch-up reports it only inside the same
 * box.
 */
#include "ui/JVMeTextView.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/PropertyList.h"
#include "pf/foundation/Regex.h"
#include "pf/foundation/Text.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/ui/Touch.h"
#include "ui/RichCommodity.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

namespace {

constexpr float kTextHighlightCornerRadius = 5;
constexpr float kTouchSlop = 2;  // a name answers touches this far around its glyphs
// The emoticon placeholder's run: 18 wide, standing 5 above and 6 below the baseline.
constexpr float kPlaceholderAscent = 5;
constexpr float kPlaceholderDescent = 6;

const pf::Regex& emoticonTokenPattern() {
    // Non-greedy, so "[a][b]" yields two tokens, not one spanning both.
    static const pf::Regex re = *pf::Regex::compile("\\[.*?\\]");
    return re;
}

const pf::Regex& mentionPattern() {
    // A mention is "@" followed by underscores, hyphens, digits, ASCII letters or characters from
    // the given CJK range; it stops at the first other character.
    static const pf::Regex re = *pf::Regex::compile("@[_\\-0-9a-zA-Z一-龥]+", pf::Regex::CaseInsensitive);
    return re;
}

// Guards the lazy table load; the table is shared by all text views.
std::mutex tableMutex;
std::shared_ptr<const pf::Dictionary> table;  // absent until the resource could be read

// The number whose token this is ("1" for "emoticon1"); any one when several share it.
std::string numberOfToken(const pf::Dictionary& t, const std::string& token) {
    // A linear scan, since the table maps number to token and not the other way; an empty result
    // means no value matched.
    for (const auto& [key, value] : t)
        if (value.stringValue() == token) return key;
    return {};
}

}  // namespace

// ---- JVMeRichObject ---------------------------------------------------------------------------

JVMeRichObject::JVMeRichObject()
    : highlightColor(ScreenServices::currentThemeManager().getColorDicWithKey("kPublicLinkHighlightBgColor")) {}

// Boxes are grouped by line index so that the highlight can join each line's pieces into one
// rounded rectangle.
void JVMeRichObject::addResponseRect(const pf::Rect& rect, int line) { responseRectDict[line].push_back(rect); }

// ---- JVMeTextView -----------------------------------------------------------------------------

JVMeTextView::JVMeTextView() { defaultAttribute(); }

JVMeTextView::JVMeTextView(const pf::Rect& frame) : pf::View(frame) {
    defaultAttribute();
    maxWidth_ = frame.size.width;
}

void JVMeTextView::defaultAttribute() {
    theColorTouch_ = ScreenServices::currentThemeManager().getColorDicWithKey("kMeFriendStateLinkColor");
    setBackgroundColor(pf::Color::clear());
    isTouchable_ = false;
}

// Returns a copy; sharedEmotionTable hands out the shared table without copying.
pf::Dictionary JVMeTextView::emotionTable() { return *sharedEmotionTable(); }

std::shared_ptr<const pf::Dictionary> JVMeTextView::sharedEmotionTable() {
    static const auto empty = std::make_shared<const pf::Dictionary>();
    std::lock_guard lock(tableMutex);
    if (!table) {
        // Tried again on each use while the resource cannot be read.
        if (auto path = pf::Bundle::main().pathForResource("emotion", "plist")) {
            auto value = pf::PropertyList::readFile(*path);
            if (value && value->isDictionary()) table = std::make_shared<const pf::Dictionary>(*value->asDictionary());
        }
    }
    // Callers get the loaded table or a shared empty one, never null, so a missing resource just
    // means no token is recognised.
    return table ? table : empty;
}

// ---- Building the text ------------------------------------------------------------------------

pf::AttributedString JVMeTextView::getTheParsedAttributedText() { return builtText(); }

const pf::AttributedString& JVMeTextView::builtText() const {
    // Built on first use.
    if (!built_) rebuildAttributedText();
    return *built_;
}

const std::map<int64_t, std::string>& JVMeTextView::emoticonPositions() {
    // Builds first so that the positions describe the current text.
    builtText();
    return emoticonPositions_;
}

void JVMeTextView::rebuildAttributedText() const {
    built_ = pf::AttributedString();
    emoticonPositions_.clear();
    names_.clear();
    // Empty text gives an empty string with no positions and no names.
    if (theText_.empty()) return;
    pf::AttributedString s(theText_, {.font = theFont_, .color = theColor_});
    // Emoticons are replaced first; parseTouchableText depends on emoticonPositions_ already being
    // filled.
    parseCustomImage(s);
    if (isTouchable_) parseTouchableText(s);
    int64_t prefix = 0;
    // The prefix is added after parsing, so brackets or "@" inside it are never taken as tokens or
    // mentions.
    if (specificText_) {
        pf::AttributedString whole = *specificText_;
        prefix = whole.length();
        whole.append(s);
        s = std::move(whole);
    }
    // The placeholders' positions name the finished text: past the prefix.
    if (prefix > 0) {
        std::map<int64_t, std::string> moved;
        for (auto& [at, token] : emoticonPositions_) moved[at + prefix] = token;
        emoticonPositions_ = std::move(moved);
    }
    // Line spacing 5 over everything; this replaces any alignment or break mode set before.
    const_cast<JVMeTextView*>(this)->spaceBetweenLines_ = 5;
    const_cast<JVMeTextView*>(this)->spaceBetweenParagraphs_ = 0;
    s.setParagraphStyle(pf::Range(0, s.length()), pf::ParagraphStyle{.lineSpacing = 5});
    built_ = std::move(s);
}

void JVMeTextView::parseCustomImage(pf::AttributedString& s) const {
    auto emoticons = sharedEmotionTable();
    int64_t shift = 0;
    for (const auto& m : emoticonTokenPattern().matches(theText_)) {
        const pf::Range raw = m.range();
        const pf::Range here(raw.location - shift, raw.length);
        const std::string token = pf::text::substring(s.string(), here);
        // An unknown token stays as text and leaves shift unchanged, because nothing was removed.
        if (numberOfToken(*emoticons, token).empty()) {
            // Ordinary bracketed text is common in messages: worth a trace, not the log file.
            ZVLogDebug("------not contain %s", token.c_str());
            continue;
        }
        s.replaceCharacters(here, "W");
        pf::Range one(here.location, 1);
        s.setColor(one, pf::Color::clear());
        s.setPlaceholder(one, {.width = kEmoticonSize, .ascent = kPlaceholderAscent, .descent = kPlaceholderDescent});
        emoticonPositions_[here.location] = token;
        // For example, in "a[ab]b[xy]" with "[ab]" known, that token at 1 becomes "W" at 1 and
        // shift becomes 3, so a known "[xy]" at 6 lands at 3.
        shift += raw.length - 1;
    }
}

void JVMeTextView::parseTouchableText(pf::AttributedString& s) const {
    // Where a match of the original text stands now: each emoticon before it took n - 1
    // characters away, each earlier mention its "@".
    std::vector<std::pair<int64_t, int64_t>> replaced;  // (original position, units removed)
    {
        int64_t shift = 0;
        for (const auto& [at, token] : emoticonPositions_) {
            // Map keys are positions after shrinking; adding the running shift turns them back
            // into positions in theText_. Two 4-unit tokens at 0 and 3 give original positions 0
            // and 6, each with 3 removed.
            replaced.emplace_back(at + shift, pf::text::utf16Length(token) - 1);
            shift += pf::text::utf16Length(token) - 1;
        }
    }
    std::map<int64_t, std::string> positions = emoticonPositions_;
    int64_t mentionsBefore = 0;
    for (const auto& m : mentionPattern().matches(theText_)) {
        const pf::Range raw = m.range();
        int64_t removed = mentionsBefore;
        for (const auto& [at, n] : replaced)
            if (at < raw.location) removed += n;
        const pf::Range here(raw.location - removed, raw.length);
        const std::string name = pf::text::substringFrom(m.group(), 1);
        s.replaceCharacters(here, name);
        // The range covers the name without the "@", which the replacement dropped.
        const pf::Range nameRange(here.location, raw.length - 1);
        s.setFont(nameRange, theFont_);
        s.setColor(nameRange, theColorTouch_);
        auto object = pf::make<JVMeRichObject>();
        object->text = name;
        object->isRespTouch = true;
        // Kept so that each new layout can clear the boxes of the last one.
        names_.push_back(object);
        // The object rides on the runs as an attribute, so the layout pass can find which runs
        // belong to which name.
        s.setAttribute(nameRange, kTouchableAttribute, pf::Value(pf::Ref<pf::Object>(object)));
        ++mentionsBefore;
        // Emoticons after this name move one place to the left.
        std::map<int64_t, std::string> moved;
        for (auto& [at, token] : positions) moved[at > here.location ? at - 1 : at] = token;
        positions = std::move(moved);
    }
    emoticonPositions_ = std::move(positions);
}

// ---- Layout and drawing -----------------------------------------------------------------------

pf::Size JVMeTextView::sizeThatFits(pf::Size size) const {
    const pf::AttributedString& s = builtText();
    if (s.empty()) return {0, 0};
    // Any other width is measured fresh and not cached.
    if (size.width != maxWidth_) return RichCommodityConstructors::sizeConstrainedToSize(&s, size);
    // Measured at the layout width: the same lines the drawing will use, so they are kept.
    if (!measured_) measured_ = pf::TextLayout::create(s, maxWidth_);
    const pf::Size fit = measured_->suggestedSize();
    if (fit.height > size.height) return RichCommodityConstructors::sizeConstrainedToSize(&s, size);
    // Rounded up by at least one point: 120.3 gives 121, and 120.0 also gives 121.
    return {std::floor(fit.width + 1), std::floor(fit.height + 1)};
}

pf::Ref<pf::TextLayout> JVMeTextView::textLayout() {
    const pf::AttributedString& s = builtText();
    if (s.empty()) return nullptr;
    const float height = bounds().size.height;
    // The layout is rebuilt only when the height changes; the touch boxes are recomputed with it
    // and not on each draw.
    if (!layout_ || layoutHeight_ != height) {
        // A measured layout whose lines all fit is the layout of this height too.
        layout_ = measured_ && measured_->suggestedSize().height <= height
                      ? measured_
                      : pf::TextLayout::create(s, maxWidth_, height);
        layoutHeight_ = height;
        if (isTouchable_) calcTouchableRectArrayAfterDraw();
    }
    return layout_;
}

void JVMeTextView::calcTouchableRectArrayAfterDraw() {
    // Each layout records its boxes once: the boxes of an earlier layout go.
    touchAreas_.clear();
    // Highlight boxes are also stored on the name objects, so those are emptied too.
    for (auto& name : names_) name->responseRectDict.clear();
    const auto& lines = layout_->lines();
    for (size_t li = 0; li < lines.size(); ++li) {
        const pf::TextLine& line = lines[li];
        for (const pf::GlyphRun& run : line.runs) {
            const pf::Value* marked = run.attributes.find(kTouchableAttribute);
            if (!marked) continue;
            auto object = marked->as<JVMeRichObject>();
            if (!object) continue;
            // Each run of a name gets its own box, padded by kTouchSlop on all sides: a run 30
            // wide on a line with ascent 12 and descent 4 gives a box 34 × 20.
            pf::Rect box(line.origin.x + layout_->offsetForIndex(run.range.location, li) - kTouchSlop,
                         line.top() - kTouchSlop, run.width + 2 * kTouchSlop,
                         line.ascent + line.descent + 2 * kTouchSlop);
            object->addResponseRect(box, int(li));
            // Every tagged run records a box for the highlight, but only names answering touches
            // become hit areas.
            if (object->isRespTouch) touchAreas_.push_back({box, object});
        }
    }
}

const std::vector<JVMeTextView::TouchArea>& JVMeTextView::touchAreas() {
    textLayout();
    return touchAreas_;
}

std::vector<JVMeTextView::EmoticonBox> JVMeTextView::emoticonBoxes() {
    std::vector<EmoticonBox> out;
    auto layout = textLayout();
    if (!layout) return out;
    auto emoticons = sharedEmotionTable();
    for (const auto& [at, token] : emoticonPositions_) {
        auto li = layout->lineIndexForIndex(at);
        // Positions clipped off by a layout shorter than the text get no picture.
        if (!li || !layout->visibleRange().contains(at)) continue;
        const pf::TextLine& line = layout->lines()[*li];
        for (const pf::GlyphRun& run : line.runs) {
            if (!run.range.contains(at)) continue;
            const float ascent = run.placeholder ? run.placeholder->ascent : kPlaceholderAscent;
            // The picture's foot stands `ascent` below the baseline, as the phone placed it.
            pf::Rect box(line.origin.x + layout->offsetForIndex(at, *li), line.origin.y + ascent - kEmoticonSize,
                         run.placeholder ? run.placeholder->width : kEmoticonSize, kEmoticonSize);
            // The picture name is "emoticon" followed by the number the table gives for the token.
            out.push_back({box, "emoticon" + numberOfToken(*emoticons, token)});
            break;
        }
    }
    return out;
}

void JVMeTextView::drawRect(pf::GraphicsContext& ctx, const pf::Rect&) {
    // Drawn over what lies behind (a message bubble): clearing would punch a hole through it.
    auto layout = textLayout();
    if (!layout) return;
    // The highlight is painted before the text so that the name's glyphs stay on top; each line's
    // boxes are joined and rounded with radius 5.
    if (tempTouchedOne_) {
        ctx.setFillColor(tempTouchedOne_->highlightColor);
        for (const auto& [line, rects] : tempTouchedOne_->responseRectDict) {
            pf::Rect all = pf::Rect::null();
            for (const auto& r : rects) all = all.isNull() ? r.integral() : all.unionWith(r.integral());
            ctx.beginPath();
            ctx.addRoundedRect(all, kTextHighlightCornerRadius);
            ctx.fillPath();
        }
    }
    layout->draw(ctx, {0, 0});
    auto& theme = ScreenServices::currentThemeManager();
    // The pictures go last, over the clear "W" placeholders.
    for (const auto& box : emoticonBoxes()) {
        auto image = theme.themedImageNamed(box.imageName);
        if (!image) {
            ZVLogWarning("没有找到表情图片");
            continue;
        }
        ctx.drawImage(image, box.rect);
    }
}

// ---- Touches ----------------------------------------------------------------------------------

void JVMeTextView::touchesBegan(const pf::TouchSet& touches, const pf::Event&) {
    if (!isTouchable_ || touches.empty()) return;
    // Only the first touch counts, and the first area that contains it wins.
    const pf::Point p = touches.front()->locationInView(this);
    for (const auto& area : touchAreas()) {
        if (!area.rect.contains(p)) continue;
        tempTouchedOne_ = area.object;
        // The box is saved so that touch-up can check that the finger is still over the same piece
        // of the name.
        tempTouchedOne_->touchedRect = area.rect;
        setNeedsDisplay();
        if (delegate_) delegate_->textViewRichTouchBegin(*this, *tempTouchedOne_);
        return;
    }
}

void JVMeTextView::touchesEnded(const pf::TouchSet& touches, const pf::Event&) {
    if (!isTouchable_ || touches.empty()) return;
    if (auto touched = tempTouchedOne_) {
        // Lifting outside the pressed box ends the press without a tap, but the highlight is
        // cleared either way.
        if (touched->touchedRect.contains(touches.front()->locationInView(this)) && delegate_)
            delegate_->textViewRichTouchEnd(*this, *touched);
    }
    clearHightlight();
}

void JVMeTextView::touchesCancelled(const pf::TouchSet&, const pf::Event&) {
    // A cancelled touch clears the highlight without telling the delegate.
    if (isTouchable_) clearHightlight();
}

void JVMeTextView::clearHightlight() {
    tempTouchedOne_ = nullptr;
    setNeedsDisplay();
}
