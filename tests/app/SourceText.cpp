/*
 * Lexes a C++ source into two copies of exactly its length, so that an offset into either copy
 * falls on the same line as in the source. lexSource walks the text once, blanking comments in
 * `code` and noting where the contents of string and character literals lie. Only after that pass
 * does it blank those contents in `bare` and hand both copies to takeDirectives. takeDirectives
 * reads macro definitions from `code` and finds directive lines in `bare`, where literal text can
 * no longer pass for a '#'. The remaining helpers classify identifier characters, count lines and
 * read whole files.
 */
#include "SourceText.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace apptest {

// Named, not anonymous: the sources of a test folder compile together in unity units.
namespace source_text {

// Line breaks are kept so that lineOf still counts the same lines, and a `to` beyond the text
// stops at its size.
void blank(std::string& text, size_t from, size_t to) {
    for (size_t i = from; i < to && i < text.size(); ++i)
        if (text[i] != '\n') text[i] = ' ';
}

// Blanks the preprocessor lines of `bare` (their continuations too) and notes the macros they
// define, read from `code`. A line of a raw string that starts with '#' is no directive: `bare`
// has it blank already.
void takeDirectives(const std::string& code, std::string& bare, std::vector<Macro>& macros) {
    // `line` is the offset where each line starts; a '#' counts only as the first non-blank
    // character of the line in `bare`, so one inside a comment or literal is never taken for a
    // directive.
    size_t line = 0;
    while (line < code.size()) {
        size_t first = line;
        while (first < bare.size() && (bare[first] == ' ' || bare[first] == '\t')) ++first;
        size_t end = line;
        while (end < code.size() && code[end] != '\n') ++end;
        if (first < bare.size() && bare[first] == '#') {
            // A directive runs on while its lines end in a backslash.
            while (end < code.size() && end > line && code[end - 1] == '\\') {
                ++end;
                while (end < code.size() && code[end] != '\n') ++end;
            }
            // The text after the '#' with its continuation lines joined, backslashes and line
            // breaks turned into spaces, so its words read as one line.
            std::string directive = code.substr(first + 1, end - first - 1);
            std::replace(directive.begin(), directive.end(), '\\', ' ');
            std::replace(directive.begin(), directive.end(), '\n', ' ');
            std::istringstream words(directive);
            std::string keyword;
            words >> keyword;
            if (keyword == "define") {
                // Searching for "define" finds the keyword even with spaces between it and the
                // '#'. Only a '(' right after the name opens parameters: "#define F(x) x" gives
                // name F and body " x", while "#define G (1)" keeps " (1)" as its body.
                size_t at = directive.find("define") + 6;
                while (at < directive.size() && std::isspace(static_cast<unsigned char>(directive[at]))) ++at;
                size_t nameEnd = at;
                while (nameEnd < directive.size() && isIdentifierChar(directive[nameEnd])) ++nameEnd;
                size_t bodyStart = nameEnd;
                if (bodyStart < directive.size() && directive[bodyStart] == '(') {
                    const size_t close = directive.find(')', bodyStart);
                    // A parameter list without its ')' leaves the body empty.
                    bodyStart = close == std::string::npos ? directive.size() : close + 1;
                }
                macros.push_back({directive.substr(at, nameEnd - at), directive.substr(bodyStart)});
            }
            // The whole directive, continuation lines too, is blanked in `bare`; `code` keeps it.
            blank(bare, line, end);
        }
        line = end + 1;
    }
}

}  // namespace source_text

// Digits count, so a number such as "42" reads as one word to the scanners.
bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A leading digit fails, and so does a string of no characters.
bool isIdentifier(const std::string& s) {
    return !s.empty() && !std::isdigit(static_cast<unsigned char>(s[0])) &&
           std::all_of(s.begin(), s.end(), isIdentifierChar);
}

// Literal spans are gathered rather than blanked at once: `code` must keep the literals, and
// `bare` is copied from `code` only after the pass.
SourceText lexSource(const std::string& src) {
    SourceText out;
    out.code = src;
    std::vector<std::pair<size_t, size_t>> literalSpans;  // contents, between the quotes
    size_t i = 0;
    const size_t n = src.size();
    while (i < n) {
        const char c = src[i];
        // A line comment is blanked up to its line break but not the break itself.
        if (c == '/' && i + 1 < n && src[i + 1] == '/') {
            while (i < n && src[i] != '\n') out.code[i++] = ' ';
        } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
            // A block comment that never closes blanks the rest of the text.
            while (i < n && !(src[i] == '*' && i + 1 < n && src[i + 1] == '/')) {
                if (src[i] != '\n') out.code[i] = ' ';
                ++i;
            }
            if (i < n) out.code[i] = out.code[i + 1] = ' ', i += 2;
        } else if (c == 'R' && i + 1 < n && src[i + 1] == '"' && (i == 0 || !isIdentifierChar(src[i - 1]))) {
            // A raw string: R"delim( ... )delim"
            const size_t open = src.find('(', i + 2);
            // A raw string with no '(' after its delimiter ends the lexing; the rest of the text
            // stays as written.
            if (open == std::string::npos) break;
            const std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
            const size_t end = src.find(close, open);
            i = end == std::string::npos ? n : end + close.size();
            // The blanked span runs from the '(' to just before the closing quote, so for
            // R"x(a;b)x" the part "(a;b)x" is blanked. A raw string that never closes runs to the
            // end of the text.
            literalSpans.emplace_back(open, i - 1);
        } else if (c == '\'') {
            // A backslash skips the character after it, so an escaped quote does not end the
            // literal.
            const size_t start = ++i;
            while (i < n && src[i] != '\'') i += src[i] == '\\' ? 2 : 1;
            literalSpans.emplace_back(start, i);
            ++i;
        } else if (c == '"') {
            const size_t start = i++;
            std::string text;
            // A string also stops at a line break, so an unclosed quote affects only its own line.
            while (i < n && src[i] != '"' && src[i] != '\n') {
                if (src[i] == '\\' && i + 1 < n) text.push_back(src[i++]);
                text.push_back(src[i++]);
            }
            literalSpans.emplace_back(start + 1, i);
            ++i;
            // Its offset is that of the opening quote, and raw strings are never listed here.
            out.literals.push_back({text, start});
        } else {
            ++i;
        }
    }
    out.bare = out.code;
    // The spans cover only what is between the quotes, so in `bare` a literal still reads as a
    // pair of quotes around blanks.
    for (const auto& [from, to] : literalSpans) source_text::blank(out.bare, from, to);
    // Macro bodies are read from `code`, so the string literals in them are kept.
    source_text::takeDirectives(out.code, out.bare, out.macros);
    return out;
}

// Lines count from 1; an offset past the end counts every line break in the text.
size_t lineOf(const std::string& text, size_t offset) {
    return size_t(std::count(text.begin(), text.begin() + std::ptrdiff_t(std::min(offset, text.size())), '\n')) + 1;
}

// Read in binary, so no line endings are translated and offsets match the file's bytes.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace apptest
