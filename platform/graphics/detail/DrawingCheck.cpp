/*
 * Decides whether an SVG document is self-contained. It parses the bytes with libxml2 without
 * network access, then walks every node depth first. It refuses entity declarations and
 * references, filters, xml-stylesheet instructions, and any href or url() that points outside the
 * drawing. The helpers each check one attribute or piece of style text, and on refusal they write
 * a reason into the optional why string. The unreadable flag separates a failed parse from a
 * refusal based on content.
 */
#include "pf/graphics/detail/DrawingCheck.h"

#include <cctype>
#include <climits>
#include <memory>
#include <mutex>
#include <string_view>

#include <libxml/hash.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

namespace pf::detail {

namespace {

// Returns false so a caller can refuse and report in one statement; why may be null, and then
// nothing is written.
bool refuse(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Null text reads as empty, so name comparisons never dereference null.
std::string_view name(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

std::string contentOf(const xmlNode* node) {
    // The caller owns xmlNodeGetContent's result; xmlFree releases it when text goes out of scope.
    std::unique_ptr<xmlChar, void (*)(void*)> text(xmlNodeGetContent(node), xmlFree);
    return std::string(name(text.get()));
}

// Every url(...) in the text names an element of the drawing itself ("#id").
bool urlsStayInside(const std::string& lowered) {
    // Each search resumes past the "url(" just examined. Spaces and quotes after it are skipped,
    // so url( '#a') passes, while url(x) or a trailing "url(" fails.
    for (size_t at = lowered.find("url("); at != std::string::npos; at = lowered.find("url(", at + 4)) {
        size_t i = at + 4;
        while (i < lowered.size() &&
               (std::isspace(static_cast<unsigned char>(lowered[i])) || lowered[i] == '"' || lowered[i] == '\''))
            ++i;
        if (i >= lowered.size() || lowered[i] != '#') return false;
    }
    return true;
}

// Style text (an attribute or a style element). CSS names are ASCII case-insensitive, and an
// escape can spell any of them, so none is allowed.
bool styleIsPlain(std::string_view text, std::string* why) {
    const std::string t = lower(text);
    // The text is lowered first, so "Filter" or "FILTER" is caught as well.
    if (t.find("filter") != std::string::npos) return refuse(why, "the drawing's style uses a filter");
    if (t.find('\\') != std::string::npos) return refuse(why, "an escape in the drawing's style");
    if (t.find("@import") != std::string::npos || !urlsStayInside(t))
        return refuse(why, "the drawing's style refers to another document");
    return true;
}

bool attributeIsPlain(const xmlAttr* attribute, std::string* why) {
    const std::string local = lower(name(attribute->name));
    const std::string value = contentOf(reinterpret_cast<const xmlNode*>(attribute));
    if (local == "filter") return refuse(why, "the drawing uses a filter");
    if (local == "style") return styleIsPlain(value, why);
    if (local == "href") {
        // An empty or all-whitespace href passes; otherwise its first non-space character must be
        // '#'.
        size_t i = value.find_first_not_of(" \t\r\n");
        if (i != std::string::npos && value[i] != '#') return refuse(why, "the drawing refers to another document");
    }
    // Every attribute value, not only href and style, is scanned for url() references.
    if (!urlsStayInside(lower(value))) return refuse(why, "the drawing refers to another document");
    return true;
}

bool declaresEntities(const xmlDtd* dtd) {
    if (!dtd) return false;
    // An entity table is null when nothing was declared, and count treats that as zero.
    auto count = [](void* table) { return table ? xmlHashSize(static_cast<xmlHashTablePtr>(table)) : 0; };
    return count(dtd->entities) > 0 || count(dtd->pentities) > 0;
}

}  // namespace

bool drawingIsSelfContained(const Data& svg, std::string* why, bool* unreadable) {
    if (unreadable) *unreadable = false;
    // xmlInitParser runs once per process, even when checks start on several threads at the same
    // time.
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    // xmlReadMemory takes an int length, so longer data is refused rather than cut short.
    if (svg.size() > size_t(INT_MAX)) return refuse(why, "the drawing is too long");
    // No entity is substituted and nothing is fetched: the check reads the drawing as written.
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
        xmlReadMemory(reinterpret_cast<const char*>(svg.bytes()), int(svg.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!doc) {
        if (unreadable) *unreadable = true;
        return refuse(why, "unreadable SVG");
    }
    if (declaresEntities(doc->intSubset) || declaresEntities(doc->extSubset))
        return refuse(why, "the drawing declares entities");
    const xmlNode* node = doc->children;
    while (node) {
        switch (node->type) {
            // An entity reference left in the tree is refused just like a declaration.
            case XML_ENTITY_REF_NODE: return refuse(why, "the drawing declares entities");
            case XML_PI_NODE:
                // Only processing instructions named xml-stylesheet are refused; any other
                // instruction passes.
                if (name(node->name) == "xml-stylesheet") return refuse(why, "the drawing refers to another document");
                break;
            case XML_ELEMENT_NODE: {
                const std::string local = lower(name(node->name));
                if (local == "filter") return refuse(why, "the drawing uses a filter");
                if (local == "style" && !styleIsPlain(contentOf(node), why)) return false;
                for (const xmlAttr* a = node->properties; a; a = a->next)
                    if (!attributeIsPlain(a, why)) return false;
                break;
            }
            default: break;
        }
        // Depth first through the whole tree.
        if (node->type == XML_ELEMENT_NODE && node->children) {
            node = node->children;
            continue;
        }
        while (node && !node->next)
            node = node->parent && node->parent->type != XML_DOCUMENT_NODE ? node->parent : nullptr;
        if (node) node = node->next;
    }
    return true;
}

}  // namespace pf::detail
