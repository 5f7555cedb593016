/*
 * Finds code that runs while the program loads: objects at namespace scope or inline static
 * members whose class runs code when made, calls in their initialisers, blocks and lambdas invoked
 * on the spot, and load attributes. addDefinitions records macro bodies and walks in collecting
 * mode, gathering the classes whose making runs code. registrarsIn walks again in scanning mode
 * against a copy of that set and turns each finding's offset into file:line. scanTree runs the
 * first pass over every header and source of a tree before the second.
 */
#include "StaticRegistrarScanner.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>

#include "SourceText.h"

namespace apptest {

// Named, not anonymous: the sources of a test folder compile together in unity units.
namespace registrar_scan {

// The kind of scope being walked: class scope handles access labels and member rules, while only
// namespace scope expands macro calls and checks objects declared after a class body.
enum class Scope { Namespace, Class };
// What an opening brace belongs to, as classify reads the statement before it. The walk steps into
// Namespace and Class braces; a Body brace ends its statement unread, and Enum and Initialiser
// braces stay part of the statement until its ';'.
enum class Brace { Namespace, Class, Enum, Initialiser, Body };

// Names followed by "(" that call nothing at run time, or nothing of ours.
// A list of words reads as filled lines; the formatter would give each word a line of its own.
// clang-format off
const std::set<std::string> kNotCalls = {
    "sizeof", "alignof", "alignas", "decltype", "typeid", "noexcept", "static_cast", "const_cast",
    "reinterpret_cast", "dynamic_cast", "static_assert", "requires", "defined", "__attribute__",
    "__declspec", "operator", "return", "if", "while", "for", "switch", "catch", "throw", "new", "delete",
    // built-in types as conversions
    "bool", "char", "short", "int", "long", "float", "double", "unsigned", "signed", "void", "wchar_t",
    "char8_t", "char16_t", "char32_t", "size_t", "ssize_t", "ptrdiff_t", "intptr_t", "uintptr_t", "int8_t",
    "int16_t", "int32_t", "int64_t", "uint8_t", "uint16_t", "uint32_t", "uint64_t",
};
// clang-format on

// Standard-library names whose call runs code beyond making a value.
const std::set<std::string> kStdRunners = {
    "make_shared", "make_unique",   "thread",        "jthread",         "async",  "call_once", "invoke",   "apply",
    "atexit",      "at_quick_exit", "set_terminate", "set_new_handler", "signal", "for_each",  "generate",
};

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && isSpace(s[a])) ++a;
    while (b > a && isSpace(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// Matches whole words only: "inline static int n" has "static", but "staticCount" does not.
bool hasWord(const std::string& s, const std::string& word) {
    for (size_t at = s.find(word); at != std::string::npos; at = s.find(word, at + 1)) {
        const bool startOk = at == 0 || !isIdentifierChar(s[at - 1]);
        const bool endOk = at + word.size() >= s.size() || !isIdentifierChar(s[at + word.size()]);
        if (startOk && endOk) return true;
    }
    return false;
}

// The closing partner of the bracket at `open`, or the text's end.
size_t matching(const std::string& t, size_t open) {
    // Only brackets of the opening kind are counted, so a ')' inside "[...]" is passed over. Any
    // opener other than '(', '[' and '{' is paired with '>'.
    const char o = t[open];
    const char c = o == '(' ? ')' : o == '[' ? ']' : o == '{' ? '}' : '>';
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (t[i] == o) ++depth;
        else if (t[i] == c && --depth == 0) return i;
    }
    return t.size();
}

// Text with every bracketed part (of these brackets) squeezed to its brackets.
std::string topLevel(const std::string& s, const std::string& brackets = "([{") {
    // With "<" as the brackets, "std::map<int, Foo> m" becomes "std::map<> m". An unclosed bracket
    // keeps only the text's last character after it.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        out.push_back(s[i]);
        if (brackets.find(s[i]) != std::string::npos) {
            i = std::min(matching(s, i), s.size() - 1);
            out.push_back(s[i]);
        }
    }
    return out;
}

// Where an assignment "=" stands at the top level (not "==", "<=", ">=", "!=", nor an operator's
// name), or npos.
size_t topLevelAssign(const std::string& s) {
    // Brackets are skipped whole, so in "int x = f(a == b)" the '=' found is the one after x.
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '(' || c == '[' || c == '{') {
            i = matching(s, i);
            continue;
        }
        if (c != '=') continue;
        if (i + 1 < s.size() && s[i + 1] == '=') {
            ++i;
            continue;
        }
        // A '=' after any of these characters belongs to "<=", "!=", "+=" and the like.
        if (i > 0 && std::string("=<>!+-*/%&|^").find(s[i - 1]) != std::string::npos) continue;
        const std::string before = trim(s.substr(0, i));
        // "operator=" names a function and assigns nothing.
        if (before.size() >= 8 && before.compare(before.size() - 8, 8, "operator") == 0) continue;
        return i;
    }
    return std::string::npos;
}

