/*
 * Draws an attributed string with tappable links and inline attachments. Text setters store text_
 * and call textChanged, which removes the old attachment views and drops the cached layout;
 * textFrame() rebuilds that layout lazily through buildFrame and placeAttachments. layoutSubviews
 * then turns the placements into buttons or icon views, and drawRect paints the link highlight,
 * the text and emoticon images. Links come from the detector (web only) and from custom ranges; a
 * touch picks a link by hit-testing the layout, highlights it, and on release asks the delegate
 * before opening the URL. Audio buttons follow the shared player through a notification observer
 * kept until setAttString or destruction.
 */
#include "ui/RichAttributedLabel.h"

#include <cmath>

#include <cstdio>
#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "pf/foundation/Text.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/LinkDetector.h"
#include "pf/ui/Application.h"
#include "ui/Escaped.h"
#include "pf/ui/ImageView.h"
#include "ui/RichCommodity.h"
#include "pf/runtime/NotificationCenter.h"
#include "ui/JVSoundPlayer.h"
#include "ui/RemoteImage.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "pf/ui/Touch.h"

namespace {
constexpr float kLinkHighlightCornerRadius = 5;
constexpr float kAttachmentDrop = 3;  // attachments stand 3 points below the baseline's box
constexpr float kSubjectIconSide = 15;
}  // namespace

RichAttributedLabel::RichAttributedLabel() { commonInit(); }
RichAttributedLabel::RichAttributedLabel(const pf::Rect& frame) : pf::View(frame) { commonInit(); }

void RichAttributedLabel::commonInit() {
    // The built-in theme uses a fixed link colour; any other theme supplies kPublicLinkColor.
    auto& theme = ScreenServices::currentThemeManager();
    linkColor_ = theme.theme() == ThemeManager::kBuiltInThemeId ? pf::Color::rgb(0xC2, 0xCC, 0xCC)
                                                                : theme.getColorDicWithKey("kPublicLinkColor");
    highlightedLinkColor_ = theme.getColorDicWithKey("kPublicLinkHighlightBgColor");
    setUserInteractionEnabled(true);
    setContentMode(pf::ContentMode::Redraw);
}

// ---- Text ------------------------------------------------------------------------------------

void RichAttributedLabel::setAttributedText(const pf::AttributedString& text) {
    // Custom links and the highlighted link index into the old text, so both are dropped with it.
    text_ = text;
    customLinks_.clear();
    activeLink_.reset();
    textChanged();
}

void RichAttributedLabel::setAttString(const pf::AttributedString& text, std::vector<RichImageInfo> images) {
    images_ = std::move(images);
    setAttributedText(text);
    // The old text's play-state observer goes; installAttachmentViews adds a new one only if the
    // new attachments include audio.
    stopObservingPlayState();
}

void RichAttributedLabel::applyLabelText(const CreateRichAttributeLabelFrowString::LabelText& fill) {
    setAttString(fill.text, fill.images);
    // Added after setAttString, which clears custom links.
    for (const auto& l : fill.customLinks) addCustomLink(l.url, l.range);
    setAutomaticallyAddLinksForType(fill.detectsLinks ? kLinkTypeWeb : kLinkTypeNone);
    // A plain fill leaves the label's own setting (on from creation): turning it off would make
    // the label swallow a tap on a list row's plain text, which belongs to the row.
    if (fill.onlyCatchTouchesOnLinks) setOnlyCatchTouchesOnLinks(true);
    // Centring is on whenever the fill has images, custom links or catches touches only on links.
    setCenterVertically(!fill.images.empty() || !fill.customLinks.empty() || fill.onlyCatchTouchesOnLinks);
    setUnderlineLinks(false);
    pf::Rect f = frame();
    // The height is measured at the current width with unbounded height; empty text gets height 0
    // and is hidden.
    f.size.height = fill.text.empty() ? 0
                                      : RichCommodityConstructors::sizeConstrainedToSize(
                                            &fill.text, {f.size.width, pf::TextLayout::kUnbounded})
                                            .height;
    setFrame(f);
    setHidden(fill.text.empty());
}

