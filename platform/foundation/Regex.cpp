/*
 * Wraps an ICU RegexPattern so patterns are compiled once and then searched many times. compile
 * turns the option bits into ICU flags and stores the pattern text, options and compiled pattern
 * in a shared, immutable Impl. Each query builds its own RegexMatcher over the UTF-16 form of the
 * text, so every reported range counts UTF-16 units. enumerateMatches is the single search loop,
 * and firstMatch, matches and numberOfMatches are callbacks over it. When ICU fails, a query
 * yields nothing, or replace hands back the input unchanged.
 */
#include "pf/foundation/Regex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <algorithm>

#include "pf/foundation/internal/IcuText.h"

namespace pf {

// Every copy of a Regex shares one Impl through a shared_ptr to const, and compile fills all three
// fields before the Regex exists.
struct Regex::Impl {
    std::string pattern;
    // Keeps the caller's own bits rather than the ICU flags, so options() returns exactly what
    // compile received.
    uint32_t options = 0;
    // ICU patterns are immutable once built and make matchers from any thread.
    std::unique_ptr<icu::RegexPattern> compiled;
};

namespace {

using icutext::toUnicode;
using icutext::toUtf8;

}  // namespace

// An out-of-range index returns a reference to a function-static empty string, so the returned
// reference stays valid after the call.
const std::string& RegexMatch::group(size_t i) const {
    static const std::string empty;
    return i < groups_.size() ? groups_[i] : empty;
}

// Bits outside the three known options are dropped from the ICU flags but are still stored as
// given.
std::optional<Regex> Regex::compile(std::string_view pattern, uint32_t options, Error* error) {
    uint32_t flags = 0;
    if (options & CaseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
    if (options & DotMatchesLineSeparators) flags |= UREGEX_DOTALL;
    if (options & AnchorsMatchLines) flags |= UREGEX_MULTILINE;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(toUnicode(pattern), flags, parseError, status));
    if (U_FAILURE(status) || !compiled) {
        if (error) {
            *error = Error::withDescription(kErrorDomain, int64_t(status),
                                            std::string("invalid pattern: ") + u_errorName(status));
        }
        return std::nullopt;
    }
    auto impl = std::make_shared<Impl>();
    impl->pattern = std::string(pattern);
    impl->options = options;
    impl->compiled = std::move(compiled);
    return Regex(std::move(impl));
}

const std::string& Regex::pattern() const { return impl_->pattern; }
uint32_t Regex::options() const { return impl_->options; }

size_t Regex::numberOfCaptureGroups() const {
    UErrorCode status = U_ZERO_ERROR;
    // ICU exposes the group count only on a matcher, so one is made and thrown away; if it cannot
    // be made, the count reported is 0.
    std::unique_ptr<icu::RegexMatcher> m(impl_->compiled->matcher(status));
    return U_SUCCESS(status) ? size_t(m->groupCount()) : 0;
}

void Regex::enumerateMatches(std::string_view text, const std::function<bool(const RegexMatch&)>& body,
                             Range searchRange) const {
    // ICU matches on UTF-16, so all match offsets below are UTF-16 units of text.
    icu::UnicodeString input = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(impl_->compiled->matcher(input, status));
    if (U_FAILURE(status)) return;
    // Only a found() range narrows the search, and both ends are clamped into the input. For a
    // 10-unit input, location 5 with length 100 gives region [5, 10], and a negative location
    // starts at 0.
    if (searchRange.found()) {
        int64_t start = std::clamp<int64_t>(searchRange.location, 0, input.length());
        int64_t end = std::clamp<int64_t>(searchRange.end(), start, input.length());
        m->region(start, end, status);
        if (U_FAILURE(status)) return;
    }
    int32_t groups = m->groupCount();
    while (m->find(status) && U_SUCCESS(status)) {
        RegexMatch match;
        match.ranges_.reserve(size_t(groups) + 1);
        match.groups_.reserve(size_t(groups) + 1);
        for (int32_t g = 0; g <= groups; ++g) {
            int32_t s = m->start(g, status), e = m->end(g, status);
            // A group that took no part has a negative start; status is reset so the remaining
            // groups and the next find still run.
            if (U_FAILURE(status) || s < 0) {
                status = U_ZERO_ERROR;
                match.ranges_.push_back(Range::none());
                match.groups_.emplace_back();
            } else {
                match.ranges_.emplace_back(s, e - s);
                match.groups_.push_back(toUtf8(input.tempSubStringBetween(s, e)));
            }
        }
        // Returning false from body ends the search before the next find.
        if (!body(match)) return;
    }
}

std::optional<RegexMatch> Regex::firstMatch(std::string_view text, Range searchRange) const {
    std::optional<RegexMatch> first;
    enumerateMatches(
        text,
        [&](const RegexMatch& m) {
            // Copies the first match and returns false, so the search stops there.
            first = m;
            return false;
        },
        searchRange);
    return first;
}

std::vector<RegexMatch> Regex::matches(std::string_view text, Range searchRange) const {
    std::vector<RegexMatch> all;
    enumerateMatches(
        text,
        [&](const RegexMatch& m) {
            all.push_back(m);
            return true;
        },
        searchRange);
    return all;
}

size_t Regex::numberOfMatches(std::string_view text) const {
    size_t n = 0;
    // The comma expression counts the match and returns true, so every match over the whole text
    // is counted.
    enumerateMatches(text, [&](const RegexMatch&) { return ++n, true; });
    return n;
}

std::string Regex::replace(std::string_view text, std::string_view replacementTemplate) const {
    icu::UnicodeString input = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(impl_->compiled->matcher(input, status));
    if (U_FAILURE(status)) return std::string(text);
    // replaceAll searches from the start of the input regardless of earlier use, and the template
    // follows ICU syntax ($n for a group).
    icu::UnicodeString out = m->replaceAll(toUnicode(replacementTemplate), status);
    return U_SUCCESS(status) ? toUtf8(out) : std::string(text);
}

}  // namespace pf