// The first `ch` outside brackets, or npos.
size_t findTopLevel(const std::string& s, char ch) {
    // The character is tested before brackets are skipped, so it may be an opening bracket itself:
    // findTopLevel("a[0](x)", '(') gives 4.
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == ch) return i;
        if (s[i] == '(' || s[i] == '[' || s[i] == '{') i = matching(s, i);
    }
    return std::string::npos;
}

// "Name(", after "explicit", "constexpr" or "inline": a constructor of the class Name.
bool startsWithConstructor(std::string s, const std::string& className) {
    // Leading words are stripped again and again in any order, but only when a space follows, so
    // "inlineFoo(" is not cut.
    for (bool changed = true; changed;) {
        changed = false;
        s = trim(s);
        for (const char* word : {"explicit", "constexpr", "inline"})
            if (s.rfind(word, 0) == 0 && s.size() > std::strlen(word) && isSpace(s[std::strlen(word)])) {
                s = s.substr(std::strlen(word));
                changed = true;
            }
    }
    // "FooBar(" is no constructor of Foo, because the next non-blank character after the name must
    // be '('.
    if (className.empty() || s.rfind(className, 0) != 0) return false;
    const std::string rest = trim(s.substr(className.size()));
    return !rest.empty() && rest[0] == '(';
}

// Drops "template <...>" prefixes and attributes.
std::string withoutPrefixes(std::string s) {
    // Attributes with no ']' inside them become a space; then each leading "template <...>" is cut
    // at its matching '>', so "template <class T> template <int N> void f()" leaves "void f()".
    s = std::regex_replace(s, std::regex(R"(\[\[[^\]]*\]\])"), " ");
    for (;;) {
        s = trim(s);
        if (s.rfind("template", 0) != 0) break;
        const size_t open = s.find('<');
        if (open == std::string::npos) break;
        s = s.substr(std::min(matching(s, open) + 1, s.size()));
    }
    return s;
}

// Matches a whole class, struct, union or enum head, with optional storage words, alignas, a
// qualified name, template arguments, final and a base list. Group 1 is the keyword; group 2 is
// the name, empty for an anonymous type.
const std::regex kClassHead(
    R"(^(?:(?:static|const|typedef|inline|constexpr)\s+)*(class|struct|union|enum(?:\s+class|\s+struct)?)\b\s*(?:alignas\s*\([^)]*\)\s*)?(\w*)(?:\s*::\s*\w+)*\s*(?:<[^{;]*>)?\s*(?:final\b)?\s*(?::[^{;]*)?$)");
const std::regex kIdentifier(R"([A-Za-z_]\w*)");
const std::regex kNamespaceHead(R"(^(inline\s+)?namespace\b)");
// In the bare text a literal's contents are blank, so extern "C" reads as extern followed by two
// quotes with only spaces between them.
const std::regex kExternBlock(R"(extern\s*"\s*")");
const std::regex kDefaulted(R"(=\s*(default|delete)\s*$)");
// Matches "Name::Other("; noteConstructor keeps it only when both names are equal, as in
// "Widget::Widget(".
const std::regex kOutOfClassConstructor(R"((\w+)::(\w+)\s*\()");
// Either spelling of a constructor, init_priority or section attribute; each match is reported as
// run at load.
const std::regex kLoadAttribute(
    R"((__attribute__\s*\(\(\s*(constructor|init_priority|section))|(\[\[\s*gnu::(constructor|init_priority|section)))");

