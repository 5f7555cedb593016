/*
 * Keeps header fields in a vector in the order they were added, matching names with sameName, so
 * every lookup is a linear scan and find returns the earliest match. set keeps the position of the
 * first field with that name and deletes the later ones, while add and appendToLast never merge
 * fields.
 */
#include "pf/net/HttpHeaders.h"

#include <algorithm>

namespace pf {

// Only A–Z are folded, so bytes outside ASCII must match exactly; names of different lengths fail
// at once.
bool HttpHeaders::sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::optional<std::string> HttpHeaders::find(std::string_view name) const {
    for (const auto& [k, v] : fields_)
        if (sameName(k, name)) return v;
    return std::nullopt;
}

std::vector<std::string> HttpHeaders::values(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& [k, v] : fields_)
        if (sameName(k, name)) out.push_back(v);
    return out;
}

void HttpHeaders::set(std::string name, std::string value) {
    auto it = std::find_if(fields_.begin(), fields_.end(), [&](const Field& f) { return sameName(f.first, name); });
    if (it == fields_.end()) {
        fields_.emplace_back(std::move(name), std::move(value));
        return;
    }
    it->first = std::move(name);
    it->second = std::move(value);
    // it stays valid because remove_if only shifts elements after it. Renaming also updates the
    // spelling: with "content-type" present, set("Content-Type", v) keeps that slot but stores the
    // new name.
    fields_.erase(std::remove_if(it + 1, fields_.end(), [&](const Field& f) { return sameName(f.first, it->first); }),
                  fields_.end());
}

void HttpHeaders::add(std::string name, std::string value) { fields_.emplace_back(std::move(name), std::move(value)); }

void HttpHeaders::remove(std::string_view name) {
    fields_.erase(
        std::remove_if(fields_.begin(), fields_.end(), [&](const Field& f) { return sameName(f.first, name); }),
        fields_.end());
}

void HttpHeaders::appendToLast(std::string_view text) {
    // With no fields yet, the continuation text is dropped.
    if (!fields_.empty()) fields_.back().second.append(text);
}

}  // namespace pf
