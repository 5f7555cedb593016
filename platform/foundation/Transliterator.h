// ICU transforms by id, for the Chinese-to-pinyin conversions of names and section letters:
// "中国人" becomes "zhōng guó rén" with tone marks, or "zhong guo ren" without. Transforms are
// built once per id (building Han-Latin is slow) and shared by every thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pf {

class Transliterator {
public:
    // Han characters as pinyin syllables separated by spaces; other text passes through.
    static std::string pinyin(std::string_view text, bool toneMarks = true);
    // Any ICU transform id ("Han-Latin", "Latin-ASCII", "Any-Upper; NFD"...); nullopt for an
    // unknown id.
    static std::optional<std::string> transform(std::string_view text, std::string_view id);
};

}  // namespace pf