// One parameter of a declaration, or one argument of an object's making?
bool looksLikeParameter(std::string piece) {
    // A default argument is dropped first. Two or more words ("int n", "const Foo&") make a
    // parameter. A lone word does too when it is a listed name or built-in type, or when its last
    // part starts with a capital: "Widget" and "ns::Widget" are parameters, while "count" and "42"
    // are values.
    piece = trim(piece.substr(0, topLevelAssign(piece)));
    if (piece.empty() || piece == "void" || piece == "...") return true;
    // Template arguments say nothing either way.
    for (size_t at = piece.find('<'); at != std::string::npos; at = piece.find('<'))
        piece.erase(at, matching(piece, at) - at + 1);
    std::vector<std::string> words;
    for (size_t i = 0; i < piece.size();) {
        const char c = piece[i];
        if (isSpace(c)) {
            ++i;
        } else if (isIdentifierChar(c)) {
            size_t end = i;
            while (end < piece.size() && (isIdentifierChar(piece[end]) ||
                                          (piece[end] == ':' && end + 1 < piece.size() && piece[end + 1] == ':')))
                end += piece[end] == ':' ? 2 : 1;
            words.push_back(piece.substr(i, end - i));
            i = end;
        } else if (c == '&' || c == '*' || c == '[' || c == ']') {
            if (words.empty()) return false;  // "&x", "*p": a value
            ++i;
        } else {
            return false;  // a literal, an operator, a call: a value
        }
    }
    if (words.size() >= 2) return true;
    if (words.size() == 1)
        return kNotCalls.count(words[0]) > 0 ||
               std::isupper(static_cast<unsigned char>(
                   words[0][words[0].rfind(':') == std::string::npos ? 0 : words[0].rfind(':') + 1]));
    return false;
}

// Walks one text scope by scope. Collecting, it notes the classes whose making runs code; scanning,
// it reports what runs at load.
class RegistrarWalker {
public:
    // `constructing` is shared with inner walkers. It is written to when collecting, and by
    // anonymousClass in either mode; `depth` counts nested macro expansions.
    RegistrarWalker(const StaticRegistrarScanner& scanner, bool collect, std::set<std::string>* constructing,
                    int depth = 0)
        : scanner_(scanner), collect_(collect), constructing_(constructing), depth_(depth) {}

    // An offset into the walked text, and a sentence saying what runs at load.
    struct Finding {
        size_t offset;
        std::string what;
    };

    // `bare` as lexed; `code` (comments blanked, directives kept) is searched for load attributes.
    std::vector<Finding> run(const std::string& bare, const std::string& code) {
        // Attributes are searched in `code`, where directive lines still stand, while the walk
        // reads `bare`.
        t_ = bare;
        findings_.clear();
        if (!collect_)
            for (auto it = std::sregex_iterator(code.begin(), code.end(), kLoadAttribute); it != std::sregex_iterator();
                 ++it)
                report(size_t(it->position()), "a function run at load (" + trim(it->str()) + ")");
        walk(0, t_.size(), Scope::Namespace, "");
        return findings_;
    }

    // The calls, runs and makings of an initialiser.
    std::vector<Finding> initialiser(const std::string& text) {
        // Called by other walkers on an initialiser's text alone, so the offsets are relative to
        // that text; callers report at their own statement's offset.
        t_ = text;
        findings_.clear();
        checkInitialiser(0, t_.size());
        return findings_;
    }

private:
    void report(size_t offset, const std::string& what) { findings_.push_back({offset, what}); }

    // Finds a known macro's name at the start of a word, followed after blanks by '(', and stores
    // that '(' in `open`. An object-like macro used without parentheses is not expanded.
    bool startsMacroCall(size_t i, size_t end, std::string* name, size_t* open) const {
        if (!isIdentifierChar(t_[i]) || (i > 0 && isIdentifierChar(t_[i - 1]))) return false;
        size_t e = i;
        while (e < end && isIdentifierChar(t_[e])) ++e;
        *name = t_.substr(i, e - i);
        if (!scanner_.macros_.count(*name)) return false;
        while (e < end && isSpace(t_[e])) ++e;
        *open = e;
        return e < end && t_[e] == '(';
    }

