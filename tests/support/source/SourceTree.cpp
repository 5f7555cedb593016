/*
 * Tells where a class should be registered by name, and reads files of the source tree.
 * registrationPlace finds the class's header in a map built once by scanning every header under
 * src/. It then takes a .cpp beside that header and looks up the target that builds it in the
 * build's targets.tsv. Among that target's sources, it searches the files ending in
 * Registration.cpp for a register…Classes() function. If any step finds nothing, the answer is
 * kRegistrationRule.
 */
#include "support/source/SourceTree.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <vector>

namespace pftest {

namespace {

namespace fs = std::filesystem;

// A missing or unreadable file yields "", because the stream then copies nothing.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Class name -> the header under src/ that declares it (relative to the source tree).
const std::map<std::string, std::string>& declaringHeaders() {
    // Built on the first call only. emplace keeps the first header seen for a name, so a name
    // declared twice maps to whichever header the directory walk reaches first.
    static const std::map<std::string, std::string> headers = [] {
        std::map<std::string, std::string> found;
        const fs::path root = fs::path(PF_SOURCE_DIR);
        // Needs ':' or '{' after the name (with an optional final), so forward declarations such
        // as "class X;" are not taken.
        const std::regex declaration(R"((?:^|\n)\s*(?:class|struct)\s+(\w+)\s*(?:final\s*)?[:{])");
        const std::regex listParser(R"(K5_FIXED_LIST_PARSER\((\w+),)");
        for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
            if (entry.path().extension() != ".h") continue;
            const std::string text = readFile(entry.path());
            const std::string rel = fs::relative(entry.path(), root).string();
            for (const std::regex* pattern : {&declaration, &listParser})
                for (std::sregex_iterator it(text.begin(), text.end(), *pattern), end; it != end; ++it)
                    found.emplace((*it)[1].str(), rel);
        }
        return found;
    }();
    return headers;
}

// Source file -> the sources of its target, from the layer map.
std::vector<std::string> targetSourcesOf(const std::string& source) {
    std::ifstream map(fs::path(PF_BINARY_DIR) / "layers" / "targets.tsv");
    // Lines are tab-separated; the fifth column lists the target's sources, separated by
    // whitespace. The first target listing the source wins; if none does, the list is empty.
    for (std::string line; std::getline(map, line);) {
        std::vector<std::string> columns;
        std::stringstream fields(line);
        for (std::string column; std::getline(fields, column, '\t');) columns.push_back(column);
        if (columns.size() < 5) continue;
        std::vector<std::string> sources;
        std::stringstream files(columns[4]);
        for (std::string file; files >> file;) sources.push_back(file);
        for (const auto& s : sources)
            if (s == source) return sources;
    }
    return {};
}

// A source of the header's target: its own .cpp, or another of its folder.
std::string sourceBeside(const std::string& header) {
    const fs::path root = fs::path(PF_SOURCE_DIR);
    // For src/a/X.h this tries src/a/X.cpp first; otherwise it takes whichever .cpp the folder
    // listing yields first.
    fs::path own = fs::path(header).replace_extension(".cpp");
    if (fs::exists(root / own)) return own.string();
    for (const auto& entry : fs::directory_iterator(root / fs::path(header).parent_path()))
        if (entry.path().extension() == ".cpp") return fs::relative(entry.path(), root).string();
    return {};
}

}  // namespace

std::string sourceTree() { return PF_SOURCE_DIR; }

std::string sourceFile(const std::string& relativePath) { return readFile(fs::path(PF_SOURCE_DIR) / relativePath); }

std::string registrationPlace(const std::string& className) {
    static std::mutex lock;
    std::lock_guard guard(lock);
    const auto& headers = declaringHeaders();
    auto header = headers.find(className);
    if (header == headers.end()) return kRegistrationRule;
    const std::string source = sourceBeside(header->second);
    const std::regex function(R"(\nvoid (register\w+Classes)\(\) \{)");
    for (const auto& candidate : targetSourcesOf(source)) {
        // 16 is the length of "Registration.cpp", so shorter names cannot end with it.
        if (candidate.size() < 16 || candidate.compare(candidate.size() - 16, 16, "Registration.cpp") != 0) continue;
        const std::string text = readFile(fs::path(PF_SOURCE_DIR) / candidate);
        std::smatch m;
        if (std::regex_search(text, m, function)) return candidate + ", " + m[1].str() + "()";
    }
    return kRegistrationRule;
}

}  // namespace pftest
