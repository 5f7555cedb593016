/*
 * Turns raw post text into a rich label's fill and measures such text. Each regex is compiled once
 * into a function-local static. A pattern that fails to compile is an empty optional, and every
 * caller then finds no matches. richTextForLabel runs transformLinkString, then
 * transformSubjectIconString, then a fresh MarkupParser. It styles the result and scans the parsed
 * string for mention, topic and subject ranges. calculationOHALabelHeight uses the same parse
 * without touching instance state.
 */
#include "ui/CreateRichAttributeLabelFrowString.h"

#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "pf/foundation/Regex.h"
#include "pf/foundation/Text.h"
#include "pf/graphics/LinkDetector.h"
#include "pf/graphics/TextLayout.h"
#include "ui/MarkupParser.h"
#include "ui/RichCommodity.h"

// Custom links carry these URLs so a tap handler can tell mention, topic and subject taps apart.
const char* const MentionLinkURL = "k5-rich-marker://mention";
const char* const TopicLinkURL = "k5-rich-marker://topic";
const char* const SubjectLinkURL = "k5-rich-marker://subject";

namespace {

// Patterns are compiled once; a compiled pattern may be used from several threads.
const std::optional<pf::Regex>& mentionRegex() {
    // A mention is "@" followed by 1 to 24 ideographs, letters, digits, underscores or hyphens. It
    // counts only when whitespace or a colon follows, and the lookahead keeps that character out
    // of the range.
    static const auto re = pf::Regex::compile("@([一-龥a-zA-Z0-9_-]{1,24})(?=[\\s:：])");
    return re;
}
const std::optional<pf::Regex>& topicRegex() {
    static const auto re = pf::Regex::compile("[##]([一-龥a-zA-Z0-9]+)[##]");
    return re;
}
const std::optional<pf::Regex>& subjectRegex() {
    // A subject is a name of 1 to 8 such characters between asterisks, optionally with whitespace,
    // "&" and whitespace right after the opening asterisk.
    static const auto re = pf::Regex::compile("[\\*](\\s&\\s){0,1}([一-龥a-zA-Z0-9]{1,8})[\\*]");
    return re;
}
const std::optional<pf::Regex>& rawSubjectRegex() {
    // Looser than subjectRegex: any run without asterisks or whitespace between two asterisks,
    // giving the candidate tokens for icons.
    static const auto re = pf::Regex::compile("[\\*]([^\\*\\s]+)[\\*]");
    return re;
}
const std::optional<pf::Regex>& subjectNameRegex() {
    // The lookbehind and lookahead keep the asterisks out, so the match is the bare name.
    static const auto re = pf::Regex::compile("(?<=\\*)[一-龥a-zA-Z0-9]+(?=[\\*])");
    return re;
}
const std::optional<pf::Regex>& inTokenUrlRegex() {
    static const auto re = pf::Regex::compile("[a-zA-Z]+://[^\\s]*[^\\]]");
    return re;
}

// Returns the ranges of all matches in text order; an uncompiled pattern yields an empty list.
std::vector<pf::Range> ranges(const std::optional<pf::Regex>& re, const std::string& text) {
    std::vector<pf::Range> out;
    if (!re) return out;
    for (const auto& m : re->matches(text)) out.push_back(m.range());
    return out;
}

}  // namespace

CreateRichAttributeLabelFrowString& CreateRichAttributeLabelFrowString::sharedInstance() {
    // Heap-allocated and never deleted, so the instance is not destroyed at exit.
    static CreateRichAttributeLabelFrowString* shared = new CreateRichAttributeLabelFrowString();
    return *shared;
}

std::string CreateRichAttributeLabelFrowString::transformLinkString(const std::string& text) {
    std::vector<pf::DetectedLink> links;
    // Phone numbers, and any link whose URL starts with "tel:", stay plain text.
    for (auto& l : pf::LinkDetector::detect(text))
        if (l.kind != pf::DetectedLink::Kind::Phone && !pf::text::hasPrefix(l.url, "tel:")) links.push_back(l);
    if (links.empty()) return text;
    std::string out;
    int64_t previousEnd = 0;
    for (const auto& link : links) {
        // Copies through the text between the previous link's end and this link's start.
        out += pf::text::substring(text, pf::Range(previousEnd, link.range.location - previousEnd));
        std::string matched = pf::text::substring(text, link.range);
        bool insideToken = link.range.location > 0 && (pf::text::hasSuffix(matched, "]") ||
                                                       pf::text::characterAt(text, link.range.location - 1) == u':');
        out += insideToken ? matched : "[href:" + link.url + "]";
        previousEnd = link.range.end();
    }
    // The tail after the last link is appended.
    out += pf::text::substringFrom(text, previousEnd);
    return out;
}

