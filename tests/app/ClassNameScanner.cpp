#include "ClassNameScanner.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "SourceText.h"

namespace apptest {

namespace {

// The code just before `offset`, on its own line, without trailing blanks.
std::string lineBefore(const std::string& code, size_t offset) {
    const size_t lineStart = code.rfind('\n', offset == 0 ? 0 : offset - 1);
    std::string before = code.substr(lineStart == std::string::npos ? 0 : lineStart + 1,
                                     offset - (lineStart == std::string::npos ? 0 : lineStart + 1));
    while (!before.empty() && std::isspace(static_cast<unsigned char>(before.back()))) before.pop_back();
    return before;
}

// The code before `offset` back to the last statement end, blanks squeezed: enough to see which
// call a literal is an argument of, across line breaks.
std::string callBefore(const std::string& code, size_t offset) {
    size_t from = offset;
    while (from > 0 && code[from - 1] != ';' && code[from - 1] != '{' && code[from - 1] != '}' && offset - from < 400)
        --from;
    std::string out;
    for (size_t i = from; i < offset; ++i) {
        const char c = code[i];
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        out.push_back(c);
    }
    return out;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A literal that is the class argument of a look-up by name.
bool isLookupArgument(const std::string& before) {
    static const char* const firstArgument[] = {
        "openScreen(", "makeScreen(", "openOverlay(", "ClassRegistry::create(", "ClassRegistry::isRegistered(",
        "kClassName=",
    };
    for (const char* call : firstArgument)
        if (endsWith(before, call)) return true;
    // isKindOf(object, "Name"), isSubclass(name, "Name"), isMemberOf(object, "Name")
    for (const char* call : {"isKindOf(", "isSubclass(", "isMemberOf("}) {
        const size_t at = before.rfind(call);
        if (at == std::string::npos) continue;
        const std::string args = before.substr(at + std::string(call).size());
        if (!args.empty() && args.back() == ',' &&
            std::count(args.begin(), args.end(), '(') == std::count(args.begin(), args.end(), ')'))
            return true;
    }
    return false;
}

// A literal spelling a class name that names something else: a table cell's reuse identifier, an
// error domain, the seam a start-up check reports as not installed.
bool isOtherUseOfAClassName(const std::string& lineBeforeLiteral, const std::string& callBeforeLiteral) {
    for (const char* context : {"Identifier =", "Identifier=", "ErrorDomain =", "ErrorDomain=", "Style::Default,"})
        if (lineBeforeLiteral.find(context) != std::string::npos) return true;
    return callBeforeLiteral.rfind("check(", 0) == 0;
}

}  // namespace

void ClassNameScanner::addHeader(const std::string& text) {
    const std::string code = lexSource(text).code;
    std::istringstream lines(code);
    std::string line;
    while (std::getline(lines, line)) {
        // "class Name ... {" or "class Name : public Base" (its brace on a later line), not "class Name;"
        std::istringstream words(line);
        std::string keyword, name;
        if (!(words >> keyword >> name)) continue;
        if (keyword == "class" || keyword == "struct") {
            while (!name.empty() && !isIdentifierChar(name.back())) name.pop_back();
            if (isIdentifier(name) && line.find(';') == std::string::npos) declared_.insert(name);
        } else if (keyword.rfind("K5_FIXED_LIST_PARSER(", 0) == 0) {
            // The fixed list parsers are declared by a macro, one line each.
            std::string rest = keyword.substr(std::string("K5_FIXED_LIST_PARSER(").size());
            rest = rest.substr(0, rest.find(','));
            if (isIdentifier(rest)) declared_.insert(rest);
        }
    }
}

std::vector<NameUse> ClassNameScanner::namesAskedFor(const std::string& text, const std::string& file) const {
    std::vector<NameUse> out;
    const SourceText lexed = lexSource(text);
    for (const Literal& literal : lexed.literals) {
        if (!isIdentifier(literal.text)) continue;
        const std::string call = callBefore(lexed.code, literal.offset);
        const bool lookup = isLookupArgument(call);
        const bool className =
            declared_.count(literal.text) && !isOtherUseOfAClassName(lineBefore(lexed.code, literal.offset), call);
        if (lookup || className)
            out.push_back({literal.text, file + ":" + std::to_string(lineOf(text, literal.offset))});
    }
    return out;
}

std::vector<NameUse> ClassNameScanner::scanTree(const std::string& root) {
    std::vector<std::filesystem::path> headers, sources;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension();
        if (ext == ".h") headers.push_back(entry.path());
        if (ext == ".h" || ext == ".cpp") sources.push_back(entry.path());
    }
    for (const auto& h : headers) addHeader(readFile(h));
    std::sort(sources.begin(), sources.end());
    std::vector<NameUse> out;
    for (const auto& s : sources) {
        auto found = namesAskedFor(readFile(s), std::filesystem::relative(s, root).string());
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

}  // namespace apptest
