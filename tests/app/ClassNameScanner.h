// Finds the class names that the system's code asks for by name, by reading its sources: the first
// argument of the router's and the class registry's look-ups (openScreen, makeScreen, openOverlay,
// ClassRegistry::create / isRegistered, isKindOf / isSubclass / isMemberOf), the "kClassName"
// constants of the by-name contracts, and every other string literal that spells the name of a
// class declared in a header (the router's deep-link rows, the native tools' table, the parser
// names of the request table, the block and row tables by type). Comments are not read.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace apptest {

struct NameUse {
    std::string name;
    std::string where;  // "file:line"
};

class ClassNameScanner {
public:
    // Classes (and structs) a header defines; forward declarations do not count.
    void addHeader(const std::string& text);
    void addDeclaredClass(const std::string& name) { declared_.insert(name); }
    const std::set<std::string>& declaredClasses() const { return declared_; }

    // The names one source file asks for, in order.
    std::vector<NameUse> namesAskedFor(const std::string& text, const std::string& file) const;

    // Every header, then every source, below `root` (the system's src/ folder).
    std::vector<NameUse> scanTree(const std::string& root);

private:
    std::set<std::string> declared_;
};

}  // namespace apptest