void RichAttributedLabel::setText(const std::string& text) {
    // CRLF becomes LF before trimming, so a trailing "\r\n" is trimmed as well.
    std::string s = pf::text::trimWhitespaceAndNewlines(pf::text::replaceOccurrences(text, "\r\n", "\n"));
    images_.clear();
    // The new text keeps the label's alignment and line-break mode, as its font and colour.
    pf::AttributedString styled(s, {.font = font_, .color = textColor_});
    RichCommodityStyleModifiers::setTextAlignment(styled, alignment_, lineBreakMode_);
    setAttributedText(styled);
}

void RichAttributedLabel::setFont(const pf::Font& font) {
    font_ = font;
    // The font covers the whole text, replacing any per-range fonts.
    text_.setFont(pf::Range(0, text_.length()), font);
    textChanged();
}

void RichAttributedLabel::setTextColor(const pf::Color& color) {
    textColor_ = color;
    text_.setColor(pf::Range(0, text_.length()), color);
    textChanged();
}

void RichAttributedLabel::setTextAlignment(pf::TextAlignment alignment) {
    alignment_ = alignment;
    // Alignment and line-break mode are always applied together, each with the other's current
    // value.
    RichCommodityStyleModifiers::setTextAlignment(text_, alignment_, lineBreakMode_);
    textChanged();
}

void RichAttributedLabel::setLineBreakMode(pf::LineBreakMode mode) {
    lineBreakMode_ = mode;
    RichCommodityStyleModifiers::setTextAlignment(text_, alignment_, lineBreakMode_);
    textChanged();
    if (mode == pf::LineBreakMode::TruncateHead || mode == pf::LineBreakMode::TruncateTail ||
        mode == pf::LineBreakMode::TruncateMiddle)
        ZVConsole::write(
            "[RichAttributedLabel] Warning: \"UILineBreakMode...Truncation\" lineBreakModes not yet fully "
            "supported by CoreText and RichAttributedLabel");
}

void RichAttributedLabel::setNumberOfLines(int lines) {
    ZVConsole::write(
        "[RichAttributedLabel] Warning: the numberOfLines property is not yet supported by CoreText and "
        "RichAttributedLabel. (this property is ignored right now)");
    numberOfLines_ = lines;
}

void RichAttributedLabel::setAdjustsFontSizeToFitWidth(bool on) {
    if (on)
        ZVConsole::write(
            "[RichAttributedLabel] Warning: \"adjustsFontSizeToFitWidth\" property not supported by "
            "CoreText and RichAttributedLabel! This property will be ignored.");
}

void RichAttributedLabel::textChanged() {
    // The attachment views of the old text go now; the new ones come with the next layout.
    for (auto& v : attachmentViews_) v->removeFromSuperview();
    // Cleared here so installAttachmentViews never finds views of a text that is gone.
    attachmentViews_.clear();
    resetTextFrame();
}

// ---- Links -----------------------------------------------------------------------------------

void RichAttributedLabel::addCustomLink(const std::string& url, pf::Range range) {
    // Custom links are kept beside detected ones; on overlap linkAtCharacterIndex returns the
    // detected link.
    customLinks_.push_back({range, url});
    setNeedsDisplay();
}

void RichAttributedLabel::removeAllCustomLinks() {
    customLinks_.clear();
    activeLink_.reset();
    textChanged();
}

std::vector<RichLink> RichAttributedLabel::detectedLinks() const {
    std::vector<RichLink> out;
    // Nothing is detected unless automatic web links are on.
    if (!(linkTypes_ & kLinkTypeWeb)) return out;
    const std::string& s = text_.string();
    for (const auto& d : pf::LinkDetector::detect(s)) {
        if (d.kind != pf::DetectedLink::Kind::Web) continue;
        pf::Url url(d.url);
        // Phone and mail schemes are never turned into links.
        if (url.scheme() == "tel" || url.scheme() == "mailto") continue;
        // Part of a mail address: the detector saw only what follows the "@".
        if (d.range.location > 0 && pf::text::characterAt(s, d.range.location - 1) == u'@') continue;
        out.push_back({d.range, d.url});
    }
    return out;
}

