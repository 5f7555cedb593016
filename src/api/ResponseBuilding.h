// Helpers the reply parsers share: model objects built by class name (the model classes register
// themselves, so the parsers need not link against each one), info summaries through their type
// factory, objects keyed by their names, and the grouping of names by section letter for the
// input tips.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"

namespace ResponseBuilding {

// One object of the named class from a JSON object; null when it builds nothing.
pf::Ref<pf::Object> object(const std::string& className, const pf::Value& dictionary);
// One info summary through the summaries' type factory (the base class when there is none).
pf::Ref<pf::Object> infoSummary(const pf::Value& dictionary);
// The elements of a JSON array built one by one; those that build nothing are left out.
pf::Array objects(const std::string& className, const pf::Value& list);

// The elements of a JSON array built as `className` (a Model), keyed by the name `name` reads
// from each: a later object of a name replaces an earlier one, and one without a name is left
// out with `whenNameless` in the error log.
void logNameless(const char* whenNameless);
template <class Model>
pf::Dictionary keyedByName(const std::string& className, const pf::Value& list,
                           const std::string& (Model::*name)() const, const char* whenNameless) {
    pf::Dictionary byName;
    for (const pf::Value& item : objects(className, list)) {
        auto model = pf::cast<Model>(item.asObject());
        if (!model) continue;
        const std::string& key = ((*model).*name)();
        if (key.empty()) {
            logNameless(whenNameless);
            continue;
        }
        byName.set(key, item);
    }
    return byName;
}
pf::Array infoSummaries(const pf::Value& list);

// The section letter of a name: the upper-case initial of its first character's pinyin, "#" for
// anything that is not a letter.
std::string sectionLetter(const std::string& name);
// The full pinyin of a text in lower case, without separators, and its initials: the section
// letter of every character, in lower case.
std::string fullPinyin(const std::string& text);
std::string pinyinInitials(const std::string& text);
// Objects keyed by name, grouped by the section letter of the name, each group in name order.
pf::Dictionary groupedBySectionLetter(const pf::Dictionary& byName);

}  // namespace ResponseBuilding
