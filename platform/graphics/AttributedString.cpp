/*
 * Keeps the text as UTF-8 in text_, while every range and index is counted in UTF-16 units.
 * length_ is the unit count, and pairTrails_ holds the sorted unit indexes of each surrogate
 * pair's second half. Attributes live in per-kind run lists (fonts, colors, underlines, paragraph
 * styles, placeholders), plus one run list per custom name in custom_, all in the same unit
 * coordinates. Edits splice text_ at byte offsets found through text::Utf16Index, recount length_
 * and pairTrails_, then adjust every run list by the same range. clip() first widens ranges so
 * neither end splits a pair.
 */
#include "pf/graphics/AttributedString.h"

#include "pf/graphics/Image.h"
#include "pf/foundation/Text.h"

namespace pf {

// Goes through append(), so the text passes through text::validUtf8 and the attributes cover all
// of it.
AttributedString::AttributedString(std::string text, const TextAttributes& attributes) { append(text, attributes); }

Range AttributedString::clip(Range r) const {
    // Clamps into [0, length_] and treats a negative length as empty, then moves an end that lands
    // on a trail unit outward. In "a" followed by one pair (units 1 and 2, trail 2, length 3),
    // Range(2,1) becomes Range(1,2) and Range(0,2) becomes Range(0,3).
    int64_t lo = std::clamp<int64_t>(r.location, 0, length_);
    int64_t hi = std::clamp<int64_t>(r.location + std::max<int64_t>(r.length, 0), lo, length_);
    auto isTrail = [this](int64_t i) { return std::binary_search(pairTrails_.begin(), pairTrails_.end(), i); };
    if (isTrail(lo)) --lo;
    if (isTrail(hi)) ++hi;
    return Range(lo, hi - lo);
}

void AttributedString::setAttributes(Range r, const TextAttributes& a) {
    // Only attributes present in a are set; absent ones leave existing runs alone rather than
    // clearing them.
    if (a.font) setFont(r, *a.font);
    if (a.color) setColor(r, *a.color);
    if (a.underline) setUnderline(r, *a.underline);
    if (a.paragraphStyle) setParagraphStyle(r, *a.paragraphStyle);
    for (const auto& [name, value] : a.custom) setAttribute(r, name, value);
}

void AttributedString::append(const std::string& text, const TextAttributes& attributes) {
    std::string valid = text::validUtf8(text);
    int64_t start = length_;
    text_ += valid;
    for (size_t i = 0; i < valid.size();) {
        // A code point at or above 0x10000 takes two units: the trail's index is recorded, then
        // length_ counts the second unit. Appending "a" and one such character to an empty string
        // records trail 2 and ends with length_ 3; indexes only grow, so pairTrails_ stays sorted
        // for clip().
        if (text::nextCodePoint(valid, i) >= 0x10000) pairTrails_.push_back(++length_);
        ++length_;
    }
    setAttributes(Range(start, length_ - start), attributes);
}

void AttributedString::append(const AttributedString& other) {
    int64_t shift = length_;
    text_ += other.text_;
    length_ += other.length_;
    // All of other's units come after ours, so the shifted trails keep pairTrails_ sorted.
    for (int64_t t : other.pairTrails_) pairTrails_.push_back(t + shift);
    auto move = [shift](Range r) { return Range(r.location + shift, r.length); };
    // Each of other's runs is shifted by our old length to land on the same characters after the
    // concatenation.
    for (auto& run : other.fonts_.runs()) fonts_.set(move(run.range), run.value);
    for (auto& run : other.colors_.runs()) colors_.set(move(run.range), run.value);
    for (auto& run : other.underlines_.runs()) underlines_.set(move(run.range), run.value);
    for (auto& run : other.paragraphs_.runs()) paragraphs_.set(move(run.range), run.value);
    for (auto& run : other.placeholders_.runs()) placeholders_.set(move(run.range), run.value);
    for (auto& [name, runs] : other.custom_)
        for (auto& run : runs.runs()) custom_[name].set(move(run.range), run.value);
}

void AttributedString::appendPlaceholder(const TextPlaceholder& placeholder, const TextAttributes& attributes) {
    append("\xEF\xBF\xBC", attributes);
    // The placeholder covers the last unit, the one just appended.
    setPlaceholder(Range(length_ - 1, 1), placeholder);
}

// Rebuilds length_ and pairTrails_ from text_ after a byte-level splice, using the same walk as
// append().
void AttributedString::recountUnits() {
    length_ = 0;
    pairTrails_.clear();
    for (size_t i = 0; i < text_.size();) {
        if (text::nextCodePoint(text_, i) >= 0x10000) pairTrails_.push_back(++length_);
        ++length_;
    }
}

void AttributedString::replaceCharacters(Range range, const std::string& text) {
    Range r = clip(range);
    std::string valid = text::validUtf8(text);
    text::Utf16Index index(text_);
    // Unit bounds become byte offsets on the unedited text, so the index has to be built before
    // text_ changes.
    size_t b0 = index.byteAtUnit(r.location), b1 = index.byteAtUnit(r.end());
    text_ = text_.substr(0, b0) + valid + text_.substr(b1);
    recountUnits();
    // The run lists are adjusted by the number of units inserted, measured on the repaired text.
    int64_t inserted = text::utf16Length(valid);
    fonts_.replace(r, inserted);
    colors_.replace(r, inserted);
    underlines_.replace(r, inserted);
    paragraphs_.replace(r, inserted);
    // A placeholder belongs to the one character it stood for.
    placeholders_.replace(r, inserted);
    // After the shift, the inserted units are stripped of placeholders, so new text inherits none.
    placeholders_.clear(Range(r.location, inserted));
    for (auto& [name, runs] : custom_) runs.replace(r, inserted);
}

AttributedString AttributedString::substring(Range range) const {
    Range r = clip(range);
    text::Utf16Index index(text_);
    AttributedString out;
    // Byte slice between the clipped unit bounds; clipping keeps both bounds off the middle of a
    // pair.
    out.text_ = text_.substr(index.byteAtUnit(r.location), index.byteAtUnit(r.end()) - index.byteAtUnit(r.location));
    out.recountUnits();
    // Keeps each run's overlap with r and rebases it so that r.location becomes 0.
    auto copy = [&r](const auto& from, auto& to) {
        for (const auto& run : from.runs()) {
            Range x = Range::intersection(run.range, r);
            if (x.length > 0) to.set(Range(x.location - r.location, x.length), run.value);
        }
    };
    copy(fonts_, out.fonts_);
    copy(colors_, out.colors_);
    copy(underlines_, out.underlines_);
    copy(paragraphs_, out.paragraphs_);
    copy(placeholders_, out.placeholders_);
    for (const auto& [name, runs] : custom_) {
        AttributeRuns<Value> part;
        copy(runs, part);
        // Names with no overlap are left out, so out.custom_ holds no empty run lists.
        if (!part.empty()) out.custom_[name] = std::move(part);
    }
    return out;
}

void AttributedString::removeAttribute(Range r, const std::string& name) {
    auto it = custom_.find(name);
    if (it == custom_.end()) return;
    it->second.clear(clip(r));
    // Dropping a name whose runs are all cleared keeps custom_ free of empty entries; attributeAt
    // then treats the name as absent.
    if (it->second.empty()) custom_.erase(it);
}

Font AttributedString::fontAt(int64_t i, Range* e) const {
    auto v = fonts_.at(i, e, length_);
    // With no run at i, each getter falls back to its default: defaultFont(), black, no underline,
    // a default ParagraphStyle, or no placeholder.
    return v ? *v : defaultFont();
}
Color AttributedString::colorAt(int64_t i, Range* e) const {
    auto v = colors_.at(i, e, length_);
    return v ? *v : Color::black();
}
UnderlineStyle AttributedString::underlineAt(int64_t i, Range* e) const {
    auto v = underlines_.at(i, e, length_);
    return v ? *v : UnderlineStyle::None;
}
ParagraphStyle AttributedString::paragraphStyleAt(int64_t i, Range* e) const {
    auto v = paragraphs_.at(i, e, length_);
    return v ? *v : ParagraphStyle();
}
std::optional<TextPlaceholder> AttributedString::placeholderAt(int64_t i, Range* e) const {
    auto v = placeholders_.at(i, e, length_);
    return v ? std::optional<TextPlaceholder>(*v) : std::nullopt;
}
Value AttributedString::attributeAt(const std::string& name, int64_t i, Range* e) const {
    auto it = custom_.find(name);
    if (it == custom_.end()) {
        // An unknown name reads Null over the whole string.
        if (e) *e = Range(0, length_);
        return Value();
    }
    auto v = it->second.at(i, e, length_);
    return v ? *v : Value();
}
// Only names with a run covering i appear in the result.
Dictionary AttributedString::customAttributesAt(int64_t i) const {
    Dictionary d;
    for (const auto& [name, runs] : custom_)
        if (auto v = runs.at(i)) d.set(name, *v);
    return d;
}

void AttributedString::enumerateAttribute(const std::string& name, Range r,
                                          const std::function<void(const Value&, Range)>& f) const {
    auto it = custom_.find(name);
    if (it == custom_.end()) return;
    // r is not clipped; only the part of each run inside r is passed, with runs in their stored
    // order.
    for (const auto& run : it->second.runs()) {
        Range x = Range::intersection(run.range, r);
        if (x.length > 0) f(run.value, x);
    }
}

// Returns the sorted, deduplicated start and end units of font, color, underline, placeholder and
// custom runs; paragraph-style runs are not included.
std::vector<int64_t> AttributedString::attributeBoundaries() const {
    std::vector<int64_t> b;
    auto add = [&b](const auto& runs) {
        for (const auto& run : runs.runs()) b.push_back(run.range.location), b.push_back(run.range.end());
    };
    add(fonts_);
    add(colors_);
    add(underlines_);
    add(placeholders_);
    for (const auto& [name, runs] : custom_) add(runs);
    std::sort(b.begin(), b.end());
    b.erase(std::unique(b.begin(), b.end()), b.end());
    return b;
}

}  // namespace pf