    // Cuts [begin, end) into statements. `stmt` is where the current one starts, and `stmtEmpty`
    // stays true until it holds something other than blanks or expanded macro calls.
    void walk(size_t begin, size_t end, Scope scope, const std::string& className) {
        size_t stmt = begin;
        bool stmtEmpty = true;
        std::optional<std::string> afterClass;  // a class body just ended: declarators may follow
        for (size_t i = begin; i < end;) {
            const char c = t_[i];
            if (isSpace(c)) {
                ++i;
                continue;
            }
            std::string macro;
            size_t open = 0;
            // Only at namespace scope and at a statement's start: a call "NAME(args);" of a known
            // macro has its body walked, and the call with its ';' is passed over.
            if (scope == Scope::Namespace && stmtEmpty && startsMacroCall(i, end, &macro, &open)) {
                const size_t close = matching(t_, open);
                walkMacro(macro, i);
                i = close + 1;
                while (i < end && isSpace(t_[i])) ++i;
                if (i < end && t_[i] == ';') ++i;
                stmt = i;
                continue;
            }
            stmtEmpty = false;
            // Parentheses and brackets are skipped whole, so the braces and semicolons of a lambda
            // or of a call's arguments never open or end a statement here.
            if (c == '(' || c == '[') {
                i = matching(t_, i) + 1;
                continue;
            }
            // Without this, an access label would lead the next member's head, and "public: Foo()
            // {" would not read as a constructor.
            if (c == ':' && scope == Scope::Class && (i + 1 >= end || t_[i + 1] != ':') &&
                (i == 0 || t_[i - 1] != ':')) {
                const std::string label = trim(t_.substr(stmt, i - stmt));
                if (label == "public" || label == "private" || label == "protected") {
                    stmt = ++i;
                    stmtEmpty = true;
                    continue;
                }
            }
            if (c == '{') {
                const std::string head = t_.substr(stmt, i - stmt);
                // Clamped so that an unclosed brace ends at this walk's range.
                const size_t close = std::min(matching(t_, i), end);
                std::string name;
                switch (classify(head, &name)) {
                    case Brace::Namespace:
                        walk(i + 1, close, Scope::Namespace, "");
                        stmt = i = close + 1;
                        stmtEmpty = true;
                        afterClass.reset();
                        break;
                    case Brace::Class:
                        // An anonymous class is collected under a name made from its offset, so
                        // the declarators after its body can still be judged.
                        if (name.empty()) name = anonymousClass(i + 1, close);
                        walk(i + 1, close, Scope::Class, name);
                        // The statement restarts after the body, so "} installer;" reaches its ';'
                        // as " installer" with afterClass set.
                        stmt = i = close + 1;
                        afterClass = name;
                        break;
                    case Brace::Enum:
                    // These braces stay in the statement: "int v[] = {1, 2};" and "enum E { A }
                    // e;" are taken whole at their ';'.
                    case Brace::Initialiser: i = close + 1; break;
                    // A function body ends its statement unread; only its head is looked at, for a
                    // constructor.
                    case Brace::Body:
                        noteConstructor(head, scope, className);
                        stmt = i = close + 1;
                        stmtEmpty = true;
                        afterClass.reset();
                        break;
                }
                continue;
            }
            if (c == ';') {
                const std::string statement = t_.substr(stmt, i - stmt);
                // Right after a class body the statement holds its declarators; at class scope
                // they are not examined at all.
                if (afterClass && scope == Scope::Namespace) declaredAfterClass(statement, *afterClass, stmt);
                else if (!afterClass) examine(statement, stmt, scope, className);
                afterClass.reset();
                stmt = ++i;
                stmtEmpty = true;
                continue;
            }
            ++i;
        }
    }

    // A class without a name can have no constructor, but its members' initialisers may call: it
    // is named by where it stands, and collected on the spot.
    std::string anonymousClass(size_t begin, size_t end) {
        // The inner walk collects even while the outer one scans. It writes into the same set,
        // which in registrarsIn is a copy.
        const std::string name = "(anonymous class at " + std::to_string(begin) + ")";
        RegistrarWalker inner(scanner_, true, constructing_, depth_);
        inner.t_ = t_;
        inner.walk(begin, end, Scope::Class, name);
        return name;
    }

    void walkMacro(const std::string& name, size_t at) {
        // At most five nested expansions are walked; deeper macro calls are not expanded.
        if (depth_ > 4) return;  // a macro that invokes itself
        // The body is lexed on its own, like a source text, so its literals are blanked before it
        // is walked.
        const SourceText body = lexSource(scanner_.macros_.at(name));
        RegistrarWalker inner(scanner_, collect_, constructing_, depth_ + 1);
        // Offsets inside the body mean nothing in this text, so each finding is placed at the
        // macro's call and names the macro.
        for (const auto& f : inner.run(body.bare, body.code)) report(at, "in macro " + name + ": " + f.what);
    }

