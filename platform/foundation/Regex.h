// A compiled regular expression in ICU syntax, as the phone's regular expression class took it.
// Matching runs over UTF-8 text but every range it reports is in UTF-16 code units of that text,
// so ranges fit pf::text::substring and attributed-string ranges directly. A compiled Regex is
// immutable and may be used from several threads at once (each call makes its own matcher).
//
//   auto re = pf::Regex::compile("\\[([^\\]\\s]+)\\]", pf::Regex::CaseInsensitive);
//   for (auto& m : re->matches(text)) use(m.range(), m.group(1));
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pf/foundation/Error.h"
#include "pf/foundation/Range.h"

namespace pf {

// One match: group 0 is the whole match, then the capture groups in order. A group that took no
// part in the match has Range::none() and an empty text.
class RegexMatch {
public:
    Range range() const { return ranges_[0]; }
    Range rangeAt(size_t group) const { return group < ranges_.size() ? ranges_[group] : Range::none(); }
    const std::string& group(size_t group = 0) const;
    size_t numberOfRanges() const { return ranges_.size(); }

private:
    friend class Regex;
    std::vector<Range> ranges_;
    std::vector<std::string> groups_;
};

class Regex {
public:
    enum Options : uint32_t {
        None = 0,
        CaseInsensitive = 1,
        DotMatchesLineSeparators = 2,  // "." also matches line ends
        AnchorsMatchLines = 4,         // "^" and "$" at every line
    };
    static constexpr const char* kErrorDomain = "pf.Regex";

    // nullopt for a pattern ICU rejects; the error (when asked for) names the ICU status.
    static std::optional<Regex> compile(std::string_view pattern, uint32_t options = None, Error* error = nullptr);

    const std::string& pattern() const;
    uint32_t options() const;
    size_t numberOfCaptureGroups() const;

    // searchRange is in UTF-16 units of text; the default is all of it.
    std::optional<RegexMatch> firstMatch(std::string_view text, Range searchRange = Range::none()) const;
    std::vector<RegexMatch> matches(std::string_view text, Range searchRange = Range::none()) const;
    size_t numberOfMatches(std::string_view text) const;
    // Calls body for each match in order until it returns false.
    void enumerateMatches(std::string_view text, const std::function<bool(const RegexMatch&)>& body,
                          Range searchRange = Range::none()) const;
    // Every match replaced by the template: "$1" is capture group 1, "\$" a literal dollar.
    std::string replace(std::string_view text, std::string_view replacementTemplate) const;

private:
    struct Impl;
    explicit Regex(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<const Impl> impl_;
};

}  // namespace pf
