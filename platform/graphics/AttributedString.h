// Text with attributes over UTF-16 ranges, as the phone counted them: font, colour, underline,
// paragraph style, inline placeholders (a fixed box attached to one character, for emoticons and
// inline buttons) and any custom attribute by name (a Value: a link's URL, a mention's user id).
// A plain value type; TextLayout lays it out.
//
//   pf::AttributedString s;
//   s.append("看看这个 ", {.font = pf::Font::systemFont(15)});
//   s.appendPlaceholder({.width = 18, .ascent = 15, .descent = 3, .image = smile});
//   s.append("www.example.com", {.color = blue, .underline = pf::UnderlineStyle::Single,
//                                .custom = {{"link", "http://www.example.com"}}});
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pf/foundation/Range.h"
#include "pf/foundation/Value.h"
#include "pf/graphics/Color.h"
#include "pf/graphics/Font.h"
#include "pf/graphics/ParagraphStyle.h"

namespace pf {

class Image;

enum class UnderlineStyle { None, Single, Thick, Double };

// A box that stands in the line for one character. The layout leaves it empty unless an image is
// given, which is then drawn into the box.
struct TextPlaceholder {
    float width = 0;
    float ascent = 0;
    float descent = 0;
    Ref<const Image> image;

    bool operator==(const TextPlaceholder&) const = default;
};

// Attributes to apply together, for building strings piece by piece.
struct TextAttributes {
    std::optional<Font> font = {};
    std::optional<Color> color = {};
    std::optional<UnderlineStyle> underline = {};
    std::optional<ParagraphStyle> paragraphStyle = {};
    Dictionary custom = {};
};

// Values over non-overlapping, sorted UTF-16 ranges; setting a range replaces what it covers.
template <class T>
class AttributeRuns {
public:
    struct Run {
        Range range;
        T value;
        bool operator==(const Run&) const = default;
    };

    void set(Range r, const T& v) {
        clear(r);
        if (r.length <= 0) return;
        auto it = std::lower_bound(runs_.begin(), runs_.end(), r.location,
                                   [](const Run& a, int64_t loc) { return a.range.location < loc; });
        it = runs_.insert(it, Run{r, v});
        // Touching runs of one value become one, so runs change only where the value does.
        if (auto next = it + 1; next != runs_.end() && next->range.location == it->range.end() && next->value == v) {
            it->range.length += next->range.length;
            it = runs_.erase(next) - 1;
        }
        if (it != runs_.begin()) {
            auto prev = it - 1;
            if (prev->range.end() == it->range.location && prev->value == v) {
                prev->range.length += it->range.length;
                runs_.erase(it);
            }
        }
    }
    // Moves the runs for an edit that replaced `removed` with `inserted` units; the new text
    // takes the value of the first replaced unit, or of the unit before an insertion.
    void replace(Range removed, int64_t inserted) {
        const T* inherit = nullptr;
        std::optional<T> kept;
        int64_t from = removed.length > 0 ? removed.location : removed.location - 1;
        if (from >= 0)
            if (auto v = at(from)) kept = *v, inherit = &*kept;
        clear(removed);
        int64_t delta = inserted - removed.length;
        for (auto& run : runs_) {
            if (run.range.location >= removed.end()) run.range.location += delta;
            else if (run.range.end() > removed.location && run.range.location < removed.location)
                run.range.length += delta;  // an insertion inside a run widens it
        }
        if (inherit && inserted > 0) set(Range(removed.location, inserted), *inherit);
    }
    void clear(Range r) {
        if (r.length <= 0) return;
        std::vector<Run> out;
        out.reserve(runs_.size() + 1);
        for (auto& run : runs_) {
            if (run.range.end() <= r.location || run.range.location >= r.end()) {
                out.push_back(run);
                continue;
            }
            if (run.range.location < r.location)
                out.push_back({Range(run.range.location, r.location - run.range.location), run.value});
            if (run.range.end() > r.end()) out.push_back({Range(r.end(), run.range.end() - r.end()), run.value});
        }
        runs_ = std::move(out);
    }
    // The value at an index, and where it holds (or the gap around the index, when unset).
    const T* at(int64_t index, Range* effective = nullptr, int64_t length = INT64_MAX) const {
        auto it = std::upper_bound(runs_.begin(), runs_.end(), index,
                                   [](int64_t i, const Run& a) { return i < a.range.location; });
        if (it != runs_.begin() && std::prev(it)->range.contains(index)) {
            if (effective) *effective = std::prev(it)->range;
            return &std::prev(it)->value;
        }
        if (effective) {
            int64_t lo = it == runs_.begin() ? 0 : std::prev(it)->range.end();
            int64_t hi = it == runs_.end() ? length : it->range.location;
            *effective = Range(lo, hi - lo);
        }
        return nullptr;
    }
    const std::vector<Run>& runs() const { return runs_; }
    bool empty() const { return runs_.empty(); }
    bool operator==(const AttributeRuns&) const = default;

private:
    std::vector<Run> runs_;
};

class AttributedString {
public:
    AttributedString() = default;
    // Malformed UTF-8 is replaced by U+FFFD.
    explicit AttributedString(std::string text, const TextAttributes& attributes = {});