void RichAttributedLabel::applyLinkStyle(pf::AttributedString& s, const RichLink& link, bool customLink) const {
    int underline = underlineLinks_ ? 1 : 0;
    std::optional<pf::Color> color;
    // The delegate's colour wins; with no delegate or no colour from it, linkColor_ is used.
    if (delegate_) color = delegate_->colorForLink(link, underline);
    if (!color) color = linkColor_;
    s.setColor(link.range, *color);
    // A subject icon's "&" sits two places after the opening "*": it must not show under the icon.
    if (customLink) {
        // For a custom link at 10, the character at 12 is checked; past the end the method logs
        // and returns before any underline is applied.
        int64_t at = link.range.location + 2;
        if (at < 0 || at >= s.length()) {
            ZVLogWarning("[RichAttributedLabel] exception: custom link at %lld lies beyond the text",
                         static_cast<long long>(link.range.location));
            return;
        }
        if (pf::text::characterAt(s.string(), at) == u'&') s.setColor(pf::Range(at, 1), pf::Color::clear());
    }
    if (underline > 0) s.setUnderline(link.range, pf::UnderlineStyle::Single);
}

pf::AttributedString RichAttributedLabel::attributedTextWithLinks() const {
    pf::AttributedString s = text_;
    // Custom links are styled last, so where they overlap a detected link their styling is what
    // shows.
    for (const auto& l : detectedLinks()) applyLinkStyle(s, l, false);
    for (const auto& l : customLinks_) applyLinkStyle(s, l, true);
    return s;
}

std::optional<RichLink> RichAttributedLabel::linkAtCharacterIndex(int64_t index) const {
    for (const auto& l : detectedLinks())
        if (l.range.contains(index)) return l;
    for (const auto& l : customLinks_)
        if (l.range.contains(index)) return l;
    return std::nullopt;
}

std::optional<RichLink> RichAttributedLabel::linkAtPoint(pf::Point p) const {
    auto layout = textFrame();
    // The tappable area reaches kLinkHitSlop above and below the drawn text.
    pf::Rect area = drawingRect_.insetBy(0, -kLinkHitSlop);
    if (!layout || !area.contains(p)) return std::nullopt;
    // Converted into the layout's coordinates, whose origin is the drawing rectangle's.
    pf::Point local{p.x - drawingRect_.origin.x, p.y - drawingRect_.origin.y};
    for (const auto& line : layout->lines()) {
        // Each line's box is also padded by the slop above and below.
        pf::Rect box(line.origin.x, line.top() - kLinkHitSlop, line.width,
                     line.ascent + line.descent + 2 * kLinkHitSlop);
        if (!box.contains(local)) continue;
        // The caret nearest the point may be the next character's; the tapped one is the
        // character whose box holds the point.
        int64_t index = layout->indexAtPoint({local.x, line.origin.y});
        // For example, a point in the right half of character 5 may give caret 6: character 6's
        // box fails the test, character 5's holds it.
        for (int64_t i : {index, index - 1}) {
            if (i < line.range.location || i >= line.range.end()) continue;
            // The line's index is its offset within the layout's lines.
            float left = layout->offsetForIndex(i, &line - layout->lines().data());
            float right = layout->offsetForIndex(i + 1, &line - layout->lines().data());
            // min and max keep the test right when the right edge lies left of the left one, as in
            // right-to-left text.
            if (local.x < std::min(left, right) - line.origin.x || local.x > std::max(left, right) - line.origin.x)
                continue;
            if (auto link = linkAtCharacterIndex(i)) return link;
        }
    }
    return std::nullopt;
}

