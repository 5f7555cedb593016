// Walks the matches of a pattern through a text one at a time: each nextObject() returns the
// next matched substring (and records its UTF-16 range), nothing once no match is left.
#pragma once

#include <optional>
#include <string>

#include "pf/foundation/Object.h"
#include "pf/foundation/Range.h"
#include "pf/foundation/Regex.h"

class RegexMatchEnumerator : public pf::Object {
public:
    RegexMatchEnumerator(std::string text, pf::Regex regex);
    std::optional<std::string> nextObject();
    pf::Range matchedRange() const { return matchedRange_; }

private:
    std::string text_;
    pf::Regex regex_;
    int64_t position_ = 0;
    pf::Range matchedRange_ = pf::Range::none();
};

namespace RegexMatchEnumeratorAdditions {
// Over a copy of the text; nothing for a pattern that does not compile.
pf::Ref<RegexMatchEnumerator> matchEnumeratorWithRegex(const std::string& text, const std::string& pattern);
}  // namespace RegexMatchEnumeratorAdditions