    const std::string& string() const { return text_; }
    int64_t length() const { return length_; }  // UTF-16 units
    bool empty() const { return text_.empty(); }

    void append(const std::string& text, const TextAttributes& attributes = {});
    void append(const AttributedString& other);
    // Appends U+FFFC carrying the placeholder (and the other attributes).
    void appendPlaceholder(const TextPlaceholder& placeholder, const TextAttributes& attributes = {});

    // Replaces the characters of a range; the new text takes the attributes of the first
    // character replaced (or, for an insertion, of the one before it).
    void replaceCharacters(Range r, const std::string& text);
    void deleteCharacters(Range r) { replaceCharacters(r, ""); }
    // The characters of a range with their attributes.
    AttributedString substring(Range r) const;

    // Ranges are clipped to the string, and widened to whole characters where they would cut a
    // surrogate pair.
    void setFont(Range r, const Font& f) { fonts_.set(clip(r), f); }
    void setColor(Range r, const Color& c) { colors_.set(clip(r), c); }
    void setUnderline(Range r, UnderlineStyle u) { underlines_.set(clip(r), u); }
    void setParagraphStyle(Range r, const ParagraphStyle& p) { paragraphs_.set(clip(r), p); }
    void setPlaceholder(Range r, const TextPlaceholder& p) { placeholders_.set(clip(r), p); }
    void setAttribute(Range r, const std::string& name, const Value& v) { custom_[name].set(clip(r), v); }
    void removeAttribute(Range r, const std::string& name);
    void setAttributes(Range r, const TextAttributes& a);

    // The attribute at a UTF-16 index (the default when unset), and optionally the range over
    // which it holds.
    Font fontAt(int64_t index, Range* effective = nullptr) const;
    Color colorAt(int64_t index, Range* effective = nullptr) const;
    UnderlineStyle underlineAt(int64_t index, Range* effective = nullptr) const;
    ParagraphStyle paragraphStyleAt(int64_t index, Range* effective = nullptr) const;
    std::optional<TextPlaceholder> placeholderAt(int64_t index, Range* effective = nullptr) const;
    Value attributeAt(const std::string& name, int64_t index, Range* effective = nullptr) const;
    // Every custom attribute set at the index.
    Dictionary customAttributesAt(int64_t index) const;
    // Calls back for each stretch of the range where the named attribute is set.
    void enumerateAttribute(const std::string& name, Range r, const std::function<void(const Value&, Range)>& f) const;

    // The UTF-16 indexes where any attribute starts or ends, sorted (for the layout).
    std::vector<int64_t> attributeBoundaries() const;

    const AttributeRuns<Font>& fontRuns() const { return fonts_; }
    const AttributeRuns<TextPlaceholder>& placeholderRuns() const { return placeholders_; }

    static Font defaultFont() { return Font::systemFont(12); }

    bool operator==(const AttributedString&) const = default;

private:
    Range clip(Range r) const;
    void recountUnits();

    std::string text_;
    int64_t length_ = 0;
    std::vector<int64_t> pairTrails_;  // indexes of the second unit of each surrogate pair
    AttributeRuns<Font> fonts_;
    AttributeRuns<Color> colors_;
    AttributeRuns<UnderlineStyle> underlines_;
    AttributeRuns<ParagraphStyle> paragraphs_;
    AttributeRuns<TextPlaceholder> placeholders_;
    std::map<std::string, AttributeRuns<Value>> custom_;
};

}  // namespace pf
