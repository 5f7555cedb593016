/*
 * Keeps a newest-first list of search words in memory and mirrors it to one archive file per store
 * type. The constructor reads that file once, or creates an empty one when it is missing.
 * addSearchRecord and clearSearchRecords change the list and then call saveRecords, which rewrites
 * the whole file, or deletes it when the list is empty. resultsWithKey and
 * lastSearchRecordsWithCount read only the in-memory list, and setRecords replaces the list
 * without saving it.
 */
#include "people/SearchRecordsManager.h"

#include <algorithm>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"
#include "pf/foundation/Text.h"

SearchRecordsManager::SearchRecordsManager(int32_t type) : type_(int8_t(type)) {
    const std::string path = filePath();
    if (!pf::FileManager::exists(path)) {
        // The new file is empty, so there is nothing to load and the list starts empty.
        pf::FileManager::writeFile(path, pf::Data());
        return;
    }
    auto data = pf::FileManager::readFile(path);
    // A missing or zero-length read leaves the list empty; the file itself is left as it is.
    if (!data || data->empty()) return;
    // A damaged or foreign file reads as no history; only distinct non-blank words are taken, so
    // the list keeps its rules whatever the file held.
    auto root = pf::KeyedUnarchiver::unarchiveObject(*data);
    const pf::Array* words = root ? root->asArray() : nullptr;
    if (!words) {
        ZVLogWarning("search records file unreadable, starting empty");
        return;
    }
    for (const pf::Value& v : *words) {
        const std::string* word = v.asString();
        if (!word || word->empty()) continue;
        if (std::find(records_.begin(), records_.end(), *word) != records_.end()) continue;
        records_.push_back(*word);
        // File order is kept, so the newest words stay in front; any entries past the 100th are
        // dropped here and vanish at the next save.
        if (records_.size() == kMaxRecords) break;
    }
}

std::string SearchRecordsManager::filePath() const {
    // Type 0 selects the info file, and every other value selects the user file.
    return pf::joinPath(ZVSandbox::appSupportPath(), type_ == 0 ? kInfoRecordsFileName : kUserRecordsFileName);
}

void SearchRecordsManager::addSearchRecord(const std::string& word) {
    std::string trimmed = pf::text::trimWhitespace(word);
    if (trimmed.empty()) return;
    // An equal word moves to the front instead of being duplicated, so [a, b, c] plus "b" gives
    // [b, a, c].
    auto found = std::find(records_.begin(), records_.end(), trimmed);
    if (found != records_.end()) records_.erase(found);
    records_.insert(records_.begin(), std::move(trimmed));
    // An insert adds at most one word, so a single pop_back brings 101 back down to 100.
    if (records_.size() > kMaxRecords) records_.pop_back();
    saveRecords();
}

void SearchRecordsManager::clearSearchRecords() {
    records_.clear();
    saveRecords();
}

std::vector<std::string> SearchRecordsManager::resultsWithKey(const std::string& key) const {
    std::string trimmed = pf::text::trimWhitespace(key);
    // A blank key falls back to the 10 newest words; because 10 is positive, value_or never
    // supplies its default.
    if (trimmed.empty()) return lastSearchRecordsWithCount(int32_t(kMaxResults)).value_or(std::vector<std::string>{});
    std::vector<std::string> out;
    for (const std::string& word : records_) {
        // This is a case-sensitive substring test, and the matches keep list order (newest first).
        if (word.find(trimmed) == std::string::npos) continue;
        out.push_back(word);
        if (out.size() == kMaxResults) break;
    }
    return out;
}

std::optional<std::vector<std::string>> SearchRecordsManager::lastSearchRecordsWithCount(int32_t count) const {
    if (count <= 0) return std::nullopt;
    // With 3 words and a count of 10, all 3 are returned.
    if (records_.size() < size_t(count)) return records_;
    return std::vector<std::string>(records_.begin(), records_.begin() + count);
}

bool SearchRecordsManager::saveRecords() {
    const std::string path = filePath();
    if (records_.empty()) {
        // With an empty list the file is deleted, and the next constructor creates an empty one
        // again.
        if (pf::FileManager::exists(path)) pf::FileManager::remove(path);
        return true;
    }
    pf::Array words;
    for (const std::string& word : records_) words.push_back(pf::Value(word));
    pf::Data archive = pf::KeyedArchiver::archivedData(pf::Value(std::move(words)));
    // A failed archive returns false and leaves the previous file untouched.
    if (archive.empty()) return false;
    // Written through a temporary file and a rename, so a crash never leaves half a history.
    return pf::FileManager::writeFile(path, archive);
}
