/*
 * Builds model objects from decoded JSON and derives pinyin sort keys from names. Objects are made
 * through JVResponseObject's class registry, and list builders skip elements that build nothing;
 * info summaries prefer a registered "InfoSummary" factory. sectionLetter transliterates only the
 * first UTF-8 character of a name, to pinyin and then to ASCII, and keeps an upper-case letter or
 * "#". pinyinInitials and groupedBySectionLetter are built on sectionLetter, and fullPinyin
 * applies the same two transliteration steps to the whole text.
 */
#include "api/ResponseBuilding.h"

#include <algorithm>
#include <map>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "pf/foundation/Transliterator.h"
#include "model/JVResponseObject.h"

namespace ResponseBuilding {

void logNameless(const char* whenNameless) { ZVLogError("%s", whenNameless); }

pf::Ref<pf::Object> object(const std::string& className, const pf::Value& dictionary) {
    return JVResponseObject::objectOfClass(className, dictionary);
}

pf::Ref<pf::Object> infoSummary(const pf::Value& dictionary) {
    if (auto factory = JVResponseObject::typeFactory("InfoSummary")) return factory(dictionary);
    return object("InfoSummary", dictionary);
}

// A list that is not a JSON array yields an empty array, not a failure; so does an array whose
// elements all fail to build.
pf::Array objects(const std::string& className, const pf::Value& list) {
    pf::Array out;
    if (const pf::Array* items = list.asArray())
        for (const pf::Value& item : *items)
            if (auto built = object(className, item)) out.push_back(pf::Value(built));
    return out;
}

pf::Array infoSummaries(const pf::Value& list) {
    pf::Array out;
    if (const pf::Array* items = list.asArray())
        for (const pf::Value& item : *items)
            if (auto built = infoSummary(item)) out.push_back(pf::Value(built));
    return out;
}

std::string sectionLetter(const std::string& name) {
    if (name.empty()) return "#";
    // The first character (one UTF-8 sequence) alone decides.
    size_t length = 1;
    unsigned char lead = static_cast<unsigned char>(name[0]);
    // The lead byte gives the UTF-8 sequence length: 0xF0 and up is four bytes, 0xE0 three, 0xC0
    // two, anything else one, so a CJK character takes three bytes. The min below keeps a
    // truncated sequence at the end of the name in range.
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    std::string latin = pf::Transliterator::pinyin(name.substr(0, std::min(length, name.size())), false);
    // When the ASCII transform yields nothing, the pinyin is kept as it was.
    latin = pf::Transliterator::transform(latin, "Latin-ASCII").value_or(latin);
    char c = latin.empty() ? '#' : latin[0];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    // Anything but an ASCII letter after transliteration, such as a leading digit or punctuation
    // mark, gives "#".
    return (c >= 'A' && c <= 'Z') ? std::string(1, c) : "#";
}

namespace {

std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // Uses the same length rule as sectionLetter. substr takes whatever bytes remain when the
        // last sequence is cut short, and a stray continuation byte counts as one character.
        size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

}  // namespace

std::string fullPinyin(const std::string& text) {
    std::string latin = pf::Transliterator::pinyin(text, false);
    latin = pf::Transliterator::transform(latin, "Latin-ASCII").value_or(latin);
    std::string out;
    for (char c : latin)
        if (c != ' ') out += c;
    return lower(out);
}

std::string pinyinInitials(const std::string& text) {
    std::string out;
    // Every character passes through sectionLetter, so a non-letter contributes "#"; for example
    // "A1" gives "a#".
    for (const std::string& character : characters(text)) out += sectionLetter(character);
    return lower(out);
}

pf::Dictionary groupedBySectionLetter(const pf::Dictionary& byName) {
    std::vector<std::pair<std::string, pf::Value>> named;
    for (const auto& [name, value] : byName) named.emplace_back(name, value);
    // Sorting by byte-wise name before grouping puts each group's members in name order. The
    // std::map then visits the groups in letter order, with "#" before "A".
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::map<std::string, pf::Array> groups;
    for (auto& [name, value] : named) groups[sectionLetter(name)].push_back(std::move(value));
    pf::Dictionary out;
    for (auto& [letter, members] : groups) out.set(letter, pf::Value(std::move(members)));
    return out;
}

}  // namespace ResponseBuilding
