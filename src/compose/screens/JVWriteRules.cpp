/*
 * Pure rules of the write screen, keyed by the writing type (1 comment, 2 forward, 3 help request,
 * anything else a discussion): titles, limits, send refusals, the count label, pre-string guards,
 * picture units, the recent-@ list and the frames of the post area. Lengths are counted in UTF-16
 * units throughout, so they agree with the text view's ranges and caret.
 */
#include "compose/screens/JVWriteRules.h"

#include <algorithm>

#include "pf/foundation/Text.h"

std::string JVWriteRules::titleForType(int type) {
    switch (type) {
        case 1: return "评论";
        case 2: return "转发";
        case 3: return "求助";
        default: return "发讨论";
    }
}

int JVWriteRules::wordsLimitForType(int type) { return type == 1 || type == 2 ? 163 : 2000; }

std::pair<std::string, std::string> JVWriteRules::sendRefusal(int type, const std::string& text, bool hasAttachment) {
    // A forward (type 2) may go out empty; every other type needs text that is not only blanks, or
    // an attachment.
    if (type != 2 && pf::text::trimWhitespaceAndNewlines(text).empty() && !hasAttachment) {
        if (type == 3) return {"你什么都不说", "问问也帮不了你呀"};
        return {"内容不能为空", ""};
    }
    if (pf::text::utf16Length(text) > wordsLimitForType(type)) return {"字数过多", "请改过再发"};
    return {};
}

std::optional<int> JVWriteRules::remainingShown(int limit, const std::string& text) {
    const int remaining = limit - int(pf::text::utf16Length(text));
    if (remaining > 99) return std::nullopt;
    return remaining;
}

bool JVWriteRules::editAllowed(const std::string& text, const std::string& preString, pf::Range range) {
    if (preString.empty()) return true;
    const pf::Range at = pf::text::rangeOf(text, preString);
    if (!at.found()) return true;
    // An edit is allowed only from the pre-string's end on; once the pre-string is no longer in
    // the text, any edit is.
    return range.location >= at.location + at.length;
}

bool JVWriteRules::insertionAllowed(const std::string& preString, int64_t caret) {
    return preString.empty() || caret >= pf::text::utf16Length(preString);
}

int64_t JVWriteRules::pictureUnits(int64_t width, int64_t height, int bitsPerPixel, int bitsPerComponent) {
    // With the defaults, 32 / 8 = 4 components, so a unit is 262144 pixels and a 1024 x 1024
    // picture counts 4 units; zero bits per component falls back to 4 components.
    const int64_t components = bitsPerComponent > 0 ? bitsPerPixel / bitsPerComponent : 4;
    const int64_t perUnit = components > 0 ? 1048576 / components : 1048576;
    return perUnit > 0 ? width * height / perUnit : 0;
}

pf::Array JVWriteRules::recordRecentName(pf::Array list, const std::string& name, size_t limit) {
    if (name.empty()) return list;
    if (limit < 1) return {};
    // A name that is already first returns the list unchanged, even when it is over the limit.
    if (!list.empty() && list[0].stringValue() == name) return list;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].stringValue() == name) {
            list.erase(i);
            break;
        }
    list.insert(0, pf::Value(name));
    while (list.size() > limit) list.erase(list.size() - 1);
    return list;
}

JVWriteRules::Layout JVWriteRules::layoutFor(float postHeight, float viewWidth, bool optionRow, bool attachmentRow,
                                             bool countShown) {
    Layout l;
    // The content reaches 5 points under the toolbar. Example: height 400 with the option row
    // gives 400 - 45 + 5 - 30 = 330; an attachment row of 40 leaves the input 290 tall and puts
    // the row at y 290.
    float content = postHeight - kToolbarHeight + 5 - (optionRow ? kOptionRowHeight : 0);
    l.content = pf::Rect(0, 0, viewWidth, content);
    const float rows = attachmentRow ? kAttachmentRowHeight : (countShown ? kCountRowHeight : 0);
    const float input = std::max(0.0f, content - rows);
    l.input = pf::Rect(0, 0, viewWidth, input);
    l.attachments = pf::Rect(0, input, viewWidth, kAttachmentRowHeight);
    return l;
}