    Brace classify(const std::string& rawHead, std::string* className) const {
        const std::string head = withoutPrefixes(rawHead);
        // An empty head, as before a bare block, gives a body.
        if (head.empty()) return Brace::Body;
        if (std::regex_search(head, kNamespaceHead) || std::regex_match(head, kExternBlock)) return Brace::Namespace;
        // Inside an argument list or a capture: the brace belongs to the statement.
        if (std::count(head.begin(), head.end(), '(') > std::count(head.begin(), head.end(), ')'))
            return Brace::Initialiser;
        // A '=' before the brace makes it an initialiser, as in "auto f = [] {" or "int v[] = {".
        if (topLevelAssign(head) != std::string::npos) return Brace::Initialiser;
        std::smatch m;
        // The class head must match as a whole, so a function returning a class, such as "struct S
        // f()", falls through to the body test.
        if (std::regex_match(head, m, kClassHead)) {
            *className = m[2].str();
            return m[1].str().rfind("enum", 0) == 0 ? Brace::Enum : Brace::Class;
        }
        // A top-level '(' marks a function's head, as in "void f() const" or "Foo::Foo() : n(0)".
        if (findTopLevel(head, '(') != std::string::npos) return Brace::Body;
        const char last = head.back();
        // "Foo x", "int a[]" or "std::vector<int> v" before a brace is an object made from a
        // braced list.
        if (isIdentifierChar(last) || last == ']' || last == '>') return Brace::Initialiser;
        return Brace::Body;
    }

    // A constructor defined in its class ("Name(...) {") or out of it ("Name::Name(...) {").
    void noteConstructor(const std::string& head, Scope scope, const std::string& className) {
        if (!collect_) return;
        const std::string h = withoutPrefixes(head);
        // Any constructor with a body counts, even an empty one.
        if (scope == Scope::Class && startsWithConstructor(h, className)) constructing_->insert(className);
        std::smatch m;
        // A search finds "Foo::Foo(" inside "ns::Foo::Foo(" as well, because the match tried at
        // "ns" fails and the search moves on.
        if (std::regex_search(h, m, kOutOfClassConstructor) && m[1] == m[2]) constructing_->insert(m[1].str());
    }

    // Objects declared right after a class's body: "struct Installer { ... } installer;"
    void declaredAfterClass(const std::string& statement, const std::string& className, size_t at) {
        const std::string s = trim(statement);
        if (s.empty() || collect_) return;
        // The reported offset skips the statement's leading blanks.
        const size_t offset = at + statement.find_first_not_of(" \t\n\r");
        // Anonymous classes are named by a text starting with '(' and are reported as "a class".
        if (constructing_->count(className))
            report(offset,
                   "an object of " + (className[0] == '(' ? std::string("a class") : className) + " made at load");
        // The initialiser after '=' is searched for calls, each reported at the declaration.
        const size_t eq = topLevelAssign(s);
        if (eq == std::string::npos) return;
        RegistrarWalker inner(scanner_, false, constructing_, depth_);
        for (const auto& f : inner.initialiser(s.substr(eq + 1))) report(offset, f.what);
    }

    // Collecting: a class member that makes the class's making run code.
    void collectMember(const std::string& s, const std::string& className) {
        if (className.empty()) return;
        // A declared constructor counts even when it is defined elsewhere, unless it is defaulted
        // or deleted: "Foo();" marks Foo, but "Foo() = default;" does not.
        if (startsWithConstructor(s, className) && !std::regex_search(s, kDefaulted)) constructing_->insert(className);
        const size_t eq = topLevelAssign(s), paren = findTopLevel(s, '('), brace = findTopLevel(s, '{');
        // A static member is initialised once, not each time an object is made, so it never marks
        // the class.
        if (hasWord(s.substr(0, std::min(eq, paren)), "static")) return;
        std::string init;
        // A default member initialiser is the text after '=' or from '{', when that comes before
        // any '('. "int id = next();" gives " next()", which reads as a call unless next is a
        // listed value maker, so the class is marked.
        if (eq != std::string::npos && (paren == std::string::npos || eq < paren)) init = s.substr(eq + 1);
        else if (brace != std::string::npos && (paren == std::string::npos || brace < paren)) init = s.substr(brace);
        RegistrarWalker inner(scanner_, false, constructing_, depth_);
        if (!init.empty() && !inner.initialiser(init).empty()) constructing_->insert(className);
    }

