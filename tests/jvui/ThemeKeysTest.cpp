// Every theme key the program's source reads is defined in every theme it ships: the keys are
// found in the source itself, not kept in a list here. A key read through the theme engine's own
// lookups belongs to that lookup's table; a key handed to a themed helper (a label styled by a
// colour key and a size key, a table of keys) is known by its ending, as the theme's tables name
// them: "...Color" in "ColorTable", "...Size" in "FontSizeTable".
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pf/foundation/PropertyList.h"
#include "ui/UIColorAdditions.h"

namespace {

namespace fs = std::filesystem;

// A string literal of the source and the function whose parentheses directly hold it ("" for
// none), with its file.
struct Literal {
    std::string callee;
    std::string text;
    std::string file;
};

// Reads the literals of one C++ source: comments are skipped, raw strings and characters too.
void literalsOf(const std::string& text, const std::string& file, std::vector<Literal>& out) {
    std::vector<std::string> calls;  // the callee of every open parenthesis
    std::string lastWord;
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const char c = text[i];
        if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos) break;
        } else if (text.compare(i, 2, "/*") == 0) {
            i = text.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
        } else if (text.compare(i, 2, "R\"") == 0) {
            const size_t open = text.find('(', i);
            const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
            i = text.find(close, open);
            if (i == std::string::npos) break;
            i += close.size();
            lastWord.clear();
        } else if (c == '"' || c == '\'') {
            std::string literal;
            size_t j = i + 1;
            for (; j < n && text[j] != c; ++j) {
                if (text[j] == '\\') ++j;
                else literal += text[j];
            }
            if (c == '"') out.push_back({calls.empty() ? "" : calls.back(), literal, file});
            i = j + 1;
            lastWord.clear();
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t j = i;
            while (j < n && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_')) ++j;
            lastWord = text.substr(i, j - i);
            i = j;
        } else {
            if (c == '(') calls.push_back(lastWord);
            else if (c == ')' && !calls.empty()) calls.pop_back();
            if (!std::isspace(static_cast<unsigned char>(c))) lastWord.clear();
            ++i;
        }
    }
}

std::vector<Literal> sourceLiterals() {
    std::vector<Literal> literals;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(PF_SOURCE_DIR) / "src")) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        literalsOf(text.str(), fs::relative(entry.path(), PF_SOURCE_DIR).string(), literals);
    }
    return literals;
}

// Where a theme keeps a key: a table of the root dictionary, or the root itself ("").
using Table = std::string;

// The theme engine's lookups and the table each reads.
const std::map<std::string, Table>& lookups() {
    static const std::map<std::string, Table> table{
        {"getColorDicWithKey", "ColorTable"},
        {"fontsizeWithIdentifier", "FontSizeTable"},
        {"getFontWithIdentifier", "FontSizeTable"},
        {"getBoldFontWithIdentifier", "FontSizeTable"},
        {"getDistanceWithIdentifier", "ToolListDistanceTable"},
        {"getOffsetWithKey", "ShawdowOffsetTable"},
        {"isRoundImage", "HeadImageStyle"},
        {"hasBorder", "HeadImageStyle"},
        {"booleanValueWithKey", ""},
    };
    return table;
}

// The keys the source reads, each with its table and the first file that reads it.
std::map<std::pair<Table, std::string>, std::string> keysRead() {
    static const std::regex shaped("k?[A-Z][A-Za-z0-9]*(Color|Size)");
    std::map<std::pair<Table, std::string>, std::string> keys;
    for (const Literal& literal : sourceLiterals()) {
        std::optional<Table> table;
        if (auto lookup = lookups().find(literal.callee); lookup != lookups().end() && !literal.text.empty())
            table = lookup->second;
        else if (std::smatch m; std::regex_match(literal.text, m, shaped))
            table = m[1] == "Color" ? "ColorTable" : "FontSizeTable";
        if (table) keys.emplace(std::make_pair(*table, literal.text), literal.file);
    }
    return keys;
}

std::vector<fs::path> shippedThemes() {
    std::vector<fs::path> themes;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(PF_SOURCE_DIR) / "resources"))
        if (entry.is_regular_file() && entry.path().filename() == "ThemeConfig.plist") themes.push_back(entry.path());
    return themes;
}

}  // namespace

TEST(ThemeKeys, TheScanFindsKeysOfEveryKindTheLookupsRead) {
    const auto keys = keysRead();
    std::map<Table, int> perTable;
    for (const auto& [key, file] : keys) ++perTable[key.first];
    // Far fewer would mean the scan read nothing of the screens.
    EXPECT_GT(perTable["ColorTable"], 150);
    EXPECT_GT(perTable["FontSizeTable"], 100);
    for (const char* table : {"HeadImageStyle", ""}) EXPECT_GT(perTable[table], 0) << table;
    // The helpers' keys count as the lookups' do: a label styled by a colour and a size key.
    EXPECT_TRUE(keys.count({"ColorTable", "kGuessDetailVSTextColor"}));
    EXPECT_TRUE(keys.count({"FontSizeTable", "kGuessDetailVSTextSize"}));
    EXPECT_TRUE(keys.count({"ColorTable", "kToolCalListLine"}));  // by its lookup, not its ending
}

TEST(ThemeKeys, EveryKeyTheSourceReadsIsInEveryShippedTheme) {
    const auto keys = keysRead();
    const auto themes = shippedThemes();
    ASSERT_FALSE(themes.empty());
    for (const auto& path : themes) {
        SCOPED_TRACE(path.string());
        auto root = pf::PropertyList::readFile(path.string());
        ASSERT_TRUE(root && root->isDictionary());
        for (const auto& [key, file] : keys) {
            const auto& [table, name] = key;
            const pf::Value& entry = table.empty() ? (*root)[name] : (*root)[table][name];
            EXPECT_FALSE(entry.isNull()) << name << " (" << (table.empty() ? "root" : table) << ") read by " << file;
            if (table == "ColorTable" && !entry.isNull()) {
                EXPECT_TRUE(Dic::colorWithDic(entry, name)) << name << " gives no colour";
            }
            if (table == "FontSizeTable" && !entry.isNull()) {
                EXPECT_GT(entry.floatValue(), 0) << name << " gives no size";
            }
        }
    }
}
