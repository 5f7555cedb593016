// The words the user searched for in the global search, newest first: one store for the info tab
// (type 0, file "InfoSearchRecords") and one for the user tab (any other type,
// "UserSearchRecords"), each a keyed archive of the word list in Application Support, rewritten
// whole after every change. The list never holds more than 100 words nor the same word twice.
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pf/foundation/Object.h"

class SearchRecordsManager : public pf::Object {
public:
    static constexpr size_t kMaxRecords = 100;
    static constexpr size_t kMaxResults = 10;
    static constexpr const char* kInfoRecordsFileName = "InfoSearchRecords";
    static constexpr const char* kUserRecordsFileName = "UserSearchRecords";

    // initWithType: reads the stored words, or creates the empty file when there is none.
    explicit SearchRecordsManager(int32_t type);

    // Trims the word and puts it in front, dropping an equal older entry and, past 100 words,
    // the oldest one; a word that is blank after trimming is not kept.
    void addSearchRecord(const std::string& word);
    void clearSearchRecords();
    // The words containing the trimmed key (case-sensitive), newest first, at most 10; a blank
    // key gives the 10 newest words.
    std::vector<std::string> resultsWithKey(const std::string& key) const;
    // nullopt for 0; otherwise the first `count` words (all of them when there are fewer).
    std::optional<std::vector<std::string>> lastSearchRecordsWithCount(int32_t count) const;
    // Writes the list (an empty list removes the file); false when the file could not be written.
    bool saveRecords();

    const std::vector<std::string>& records() const { return records_; }
    void setRecords(std::vector<std::string> records) { records_ = std::move(records); }

    std::string filePath() const;

private:
    int8_t type_ = 0;
    std::vector<std::string> records_;
};
