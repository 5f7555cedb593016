// Finds code of the system that would run while its libraries load, before main: static
// registrars of any kind. The application's behaviour may not hang on the order in which the
// libraries are loaded and their static objects made, so every module registers what it offers in
// its own register function, which the composition root calls. Reading the sources as text, the
// scanner reports, at namespace scope and among the defined static members of classes:
//   - an initialiser that runs a lambda or a block ("= [] { ... }()");
//   - an initialiser that calls a function: a lower-case name, other than a built-in conversion,
//     an operator, a value type or pure helper of the standard library, or a value maker allowed
//     by name ("pf::Color::rgb");
//   - an object of a class of the system whose making runs code (it has a constructor, or a
//     member initialiser that calls something), declared on its own, after the class's body, or
//     made in an initialiser;
//   - a function marked to run at load (the "constructor" attribute, init priorities and
//     sections);
//   - any of these in the body of a macro of the system invoked at namespace scope.
// Function bodies are not read: a static local is made at the function's first call, not at load.
// Constant initialisation ("constexpr", "constinit") runs nothing.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace apptest {

namespace registrar_scan {
class RegistrarWalker;
}

struct RegistrarUse {
    std::string where;  // "file:line"
    std::string what;
};

class StaticRegistrarScanner {
public:
    // The classes and macros a header or source defines; read every file before scanning any.
    void addDefinitions(const std::string& text);
    bool makingRunsCode(const std::string& className) const { return constructing_.count(className) > 0; }

    // A function that only makes a value, allowed in an initialiser; named as the code writes it.
    void allowValueMaker(const std::string& qualifiedName) { valueMakers_.insert(qualifiedName); }
    // The allowed value makers that scans met.
    const std::set<std::string>& valueMakersSeen() const { return makersSeen_; }

    // What one file runs at load, in order.
    std::vector<RegistrarUse> registrarsIn(const std::string& text, const std::string& file) const;

    // Every header and source below `root` (the system's src/ folder): definitions first, then the
    // scan. `filesScanned` counts them.
    std::vector<RegistrarUse> scanTree(const std::string& root);
    size_t filesScanned() const { return filesScanned_; }

private:
    friend class registrar_scan::RegistrarWalker;

    std::set<std::string> constructing_;
    std::map<std::string, std::string> macros_;
    std::set<std::string> valueMakers_;
    mutable std::set<std::string> makersSeen_;
    size_t filesScanned_ = 0;
};

}  // namespace apptest