std::vector<pf::Rect> RichAttributedLabel::highlightRectsForLink(const RichLink& link) const {
    std::vector<pf::Rect> out;
    auto layout = textFrame();
    if (!layout) return out;
    for (const auto& line : layout->lines()) {
        std::optional<pf::Rect> stretch;
        // Adjacent covered runs merge into one rectangle; an uncovered run ends the stretch, so a
        // line may give several.
        auto flush = [&] {
            if (stretch) out.push_back(*stretch);
            stretch.reset();
        };
        for (const auto& run : line.runs) {
            // Half-open overlap: a run that only touches the link's end is not covered.
            bool hit = run.range.location < link.range.end() && link.range.location < run.range.end();
            if (!hit) {
                flush();
                continue;
            }
            // Only the part of the run that the link covers.
            int64_t from = std::max(run.range.location, link.range.location);
            int64_t to = std::min(run.range.end(), link.range.end());
            size_t li = &line - layout->lines().data();
            float x0 = line.origin.x + layout->offsetForIndex(from, li);
            float x1 = line.origin.x + layout->offsetForIndex(to, li);
            pf::Rect box = pf::Rect(std::min(x0, x1) + drawingRect_.origin.x, line.top() + drawingRect_.origin.y,
                                    std::abs(x1 - x0), line.ascent + line.descent)
                               .integral()
                               .insetBy(-1, -1);
            stretch = stretch ? stretch->unionWith(box) : box;
        }
        flush();
    }
    return out;
}

// ---- Layout ----------------------------------------------------------------------------------

void RichAttributedLabel::resetTextFrame() {
    // A null layout makes the next textFrame() rebuild it; viewsStale_ makes the next layout
    // rebuild the views.
    frame_ = nullptr;
    viewsStale_ = true;
    setNeedsDisplay();
    setNeedsLayout();
}

pf::Rect RichAttributedLabel::drawingRect() const {
    textFrame();
    return drawingRect_;
}

pf::Ref<pf::TextLayout> RichAttributedLabel::textFrame() const {
    // Empty text leaves the layout null, and callers treat that as nothing to draw or hit.
    if (!frame_ && !text_.empty()) buildFrame();
    return frame_;
}

void RichAttributedLabel::buildFrame() const {
    pf::AttributedString s = attributedTextWithLinks();
    // The highlighted colour covers the whole text, link colours included.
    if (highlighted_ && highlightedTextColor_) s.setColor(pf::Range(0, s.length()), *highlightedTextColor_);
    drawingRect_ = bounds();
    if (centerVertically_ || extendBottomToFit_) {
        // Measured with unbounded height, to know how tall the text wants to be.
        float suggested = pf::TextLayout::create(s, drawingRect_.size.width)->suggestedSize().height;
        if (extendBottomToFit_) {
            // For example, suggested 40.3 in a 30-point box gives d = ceil(10.3) = 11, so the box
            // becomes 41 points tall.
            float d = std::ceil(suggested - drawingRect_.size.height);
            if (d > 0) drawingRect_.size.height += d;
        }
        // For example, 20 points of text in a 30-point box move down 5; text taller than the box
        // moves up.
        if (centerVertically_) drawingRect_.origin.y += (drawingRect_.size.height - suggested) / 2;
    }
    frame_ = pf::TextLayout::create(
        s, drawingRect_.size.width,
        extendBottomToFit_ || centerVertically_ ? pf::TextLayout::kUnbounded : drawingRect_.size.height);
    placeAttachments();
}

void RichAttributedLabel::placeAttachments() const {
    placements_.clear();
    viewsStale_ = true;
    if (images_.empty() || !frame_) return;
    pf::Range visible = frame_->visibleRange();
    for (const auto& info : images_) {
        // Attachments outside the visible range get no placement, and so no view and no image.
        if (info.location < visible.location || info.location >= visible.end()) continue;
        auto li = frame_->lineIndexForIndex(info.location);
        if (!li) continue;
        const auto& line = frame_->lines()[*li];
        for (const auto& run : line.runs) {
            if (!run.range.contains(info.location)) continue;
            float x = line.origin.x + frame_->offsetForIndex(info.location, *li);
            // The run's placeholder metrics win; without them the image info's height and width
            // are used, standing on the baseline.
            float ascent = run.placeholder ? run.placeholder->ascent : float(info.height);
            float descent = run.placeholder ? run.placeholder->descent : 0;
            float width = run.placeholder ? run.placeholder->width : float(info.width);
            // The placeholder's box, standing as far below the baseline as the phone drew it.
            pf::Rect box(x + drawingRect_.origin.x, line.origin.y - ascent + kAttachmentDrop + drawingRect_.origin.y,
                         width, ascent + descent);
            placements_.push_back({info, box});
            // Only the first run holding the location is used.
            break;
        }
    }
}

