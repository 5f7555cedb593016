/*
 * Turns a shared item's HTML into note markup. buildEverNoteWithString cuts out the div block and
 * passes it to rebuildHTML, which parses it with libxml2's HTML parser and hands the body to
 * printNode. printNode writes each element back with its name only; restoreTagWithAttr is the
 * exception and keeps src and href values that are web addresses. Text is escaped by
 * escapeInvalidXMLStringToEntity. The printed body is then renamed to a div, cleaned of forbidden
 * elements by removeForbiddenElement, and wrapped in the prologue, document type and en-note root.
 */
#include "share/OpenPlatform/Evernote/OpenNote_Evernote.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <array>
#include <cctype>
#include <cstring>
#include <set>

#include "pf/foundation/Configuration.h"
#include "pf/foundation/Regex.h"
#include "pf/foundation/Text.h"

namespace {

// Compared without regard to case; an element with one of these names is removed together with its
// content, and a lone start tag is removed by itself.
constexpr std::array<const char*, 38> kForbidden = {
    "APPLET", "BASE",   "BASEFONT",  "BGSOUND", "BLINK",  "BODY",   "BUTTON",   "DIR",      "EMBED",   "FIELDSET",
    "FORM",   "FRAME",  "FRAMESET",  "HEAD",    "HTML",   "IFRAME", "ILAYER",   "INPUT",    "ISINDEX", "LABEL",
    "LAYER",  "LEGEND", "LINK",      "MARQUEE", "MENU",   "META",   "NOFRAMES", "NOSCRIPT", "OBJECT",  "OPTGROUP",
    "OPTION", "PARAM",  "PLAINTEXT", "SCRIPT",  "SELECT", "STYLE",  "TEXTAREA", "XML"};

// Element names whose start tags removePermitElementAttribute strips of attributes, matched
// without regard to case.
constexpr std::array<const char*, 62> kPermitted = {
    "a",      "abbr",   "acronym", "address", "area",     "b",     "bdo",   "big", "blockquote", "br",   "caption",
    "center", "cite",   "code",    "col",     "colgroup", "dd",    "del",   "dfn", "div",        "dl",   "dt",
    "em",     "font",   "h1",      "h2",      "h3",       "h4",    "h5",    "h6",  "hR",         "i",    "img",
    "ins",    "kbd",    "li",      "map",     "ol",       "p",     "pre",   "q",   "s",          "samp", "small",
    "span",   "strike", "strong",  "sub",     "sup",      "table", "tbody", "td",  "tfoot",      "th",   "thead",
    "title",  "tr",     "tt",      "u",       "ul",       "var",   "xmp"};

// Case-insensitive, and '.' also crosses line breaks, so a tag or element split over several lines
// still matches.
constexpr uint32_t kCaseless = pf::Regex::CaseInsensitive | pf::Regex::DotMatchesLineSeparators;

const char* nameOf(const xmlNode* node) { return node->name ? reinterpret_cast<const char*>(node->name) : nullptr; }
bool named(const xmlNode* node, const char* name) { return node->name && std::strcmp(nameOf(node), name) == 0; }

// Nodes without a name, and libxml2 text nodes (named "text"), are printed as escaped content.
bool isTextLike(const xmlNode* node) { return !node->name || named(node, "text"); }
bool isLinkLike(const xmlNode* node) { return named(node, "img") || named(node, "link") || named(node, "a"); }
// Elements written self-closing, so no closing tag is added after them.
bool isEmpty(const xmlNode* node) { return named(node, "img") || named(node, "link") || named(node, "br"); }

// Only web addresses survive as link targets and picture sources.
bool startsAsWebAddress(const char* value) {
    std::string_view v(value);
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
    auto starts = [&](std::string_view p) {
        if (v.size() < p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(v[i])) != p[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

// The lower-case names of the start tags in the text ("<name"), for skipping names that cannot match.
std::set<std::string> startTagWords(const std::string& text) {
    std::set<std::string> words;
    // Only letters right after '<' form a word, so end tags ("</"), comments and declarations add
    // nothing.
    for (size_t i = text.find('<'); i != std::string::npos; i = text.find('<', i + 1)) {
        size_t j = i + 1;
        std::string word;
        while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j])))
            word += char(std::tolower(static_cast<unsigned char>(text[j++])));
        if (!word.empty()) words.insert(std::move(word));
    }
    return words;
}

