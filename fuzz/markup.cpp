// Post, comment and message texts from the server through the rich-text markup parser and the
// attributed-string builder of labels. Every range handed out (placeholders, attachment
// locations, mention, topic, subject and custom links) must lie inside the built text, counted
// in UTF-16 units, and every attachment location must hold its "&" placeholder.
#include <string>

#include "FuzzSupport.h"
#include "pf/foundation/Text.h"
#include "pf/graphics/Color.h"
#include "pf/graphics/Font.h"
#include "ui/CreateRichAttributeLabelFrowString.h"
#include "ui/MarkupParser.h"

namespace {
void checkRange(pf::Range r, int64_t length) {
    FUZZ_CHECK(r.location >= 0 && r.length >= 0);
    FUZZ_CHECK(r.location + r.length <= length);
}

void checkText(const pf::AttributedString& s, const std::vector<RichImageInfo>& images) {
    FUZZ_CHECK(s.length() == pf::text::utf16Length(s.string()));
    for (const auto& run : s.placeholderRuns().runs()) checkRange(run.range, s.length());
    for (const auto& run : s.fontRuns().runs()) checkRange(run.range, s.length());
    for (const auto& image : images) {
        FUZZ_CHECK(image.location >= 0 && image.location < s.length());
        FUZZ_CHECK(pf::text::characterAt(s.string(), image.location) == u'&');
    }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::home();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Texts reach the parser from JSON, which only decodes valid UTF-8.
    std::string text = pf::text::validUtf8(fuzz::text(data, size));
    const int64_t length = pf::text::utf16Length(text);

    MarkupParser parser;
    auto parsed = parser.getAttributeStringFromMarkup(text);
    checkText(parsed, parser.images());

    for (const auto& r : CreateRichAttributeLabelFrowString::addAtArr(text)) checkRange(r, length);
    for (const auto& r : CreateRichAttributeLabelFrowString::addTopicArr(text)) checkRange(r, length);
    for (const auto& r : CreateRichAttributeLabelFrowString::addSubjectArr(text)) checkRange(r, length);

    auto& builder = CreateRichAttributeLabelFrowString::sharedInstance();
    for (bool rich : {true, false}) {
        auto fill = builder.richTextForLabel(text, rich, pf::Font::systemFont(15), pf::Color::white(0), true);
        checkText(fill.text, fill.images);
        for (const auto& link : fill.customLinks) checkRange(link.range, fill.text.length());
    }
    // A caller's custom link is handed on as given; the label itself refuses one that overhangs.
    const pf::Range overhanging{length / 2, length + 3};
    auto custom = builder.richTextForLabel(text, true, pf::Font::systemFont(15), pf::Color::white(0), false,
                                           overhanging, std::string("k5://user/1"));
    FUZZ_CHECK(text.empty() || (custom.customLinks.size() == 1 && custom.customLinks[0].range == overhanging));
    return 0;
}
