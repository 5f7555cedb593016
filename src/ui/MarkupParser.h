// The markup of posts, comments and reposts: plain text with bracketed tokens for pictures
// ("[图:url]"), videos ("[视:url]"), audio clips ("[音:url]"), subject icons ("[icon:url]"), web
// links ("[href:url]") and emoticons ("[微笑]"). The parser turns a markup text into an attributed
// string in which each recognised token is one "&" carrying a placeholder box of the attachment's
// size, plus the ordered attachment records. Unknown tokens stay as text; it never fails.
//
//   MarkupParser parser;
//   pf::AttributedString text = parser.getAttributeStringFromMarkup(post);
//   label->setAttString(text, parser.images());
//
// A parser belongs to the thread that made it; the shared token pattern and emoticon table are
// made once, safely, whichever thread gets there first.
#pragma once

#include <string>
#include <vector>

#include "pf/foundation/Object.h"
#include "pf/foundation/Regex.h"
#include "pf/graphics/AttributedString.h"
#include "ui/RichImageInfo.h"

class MarkupParser : public pf::Object {
public:
    // The custom attribute on each "&": the attachment's run-delegate dictionary.
    static constexpr const char* kRunDelegateAttribute = "MarkupRunDelegate";

    // "\[([^\]\s]+)\]", case-insensitive and dot-matches-line-separators; made once.
    static const pf::Regex& regex();
    // Emoticon key ("[微笑]") to image base name, from "pop_emotion.plist"; empty while the
    // resource cannot be read (each new parser tries again).
    static pf::Dictionary emoticonTable();

    MarkupParser();

    // Appends this parse's records to images(). The result always ends with two spaces.
    pf::AttributedString getAttributeStringFromMarkup(const std::string& markup);
    const std::vector<RichImageInfo>& images() const { return images_; }

private:
    std::vector<RichImageInfo> images_;
};