std::string CreateRichAttributeLabelFrowString::transformSubjectIconString(const std::string& text) {
    if (!rawSubjectRegex()) return text;
    auto matches = rawSubjectRegex()->matches(text);
    if (matches.empty()) return text;
    // A missing settings entry gives an empty map, so no subject gets an icon.
    pf::Dictionary icons =
        ZVUserDefaults::sharedInstance().dictionaryForKey(kKeyOfSubjectNameToUrl).value_or(pf::Dictionary());
    std::string result = text;
    for (const auto& m : matches) {
        std::string token = pf::text::trimWhitespace(m.group());
        std::string name;
        if (subjectNameRegex())
            if (auto names = subjectNameRegex()->matches(token); !names.empty()) name = names.back().group();
        std::string url = name.empty() ? std::string() : icons[name].stringValue();
        // Subjects with no name or no known icon URL are left untouched.
        if (url.empty()) continue;
        // Only the first occurrence of the token in the text is rewritten. With icon URL u,
        // "*abc*" becomes "* [icon:u] abc* ".
        size_t at = result.find(token);
        if (at == std::string::npos) continue;
        result.replace(at, token.size(), "* [icon:" + url + "] " + name + "* ");
    }
    return result;
}

std::vector<pf::Range> CreateRichAttributeLabelFrowString::addAtArr(const std::string& text) {
    return ranges(mentionRegex(), text);
}
std::vector<pf::Range> CreateRichAttributeLabelFrowString::addTopicArr(const std::string& text) {
    return ranges(topicRegex(), text);
}
std::vector<pf::Range> CreateRichAttributeLabelFrowString::addSubjectArr(const std::string& text) {
    return ranges(subjectRegex(), text);
}
// Unlike the other three, returns the matched URL strings rather than their ranges.
std::vector<std::string> CreateRichAttributeLabelFrowString::addHttpArr(const std::string& text) {
    std::vector<std::string> out;
    if (inTokenUrlRegex())
        for (const auto& m : inTokenUrlRegex()->matches(text)) out.push_back(m.group());
    return out;
}

pf::AttributedString CreateRichAttributeLabelFrowString::parsed(const std::string& text,
                                                                std::vector<RichImageInfo>* images) {
    // The parser is local, so its image records reach the caller only through images.
    MarkupParser parser;
    auto out = parser.getAttributeStringFromMarkup(transformSubjectIconString(transformLinkString(text)));
    if (images) *images = parser.images();
    return out;
}

pf::AttributedString CreateRichAttributeLabelFrowString::getAttributedStringWith(const std::string& text) {
    return parsed(text, &images_);
}

CreateRichAttributeLabelFrowString::LabelText CreateRichAttributeLabelFrowString::richTextForLabel(
    const std::string& text, bool rich, const pf::Font& font, const pf::Color& color, bool autoCheck,
    pf::Range customLinkRange, const std::optional<std::string>& customUrl) {
    LabelText fill;
    // The previous fill's records are cleared first, so an empty or plain text leaves images()
    // empty.
    images_.clear();
    // An empty text returns a default fill with no text, links or flags.
    if (text.empty()) return fill;
    pf::ParagraphStyle spacing;
    spacing.lineSpacing = 5;
    if (!rich) {
        fill.text = pf::AttributedString(text, {.font = font, .color = color, .paragraphStyle = spacing});
        return fill;
    }
    // The parse fills images_, which is copied into the fill before any later call can clear it.
    fill.text = getAttributedStringWith(text);
    fill.images = images_;
    // The custom range and URL are stored even when autoCheck means they go unused.
    customLinkRange_ = customLinkRange;
    customUrl_ = customUrl;
    // The caller's font, the line spacing for its size and the colour are applied to the parsed
    // text.
    RichCommodityStyleModifiers::setFont(fill.text, font);
    RichCommodityStyleModifiers::setLinespaceWithFontSize(fill.text, font.pointSize);
    RichCommodityStyleModifiers::setTextColor(fill.text, color);
    fill.onlyCatchTouchesOnLinks = true;
    if (autoCheck) {
        // Ranges are found in the parsed string, after markup tokens are gone, so they line up
        // with what the label shows.
        const std::string& s = fill.text.string();
        for (auto r : addAtArr(s)) fill.customLinks.push_back({r, MentionLinkURL});
        for (auto r : addTopicArr(s)) fill.customLinks.push_back({r, TopicLinkURL});
        for (auto r : addSubjectArr(s)) fill.customLinks.push_back({r, SubjectLinkURL});
        fill.detectsLinks = true;
    } else if (customUrl) {
        fill.customLinks.push_back({customLinkRange, *customUrl});
    }
    return fill;
}

float CreateRichAttributeLabelFrowString::calculationOHALabelHeight(const std::string& text, bool rich, int fontSize,
                                                                    float width) const {
    // No text measures 0 without any parse.
    if (text.empty()) return 0;
    pf::AttributedString s = rich ? parsed(text, nullptr) : pf::AttributedString(text);
    RichCommodityStyleModifiers::setFont(s, pf::Font::systemFont(float(fontSize)));
    RichCommodityStyleModifiers::setLinespaceWithFontSize(s, float(fontSize));
    // Width is fixed and height unbounded, so the result is the height the text needs at that
    // width.
    return RichCommodityConstructors::sizeConstrainedToSize(&s, {width, pf::TextLayout::kUnbounded}).height;
}
