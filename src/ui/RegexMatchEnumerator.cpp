/*
 * Steps through the matches of the pattern in the stored text, one per nextObject() call, resuming
 * each search where the last match ended. Positions and ranges are counted in UTF-16 units.
 */
#include "ui/RegexMatchEnumerator.h"

#include "pf/foundation/Text.h"

RegexMatchEnumerator::RegexMatchEnumerator(std::string text, pf::Regex regex)
    : text_(std::move(text)), regex_(std::move(regex)) {}

std::optional<std::string> RegexMatchEnumerator::nextObject() {
    int64_t length = pf::text::utf16Length(text_);
    // A position equal to the length still searches an empty range, so an empty match at the very
    // end is found; only a position past the end ends the walk.
    if (position_ > length) return std::nullopt;
    auto match = regex_.firstMatch(text_, pf::Range(position_, length - position_));
    if (!match) return std::nullopt;
    matchedRange_ = match->range();
    // An empty match moves one further, so the walk always ends.
    position_ = matchedRange_.end() + (matchedRange_.length == 0 ? 1 : 0);
    return match->group();
}

namespace RegexMatchEnumeratorAdditions {
pf::Ref<RegexMatchEnumerator> matchEnumeratorWithRegex(const std::string& text, const std::string& pattern) {
    auto regex = pf::Regex::compile(pattern);
    // A pattern that fails to compile gives a null enumerator.
    if (!regex) return nullptr;
    return pf::make<RegexMatchEnumerator>(text, *regex);
}
}  // namespace RegexMatchEnumeratorAdditions
