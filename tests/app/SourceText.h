// A C++ source as the scanners of these tests read it: its comments blanked (line breaks kept, so
// lines still count), its string literals noted where they stand, a bare copy in which the
// contents of every literal and the preprocessor lines are blanked as well (so braces, quotes and
// semicolons in text are not taken for code), and the macros it defines.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace apptest {

struct Literal {
    std::string text;  // as written, escapes kept
    size_t offset;     // of the opening quote
};

struct Macro {
    std::string name;
    std::string body;  // after its parameters, continuation lines joined
};

struct SourceText {
    std::string code;               // comments blanked, literals kept
    std::string bare;               // literals' contents and preprocessor lines blanked too
    std::vector<Literal> literals;  // ordinary string literals, in order (raw ones are not listed)
    std::vector<Macro> macros;      // "#define" lines, in order
};

SourceText lexSource(const std::string& src);

bool isIdentifierChar(char c);
bool isIdentifier(const std::string& s);
size_t lineOf(const std::string& text, size_t offset);
std::string readFile(const std::filesystem::path& path);

}  // namespace apptest