    void examine(const std::string& statement, size_t at, Scope scope, const std::string& className) {
        const std::string s = withoutPrefixes(statement);
        if (s.empty()) return;
        const size_t offset = at + statement.find_first_not_of(" \t\n\r");
        // The skip words are looked for only in the lead, before any '(', '<', '{' or '=', so a
        // word inside an initialiser does not hide the statement.
        const std::string lead = s.substr(0, s.find_first_of("(<{="));
        for (const char* skip :
             {"using", "typedef", "static_assert", "friend", "namespace", "extern", "return", "enum"})
            if (hasWord(lead, skip)) return;
        // constexpr and constinit objects are initialised as constants, with no code run at load,
        // so they are passed over.
        if (hasWord(s, "constexpr") || hasWord(s, "constinit")) return;
        const size_t eq = topLevelAssign(s), paren = findTopLevel(s, '('), brace = findTopLevel(s, '{');
        if (scope == Scope::Class) {
            // Collecting, every member goes through collectMember before the static test below.
            if (collect_) collectMember(s, className);
            // Only a static member defined in its class ("inline static") is made with the program.
            const std::string declarator = s.substr(0, std::min(eq, paren));
            if (!hasWord(declarator, "static") || !hasWord(declarator, "inline")) return;
        }
        // At namespace scope a declaration gives nothing to collect.
        if (collect_) return;

        std::string declarator, init;
        // Whichever of '=', '(' and '{' comes first at top level splits the declarator from its
        // initialiser: "Foo a = f()", "Foo a(1, x)", "Foo a{x}".
        if (eq != std::string::npos && (paren == std::string::npos || eq < paren) &&
            (brace == std::string::npos || eq < brace)) {
            declarator = s.substr(0, eq);
            init = s.substr(eq + 1);
        } else if (paren != std::string::npos && (brace == std::string::npos || paren < brace)) {
            const size_t close = matching(s, paren);
            if (!trim(s.substr(std::min(close + 1, s.size()))).empty()) return;  // a function: "... ) const;"
            declarator = s.substr(0, paren);
            const std::string args = s.substr(paren + 1, close - paren - 1);
            bool parameters = true;
            // The arguments are split at top-level commas. The "<=" bound gives "()" one empty
            // piece, which counts as a parameter, so "Foo f();" declares a function.
            for (size_t from = 0; from <= args.size();) {
                size_t comma = from;
                while (comma < args.size() && args[comma] != ',') {
                    // '<' is also skipped to its '>', so the comma in "std::map<K, V> m" does not
                    // split a piece.
                    if (args[comma] == '(' || args[comma] == '[' || args[comma] == '{' || args[comma] == '<')
                        comma = matching(args, comma);
                    ++comma;
                }
                parameters = parameters && looksLikeParameter(args.substr(from, comma - from));
                from = comma + 1;
            }
            if (parameters) return;  // a function's declaration
            // One piece that reads as a value makes the parentheses an object's arguments: in
            // "Registry r(42)" the piece "42" is a value, so the arguments are searched for calls.
            init = args;
        } else if (brace != std::string::npos) {
            declarator = s.substr(0, brace);
            init = s.substr(brace);
        } else {
            declarator = s;
        }
        declarator = trim(declarator);
        // Array bounds are dropped: "Foo table[2][3]" leaves "Foo table".
        while (!declarator.empty() && declarator.back() == ']')
            declarator = trim(declarator.substr(0, declarator.rfind('[')));
        // A declarator that does not end in a name is left alone.
        if (declarator.empty() || !isIdentifierChar(declarator.back())) return;

        // The object's own class: the last name before the declared (perhaps qualified) name,
        // outside template arguments.
        const std::string flat = topLevel(declarator, "<");
        // For "static ns::Registry<Foo> registry" the flattened text is "static ns::Registry<>
        // registry", the name starts at "registry", and the last identifier before it, "Registry",
        // is taken as the type.
        size_t nameStart = flat.size();
        while (nameStart > 0 && (isIdentifierChar(flat[nameStart - 1]) || flat[nameStart - 1] == ':')) --nameStart;
        const std::string typePart = flat.substr(0, nameStart);
        std::string type;
        for (auto it = std::sregex_iterator(typePart.begin(), typePart.end(), kIdentifier);
             it != std::sregex_iterator(); ++it)
            type = it->str();
        // A pointer or reference makes no object of its type.
        if (!type.empty() && typePart.find_first_of("*&") == std::string::npos) {
            // A standard runner counts only when the type is written with "std::": "std::thread
            // t(run)" is reported, while a plain "thread t" is judged by the collected set alone.
            const bool stdRunner = kStdRunners.count(type) && typePart.find("std::" + type) != std::string::npos;
            if (constructing_->count(type) || stdRunner) report(offset, "an object of " + type + " made at load");
        }
        // The initialiser's calls are reported at the declaration, whatever its type.
        if (!init.empty()) {
            RegistrarWalker inner(scanner_, false, constructing_, depth_);
            for (const auto& f : inner.initialiser(init)) report(offset, f.what);
        }
    }