bool anyStartsWith(const std::set<std::string>& words, const std::string& prefix) {
    // The first word not below the prefix is the only candidate: in {"div","scriptx"} the prefix
    // "script" lands on "scriptx" and matches.
    auto it = words.lower_bound(prefix);
    return it != words.end() && it->compare(0, prefix.size(), prefix) == 0;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::string OpenNote_Evernote::dtdUrl() {
    // The address comes from configuration under either key, with the shown default.
    return pf::Configuration::value("K5_EVERNOTE_DTD_URL", "EvernoteDTDURL", "http://xml.evernote.com/pub/enml2.dtd");
}

std::optional<std::string> OpenNote_Evernote::buildEverNoteWithString(const std::optional<std::string>& text) {
    // Absent text yields nothing; present but empty text still yields a note with an empty body.
    if (!text) return std::nullopt;
    std::string body = *text;
    // '.*' is greedy, so the block runs from the first div start tag to the last </div>. Text
    // without such a block goes into the note as it is.
    static const auto block = pf::Regex::compile("<div.*?>.*</div>", pf::Regex::DotMatchesLineSeparators);
    if (auto match = block->firstMatch(*text); match && match->range().length > 0) {
        // A block libxml2 makes no document of leaves an empty note body.
        body = rebuildHTML(match->group()).value_or("");
        static const auto bodyStart = pf::Regex::compile("<body.*?>", pf::Regex::DotMatchesLineSeparators);
        // The printed body element becomes a div, since body is among the forbidden elements.
        body = bodyStart->replace(body, "<div>");
        body = pf::text::replaceOccurrences(body, "</body>", "</div>");
        body = removeForbiddenElement(body);
    }
    // The prologue, document type and root are joined with carriage returns, and the document type
    // address is read from configuration on each call.
    return "<?xml version='1.0' encoding='utf-8'?>     \r<!DOCTYPE en-note SYSTEM \"" + dtdUrl() +
           "\">     \r<en-note>" + body + "\r</en-note>";
}

std::optional<std::string> OpenNote_Evernote::rebuildHTML(std::string_view text) {
    // Parser errors and warnings are silenced and network access is refused. libxml2 wraps a
    // fragment in html and body elements, which is why the body is looked up below.
    htmlDocPtr doc = htmlReadMemory(text.data(), int(text.size()), nullptr, nullptr,
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (!doc) return std::nullopt;
    std::optional<std::string> result;
    xmlNode* root = xmlDocGetRootElement(doc);
    // Without an html root or a body child the result is absent, and the document is still freed.
    if (root && xmlStrcmp(root->name, BAD_CAST "html") == 0) {
        for (xmlNode* child = root->children; child; child = child->next) {
            if (child->name && xmlStrcmp(child->name, BAD_CAST "body") == 0) {
                std::string out;
                // Reserving the input size avoids most regrowth, since the printed output is of
                // similar length.
                out.reserve(text.size());
                printNode(child, 1, out);
                result = std::move(out);
                break;
            }
        }
    }
    xmlFreeDoc(doc);
    return result;
}

void OpenNote_Evernote::printNode(const _xmlNode* first, int depth, std::string& result) {
    // Siblings in a loop, children by recursion: a long article has many siblings, few levels.
    for (const xmlNode* node = first; node; node = node->next) {
        if (node->type == XML_COMMENT_NODE) continue;  // comments stay out of the note
        const char* name = nameOf(node);
        if (isTextLike(node)) {
            // Each text node starts with a carriage return.
            result += '\r';
            if (node->content) result += escapeInvalidXMLStringToEntity(reinterpret_cast<const char*>(node->content));
        } else if (isLinkLike(node)) {
            // img and link are closed inside their tag; a keeps its children and gets a closing
            // tag below.
            result += restoreTagWithAttr(node, isEmpty(node));
        } else if (isEmpty(node)) {
            result += std::string("<") + name + "/>";
        } else if (named(node, "h")) {
            result += "\r<h1>";
        } else {
            // All other elements keep their name but lose every attribute.
            result += std::string("\r<") + name + ">";
        }
        // Children are printed after the start tag; for self-closing elements they simply follow
        // the tag.
        if (node->children) printNode(node->children, depth + 1, result);
        if (!isTextLike(node) && !isEmpty(node))
            result += named(node, "h") ? std::string("</h1>") : std::string("</") + name + ">";
    }
}

std::string OpenNote_Evernote::restoreTagWithAttr(const _xmlNode* element, bool endSelf) {
    // Only img src and a href survive; link keeps no attribute, and every other attribute is
    // dropped.
    std::string tag = std::string("<") + nameOf(element);
    const bool img = named(element, "img"), a = named(element, "a");
    for (const xmlAttr* attr = element->properties; attr; attr = attr->next) {
        const char* attrName = reinterpret_cast<const char*>(attr->name);
        if (!((img && std::strcmp(attrName, "src") == 0) || (a && std::strcmp(attrName, "href") == 0))) continue;
        // An attribute without a text child counts as empty, so it fails the web-address test.
        const char* value =
            attr->children && attr->children->content ? reinterpret_cast<const char*>(attr->children->content) : "";
        if (!startsAsWebAddress(value)) continue;
        // Values are escaped as they stand, leading white space included.
        tag += std::string(" ") + attrName + "=\"" + escapeInvalidXMLStringToEntity(value) + "\"";
    }
    if (endSelf) tag += "/";
    return tag + ">";
}

std::string OpenNote_Evernote::escapeInvalidXMLStringToEntity(std::string_view text) {
    // After '&', these names, compared without case, mark an entity that is already present.
    static constexpr std::string_view kEntities[] = {"amp;", "lt;", "gt;", "apos;", "quot;"};
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '&': {
                bool entity = false;
                for (auto e : kEntities)
                    if (text.size() - i - 1 >= e.size() && lower(text.substr(i + 1, e.size())) == e) entity = true;
                out += entity ? "&" : "&amp;";
                break;
            }
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\'': out += "&apos;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string OpenNote_Evernote::removeForbiddenElement(const std::string& input) {
    std::string text = input;
    // Words are gathered once, and again only after a pass has changed the text.
    auto words = startTagWords(text);
    for (const char* name : kForbidden) {
        // A name no start tag begins with cannot match; most names are skipped this way.
        if (!anyStartsWith(words, lower(name))) continue;
        const std::string n(name);
        // Elements with content go first, matched lazily from a start tag to the nearest end tag
        // of that name; the second pattern then removes any start tag left without one. E.g.
        // "<div><script>x</script>hi</div>" becomes "<div>hi</div>".
        auto element = pf::Regex::compile("<" + n + ".*?>.*?</" + n + ">", kCaseless);
        std::string next = element->replace(text, "");
        auto start = pf::Regex::compile("<" + n + ".*?>", kCaseless);
        next = start->replace(next, "");
        if (next != text) {
            text = std::move(next);
            words = startTagWords(text);
        }
    }
    return text;
}

bool OpenNote_Evernote::isForbiddenTag(std::string_view name) {
    // Compared in lower case, so "Script" and "SCRIPT" both count.
    const auto l = lower(name);
    for (const char* f : kForbidden)
        if (l == lower(f)) return true;
    return false;
}

std::string OpenNote_Evernote::removePermitElementAttribute(const std::string& input) {
    std::string text = input;
    for (const char* name : kPermitted) {
        // The space after the name keeps "<a " from matching "<abbr"; "<p class=x>" becomes "<p>".
        auto re = pf::Regex::compile("<" + std::string(name) + " .*?>", kCaseless);
        if (re->firstMatch(text)) text = re->replace(text, "<" + std::string(name) + ">");
    }
    return text;
}

std::string OpenNote_Evernote::checkAndModifyIllegalElemtn(const std::string& input) {
    std::string text = input;
    // Matches an h start tag, its content, and a closing tag of h plus at most one character, such
    // as </h> or </h2>.
    static const auto re = pf::Regex::compile("<h>.*?</h.{0,1}>", kCaseless);
    auto matches = re->matches(text);
    // Working from the last match back keeps the locations of earlier matches valid while the text
    // changes.
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        const std::string matched = it->group();
        const size_t close = matched.find("</h");
        // The closing name runs from 'h' up to '>', so "</h2>" gives "h2".
        const std::string closing = matched.substr(close + 2, matched.size() - close - 3);
        if (closing == "h") {
            // A pair closed by </h> is removed with its content, at every place where the same
            // text occurs.
            text = pf::text::replaceOccurrences(text, matched, "");
        } else {
            const size_t at = pf::text::utf8Offset(text, it->range().location);
            // Otherwise the three characters of "<h>" become the closing name's start tag, so
            // "<h>T</h2>" becomes "<h2>T</h2>". The match location first goes through
            // pf::text::utf8Offset.
            if (at + 3 <= text.size()) text.replace(at, 3, "<" + closing + ">");
        }
    }
    return text;
}