const std::vector<RichAttributedLabel::Placement>& RichAttributedLabel::placements() const {
    textFrame();
    return placements_;
}

void RichAttributedLabel::installAttachmentViews() {
    // Views are rebuilt only after a new layout has placed attachments.
    if (!viewsStale_) return;
    viewsStale_ = false;
    // One view per attachment: the views of an earlier layout are replaced, never added to.
    for (auto& v : attachmentViews_) v->removeFromSuperview();
    attachmentViews_.clear();
    bool hasAudio = false;
    for (const auto& p : placements_) {
        const RichImageInfo& i = p.info;
        int type = -1;
        std::string url;
        // When several URLs are set, audio wins over video, video over picture, and picture over
        // link.
        if (!i.audioUrl.empty()) type = RichButton::kAudio, url = i.audioUrl;
        else if (!i.videoUrl.empty()) type = RichButton::kVideo, url = i.videoUrl;
        else if (!i.picUrl.empty()) type = RichButton::kPicture, url = i.picUrl;
        else if (!i.link.empty()) type = RichButton::kLink, url = i.link;
        if (type >= 0) {
            auto button = RichButton::getRichButonWithType(type, url);
            pf::Rect f = p.box;
            f.origin.y += 1;  // buttons sit one point lower than the placeholder
            button->setFrame(f);
            button->addTarget(pf::Action(self<RichAttributedLabel>(), &RichAttributedLabel::clickTheImageButton),
                              pf::Control::TouchUpInside);
            addSubview(button);
            attachmentViews_.push_back(button);
            if (type == RichButton::kAudio) {
                followPlayState(*button);
                hasAudio = true;
            }
        } else if (!i.iconUrl.empty()) {
            auto icon = pf::make<pf::ImageView>(p.box);
            icon->setBackgroundColor(pf::Color::clear());
            // The subject's own icon, circled, loads over the game placeholder.
            RemoteImage::setCircledImageWithUrl(icon, i.iconUrl, {kSubjectIconSide, kSubjectIconSide},
                                                ScreenServices::currentThemeManager().themedImageNamed("icon_game"));
            addSubview(icon);
            attachmentViews_.push_back(icon);
        }
    }
    // Observed once, however often the views are made again.
    if (hasAudio && !playStateObserver_) {
        std::weak_ptr<RichAttributedLabel> weak = self<RichAttributedLabel>();
        playStateObserver_ = pf::NotificationCenter::defaultCenter().addObserverForName(
            kKeyOfPlayStateChangeNotification, {}, [weak](const pf::Notification&) {
                if (auto label = weak.lock()) label->audioPlayStateNotification();
            });
    }
}

void RichAttributedLabel::followPlayState(RichButton& button) {
    auto player = JVSoundPlayer::shared();
    // Animates only when the player is playing this button's own URL; every other audio button
    // stops.
    if (player->getPlayerState() == JVSoundPlayer::Playing && player->getPlayingUrl() == button.url())
        button.startAnimation();
    else button.stopAnimation();
}

void RichAttributedLabel::audioPlayStateNotification() {
    // Walks every subview, so each audio button is brought in line with the player on every
    // notification.
    for (const auto& v : subviews())
        if (auto button = pf::cast<RichButton>(v); button && button->type() == RichButton::kAudio)
            followPlayState(*button);
}

void RichAttributedLabel::stopObservingPlayState() {
    if (!playStateObserver_) return;
    pf::NotificationCenter::defaultCenter().removeObserver(playStateObserver_.get());
    playStateObserver_ = nullptr;
}

RichAttributedLabel::~RichAttributedLabel() { stopObservingPlayState(); }

pf::Size RichAttributedLabel::sizeThatFits(pf::Size size) const {
    // Measures the same link-styled string that is drawn.
    if (text_.empty()) return {0, 0};
    pf::AttributedString s = attributedTextWithLinks();
    return RichCommodityConstructors::sizeConstrainedToSize(&s, size);
}

// ---- View ------------------------------------------------------------------------------------

void RichAttributedLabel::layoutSubviews() {
    textFrame();
    installAttachmentViews();
}