    // Reads backwards from the brace, peeling off trailing mutable, noexcept and constexpr, a
    // trailing return type, then a parameter list. A lambda is left with its capture's ']':
    // "[x](int a) mutable -> int {" peels down to "[x]".
    bool isLambdaBody(size_t brace) const {
        std::string before = trim(t_.substr(0, brace));
        for (bool changed = true; changed;) {
            changed = false;
            for (const char* word : {"mutable", "noexcept", "constexpr"}) {
                const size_t n = std::strlen(word);
                if (before.size() >= n && before.compare(before.size() - n, n, word) == 0 &&
                    (before.size() == n || !isIdentifierChar(before[before.size() - n - 1]))) {
                    before = trim(before.substr(0, before.size() - n));
                    changed = true;
                }
            }
            const size_t arrow = before.rfind("->");
            if (arrow != std::string::npos && before.find_first_of("()[]{}", arrow) == std::string::npos) {
                before = trim(before.substr(0, arrow));
                changed = true;
            }
        }
        if (!before.empty() && before.back() == ')') {
            int depth = 0;
            size_t i = before.size();
            while (i-- > 0) {
                if (before[i] == ')') ++depth;
                else if (before[i] == '(' && --depth == 0) break;
            }
            // Running off the start leaves i at npos: that ')' had no '(' to match, and no lambda
            // is seen.
            if (i == std::string::npos) return false;
            before = trim(before.substr(0, i));
        }
        return !before.empty() && before.back() == ']';
    }

    // Walks [begin, end) of an initialiser for calls and makings, descending into braced lists but
    // not into lambda bodies.
    void checkInitialiser(size_t begin, size_t end) {
        for (size_t j = begin; j < end;) {
            const char c = t_[j];
            if (c == '{') {
                const size_t close = std::min(matching(t_, j), end);
                size_t next = close + 1;
                while (next < end && isSpace(t_[next])) ++next;
                // A brace followed by '(' is invoked on the spot, as in "[] { setUp(); }()".
                const bool runs = next < end && t_[next] == '(';
                // A lambda that is only stored runs nothing at load, so its body is never
                // searched; one invoked at once is reported as a whole.
                if (isLambdaBody(j)) {
                    if (runs) report(j, "a lambda run at load");
                } else {
                    if (runs) report(j, "a block run at load");
                    // The elements of a braced list are searched in turn.
                    checkInitialiser(j + 1, close);
                }
                j = close + 1;
                continue;
            }
            // Only the start of a word that is not a number begins a name.
            if (!isIdentifierChar(c) || (j > 0 && isIdentifierChar(t_[j - 1])) ||
                std::isdigit(static_cast<unsigned char>(c))) {
                ++j;
                continue;
            }
            // A name, qualified and perhaps with template arguments, and what follows it.
            size_t e = j;
            // "::" joins the parts, so "ns::Type::make" is read as one name.
            while (e < end && (isIdentifierChar(t_[e]) || (t_[e] == ':' && e + 1 < end && t_[e + 1] == ':')))
                e += t_[e] == ':' ? 2 : 1;
            const std::string name = t_.substr(j, e - j);
            size_t after = e;
            while (after < end && isSpace(t_[after])) ++after;
            if (after < end && t_[after] == '<') {
                const size_t closeAngle = matching(t_, after);
                size_t k = closeAngle + 1;
                while (k < end && isSpace(t_[k])) ++k;
                // Template arguments count only when a '(' or '{' follows their '>', as in
                // "std::make_unique<Foo>("; otherwise the name is judged by what follows it
                // directly.
                if (closeAngle < end && k < end && (t_[k] == '(' || t_[k] == '{')) after = k;
            }
            if (after < end && (t_[after] == '(' || t_[after] == '{')) judgeCall(name, j, t_[after] == '(');
            // Scanning resumes right after the name, so calls inside its arguments are judged too:
            // "f(g())" reports both f and g.
            j = e;
        }
    }

