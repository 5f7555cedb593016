/*
 * Turns post markup into an attributed string with one placeholder "&" per recognised attachment,
 * and records each attachment's kind, URL, image file and size. regex() finds the bracketed
 * tokens, the text between them is copied through, and each token's prefix picks its kind. The
 * emoticon table is loaded once, under a mutex, by the first parser that can read it.
 */
#include "ui/MarkupParser.h"

#include <memory>
#include <mutex>

#include "pf/foundation/Bundle.h"
#include "pf/foundation/PropertyList.h"
#include "pf/foundation/Text.h"

namespace {

const pf::Regex& urlRegex() {
    static const pf::Regex re = *pf::Regex::compile("[a-zA-Z]+://[^\\s]*[^\\]]");
    return re;
}

const pf::Regex& emoticonRegex() {
    static const pf::Regex re = *pf::Regex::compile("\\[[一-龥]+\\]");
    return re;
}

std::string firstUrl(const std::string& token) {
    auto m = urlRegex().firstMatch(token);
    return m ? m->group() : std::string();
}

std::mutex emoticonMutex;
std::shared_ptr<const pf::Dictionary> emoticons;  // absent until the resource could be read

// A missing or unreadable resource leaves emoticons empty, and the next parser's constructor tries
// again.
void loadEmoticons() {
    std::lock_guard lock(emoticonMutex);
    if (emoticons) return;
    auto path = pf::Bundle::main().pathForResource("pop_emotion", "plist");
    if (!path) return;
    auto table = pf::PropertyList::readFile(*path);
    if (table && table->isDictionary()) emoticons = std::make_shared<const pf::Dictionary>(*table->asDictionary());
}

}  // namespace

const pf::Regex& MarkupParser::regex() {
    // Function-local statics are initialised once even under concurrent first use.
    static const pf::Regex re =
        *pf::Regex::compile("\\[([^\\]\\s]+)\\]", pf::Regex::CaseInsensitive | pf::Regex::DotMatchesLineSeparators);
    return re;
}

pf::Dictionary MarkupParser::emoticonTable() {
    std::lock_guard lock(emoticonMutex);
    return emoticons ? *emoticons : pf::Dictionary();
}

MarkupParser::MarkupParser() { loadEmoticons(); }

pf::AttributedString MarkupParser::getAttributeStringFromMarkup(const std::string& markup) {
    pf::AttributedString out;
    pf::Dictionary table = emoticonTable();
    int64_t previousEnd = 0;
    // A token cannot contain whitespace or "]", so "[href:a b]" stays plain text.
    for (const auto& match : regex().matches(markup)) {
        pf::Range r = match.range();
        out.append(pf::text::substring(markup, pf::Range(previousEnd, r.location - previousEnd)));
        previousEnd = r.end();

        const std::string& token = match.group();
        RichImageInfo info;
        std::string trailingUrl;
        // Pictures, videos and audio need a URL in the token; without one, fileName stays empty
        // and the token is kept as text. A space goes before the attachment when output precedes
        // it, and another goes after it.
        auto media = [&](std::string RichImageInfo::*field, const char* fileName) {
            std::string url = firstUrl(token);
            if (url.empty()) return;
            if (!out.empty()) out.append(" ");
            info.*field = url;
            trailingUrl = url;
            info.fileName = fileName;
            info.width = 42;
            info.height = 18;
        };
        if (pf::text::hasPrefix(token, "[图:")) {
            media(&RichImageInfo::picUrl, "icon_image.png");
        } else if (pf::text::hasPrefix(token, "[视:")) {
            media(&RichImageInfo::videoUrl, "video.png");
        } else if (pf::text::hasPrefix(token, "[音:")) {
            media(&RichImageInfo::audioUrl, "icon_audio.png");
        } else if (pf::text::hasPrefix(token, "[icon:")) {
            std::string url = firstUrl(token);
            if (!url.empty()) {
                info.iconUrl = url;
                info.fileName = "icon_game.png";
            }
        } else if (pf::text::hasPrefix(token, "[href:")) {
            int64_t length = pf::text::utf16Length(token);
            info.link = pf::text::substring(token, pf::Range(6, length - 7));
            trailingUrl = info.link;
            info.fileName = "button_link.png";
            info.width = 62;
            info.height = 18;
        } else {
            // A token counts only when it is a single bracketed run of the emoticon pattern; a
            // known one takes its table name plus "_t".
            auto found = emoticonRegex().matches(token);
            if (found.size() == 1) {
                if (const pf::Value* name = table.find(found[0].group()); name && name->isString())
                    info.fileName = name->stringValue() + "_t";
                // The space goes in whether or not the emoticon is known, so that a bracketed
                // word reads the same as an emoticon would.
                if (r.location > 0 && pf::text::characterAt(markup, r.location - 1) != u' ') out.append(" ");
            }
        }

        if (info.fileName.empty()) {
            out.append(token);
            continue;
        }
        // location is the index the "&" is about to take. Records pile up across calls, each one
        // relative to its own call's string.
        info.location = out.length();
        images_.push_back(info);
        out.append("&");
        pf::Range at(info.location, 1);
        out.setPlaceholder(at, pf::TextPlaceholder{float(info.width), float(info.height), 0, nullptr});
        out.setAttribute(at, kRunDelegateAttribute, pf::Value(info.runDelegateDictionary()));
        if (!trailingUrl.empty()) out.append(" ");
    }
    out.append(pf::text::substringFrom(markup, previousEnd));
    out.append("  ");
    return out;
}