void RichAttributedLabel::drawRect(pf::GraphicsContext& ctx, const pf::Rect&) {
    auto layout = textFrame();
    if (!layout) return;
    if (activeLink_) {
        ctx.setFillColor(highlightedLinkColor_);
        for (const auto& r : highlightRectsForLink(*activeLink_)) {
            ctx.beginPath();
            ctx.addRoundedRect(r, kLinkHighlightCornerRadius);
            ctx.fillPath();
        }
    }
    if (shadowColor_) {
        // Save and restore keep the shadow off the emoticon images drawn afterwards.
        ctx.save();
        ctx.setShadow(shadowOffset_, 0, *shadowColor_);
        layout->draw(ctx, drawingRect_.origin);
        ctx.restore();
    } else {
        layout->draw(ctx, drawingRect_.origin);
    }
    // A subject icon outside a subject link (the one link of a quoted source line) covers its
    // placeholder on a cleared box.
    const bool clearsIcons = customLinks_.size() == 1 && customLinks_.front().url != SubjectLinkURL;
    // Emoticons (and links without a URL) are images drawn into their boxes.
    for (const auto& p : placements_) {
        const auto& i = p.info;
        if (!i.iconUrl.empty() && clearsIcons) ctx.clearRect(p.box);
        // Attachments with a URL or icon are shown by subviews; only the rest are drawn as themed
        // images named by fileName.
        if (!i.audioUrl.empty() || !i.videoUrl.empty() || !i.picUrl.empty() || !i.link.empty() || !i.iconUrl.empty())
            continue;
        ctx.drawImage(ScreenServices::currentThemeManager().themedImageNamed(i.fileName), p.box);
    }
}

pf::Ref<pf::View> RichAttributedLabel::hitTest(pf::Point point, const pf::Event* event) {
    auto hit = pf::View::hitTest(point, event);
    // Returning null when the label itself is hit off a link lets the touch reach the views behind
    // it.
    if (hit.get() == this && onlyCatchTouchesOnLinks_ && !linkAtPoint(point)) return nullptr;
    return hit;
}

void RichAttributedLabel::touchesBegan(const pf::TouchSet& touches, const pf::Event&) {
    if (touches.empty()) return;
    touchStartPoint_ = touches.front()->locationInView(this);
    // May be empty; either way the highlight is redrawn.
    activeLink_ = linkAtPoint(touchStartPoint_);
    setNeedsDisplay();  // the highlight changes; the layout stays
}

void RichAttributedLabel::touchesEnded(const pf::TouchSet& touches, const pf::Event&) {
    // Without a link under the finger at the start, the release does nothing.
    if (touches.empty() || !activeLink_) return;
    pf::Point p = touches.front()->locationInView(this);
    auto link = linkAtPoint(p);
    bool sameLink = link && link->range == activeLink_->range;
    // Each axis must move less than kTapTolerance, after truncation to whole points.
    bool stayed = int(std::abs(p.x - touchStartPoint_.x)) < kTapTolerance &&
                  int(std::abs(p.y - touchStartPoint_.y)) < kTapTolerance;
    RichLink tapped = *activeLink_;
    // The highlight goes whatever the finger did: a press that slid off leaves nothing lit.
    activeLink_.reset();
    setNeedsDisplay();
    // Opens only when released on the same link or after barely moving, and only with a delegate.
    if (!(sameLink || stayed) || !delegate_) return;
    // Opens only if the delegate agrees and Escaped allows the URL.
    if (delegate_->attributedLabelShouldFollowLink(*this, tapped) && Escaped::isAllowedContentURL(tapped.url))
        pf::Application::sharedApplication().openURL(pf::Url(tapped.url));
}

void RichAttributedLabel::touchesCancelled(const pf::TouchSet&, const pf::Event&) {
    activeLink_.reset();
    setNeedsDisplay();
}

void RichAttributedLabel::clickTheImageButton(pf::Ref<pf::Object> sender) {
    // Only RichButton senders reach the delegate.
    auto button = std::dynamic_pointer_cast<RichButton>(sender);
    if (button && delegate_) delegate_->clickRichButton(*button);
}