    void judgeCall(const std::string& name, size_t at, bool paren) {
        const std::string last = name.substr(name.rfind(':') == std::string::npos ? 0 : name.rfind(':') + 1);
        if (last.empty() || kNotCalls.count(last)) return;
        // "Installer{}" and "Installer()" both count once Installer's making is known to run code.
        if (constructing_->count(last)) return report(at, "an object of " + last + " made at load");
        if (!paren || std::isupper(static_cast<unsigned char>(last[0]))) return;  // a value's type
        if (name.rfind("std::", 0) == 0) {
            // "std::make_unique<Foo>(...)" is reported, but "std::max(a, b)" is not.
            if (kStdRunners.count(last)) report(at, "a call of " + name + " at load");
            return;
        }
        // A name listed as a value maker, matched in full as written, is not reported; makersSeen_
        // records that it was met.
        if (scanner_.valueMakers_.count(name)) {
            scanner_.makersSeen_.insert(name);
            return;
        }
        // Any other lowercase call is reported: "int n = compute();" yields "a call of compute at
        // load".
        report(at, "a call of " + name + " at load");
    }

    const StaticRegistrarScanner& scanner_;
    const bool collect_;
    // Classes whose making runs code; in scanning mode this may point at the copy made by
    // registrarsIn.
    std::set<std::string>* constructing_;
    const int depth_;
    // The text being walked; the offsets in findings index into it.
    std::string t_;
    std::vector<Finding> findings_;
};
}  // namespace registrar_scan

using registrar_scan::RegistrarWalker;

// Macros are recorded before the walk so that calls to them in this same text are expanded. A
// later definition of a name replaces an earlier one, across texts too.
void StaticRegistrarScanner::addDefinitions(const std::string& text) {
    const SourceText source = lexSource(text);
    for (const Macro& macro : source.macros) macros_[macro.name] = macro.body;
    RegistrarWalker(*this, true, &constructing_).run(source.bare, source.code);
}

// Scans against a copy of the collected classes, so anonymous classes collected during the scan
// leave the scanner unchanged. Lexing keeps every offset, so a finding's offset in the bare text
// gives its line in `text`.
std::vector<RegistrarUse> StaticRegistrarScanner::registrarsIn(const std::string& text, const std::string& file) const {
    const SourceText source = lexSource(text);
    std::vector<RegistrarUse> out;
    auto constructing = constructing_;
    for (const auto& f : RegistrarWalker(*this, false, &constructing).run(source.bare, source.code))
        out.push_back({file + ":" + std::to_string(lineOf(text, f.offset)), f.what});
    return out;
}

std::vector<RegistrarUse> StaticRegistrarScanner::scanTree(const std::string& root) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const auto ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
    }
    // Sorted so the order of texts, which decides both which of two same-named macros wins and the
    // order of findings, does not depend on the directory listing.
    std::sort(files.begin(), files.end());
    std::vector<std::string> texts;
    for (const auto& f : files) texts.push_back(readFile(f));
    // Every text's definitions are added before any text is scanned, so an object made in one file
    // is judged by a constructor defined in another.
    for (const auto& text : texts) addDefinitions(text);
    std::vector<RegistrarUse> out;
    for (size_t i = 0; i < files.size(); ++i) {
        auto found = registrarsIn(texts[i], std::filesystem::relative(files[i], root).string());
        out.insert(out.end(), found.begin(), found.end());
    }
    // The count carries over between calls, as constructing_ and macros_ also do.
    filesScanned_ += files.size();
    return out;
}

}  // namespace apptest
