/*
 * Builds contact records with phone numbers from a vCard file on disk. The file path is a
 * process-wide setting guarded by a mutex. requestAccess checks that the file exists, stores the
 * answer in an atomic flag and posts it to the main queue, and getAllPhoneNumbers refuses to read
 * while that flag is false. Reading goes from text to unfolded lines, then to a property name and
 * value per line, then to one record per BEGIN/END VCARD block that holds a phone, and ends with a
 * stable sort by the "firstLetter" key.
 */
#include "compose/input/AddressBookGetter.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <sstream>

#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "api/ResponseBuilding.h"
#include "pf/foundation/FileManager.h"
#include "pf/runtime/DispatchQueue.h"

namespace {

// Guards fileOverride, which both setAddressBookFile and addressBookFile touch.
std::mutex fileLock;
std::string fileOverride;
// Written by requestAccess and read by isAccessGranted; atomic so the two need no lock.
std::atomic<bool> granted{false};

// Turns each backslash pair into its second character, except "\n" or "\N", which become a
// newline: "a\,b" gives "a,b". A backslash at the very end is kept as it is.
std::string unescape(const std::string& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            const char c = v[++i];
            out += (c == 'n' || c == 'N') ? '\n' : c;
        } else {
            out += v[i];
        }
    }
    return out;
}

// Splits a structured value at the separators that are not escaped.
std::vector<std::string> components(const std::string& v) {
    // Escaped pairs are copied whole while splitting, so "\;" does not split, and they are
    // unescaped only afterwards: "O\;Neil;Ann" gives "O;Neil" and "Ann". An empty value still
    // yields one empty part.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            parts.back() += v.substr(i, 2);
            ++i;
        } else if (v[i] == ';') {
            parts.emplace_back();
        } else {
            parts.back() += v[i];
        }
    }
    for (auto& p : parts) p = unescape(p);
    return parts;
}

// ASCII upper case, so property names and the VCARD keyword match whatever their case.
std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

}  // namespace

void AddressBookGetter::setAddressBookFile(const std::string& path) {
    std::lock_guard lock(fileLock);
    fileOverride = path;
}

std::string AddressBookGetter::addressBookFile() {
    std::lock_guard lock(fileLock);
    return fileOverride.empty() ? ZVSandbox::docPath() + "/contacts.vcf" : fileOverride;
}

void AddressBookGetter::requestAccess(std::function<void(bool)> done) {
    // Access is just whether the file exists right now. The flag is set before the callback is
    // queued, so isAccessGranted already holds the answer inside the callback.
    const bool answer = pf::FileManager::isFile(addressBookFile());
    granted = answer;
    pf::DispatchQueue::main().async([done = std::move(done), answer] {
        if (done) done(answer);
    });
}

bool AddressBookGetter::isAccessGranted() { return granted; }

// "(010) 123-4567" gives "0101234567"; dots, plus signs and any other characters stay.
std::string AddressBookGetter::cleanPhoneNumber(const std::string& number) {
    std::string out;
    for (char c : number)
        if (c != '-' && c != '(' && c != ')' && c != ' ') out += c;
    return out;
}

pf::Array AddressBookGetter::recordsFromVCard(const std::string& text) {
    // Unfold continuation lines (a line starting with a blank or a tab continues the previous one).
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Strips the CR of CRLF files before the continuation test, so a folded line keeps no
        // stray CR.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A continuation drops only its first blank or tab and joins the previous line with no
        // separator. A continuation with nothing before it becomes an ordinary line.
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty()) lines.back() += line.substr(1);
        else lines.push_back(line);
    }
    pf::Array records;
    bool inCard = false;
    std::string first, middle, last;
    pf::Array phones;
    for (const auto& line : lines) {
        // Splits at the first colon, so values such as URLs keep their own colons; lines without a
        // colon are skipped.
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = upper(line.substr(0, colon));
        const std::string value = line.substr(colon + 1);
        // "TEL;TYPE=CELL" and "item1.TEL" both reduce to "TEL".
        if (const size_t semi = name.find(';'); semi != std::string::npos) name = name.substr(0, semi);
        if (const size_t dot = name.find('.'); dot != std::string::npos) name = name.substr(dot + 1);  // item1.TEL
        // A BEGIN clears the name and phones even inside an unclosed card, so only the data after
        // the last BEGIN reaches END.
        if (name == "BEGIN" && upper(value) == "VCARD") {
            inCard = true;
            first = middle = last = {};
            phones = {};
        } else if (!inCard) {
            continue;
        } else if (name == "N") {
            auto parts = components(value);
            last = parts.size() > 0 ? parts[0] : "";
            first = parts.size() > 1 ? parts[1] : "";
            middle = parts.size() > 2 ? parts[2] : "";
        } else if (name == "TEL") {
            // Numbers that clean to nothing are dropped.
            const std::string number = cleanPhoneNumber(unescape(value));
            if (!number.empty()) phones.push_back(pf::Value(number));
        } else if (name == "END" && upper(value) == "VCARD") {
            inCard = false;
            // A card without a usable phone produces no record.
            if (phones.empty()) continue;
            // Joined with no spaces: last "Zhang", middle "", first "San" give "ZhangSan". This
            // string is also what the sort key is made from.
            const std::string fullname = last + middle + first;
            records.push_back(pf::Value(pf::Dictionary{{"firstLetter", ResponseBuilding::fullPinyin(fullname)},
                                                       {"firstname", first},
                                                       {"middle", middle},
                                                       {"last", last},
                                                       {"phoneArray", phones},
                                                       {"fullname", fullname}}));
        }
    }
    return records;
}

std::optional<pf::Array> AddressBookGetter::getAllPhoneNumbers() {
    // Checks only the stored flag, so a file removed after access was granted makes readFile fail,
    // and this also yields nullopt.
    if (!isAccessGranted()) return std::nullopt;
    auto bytes = pf::FileManager::readFile(addressBookFile());
    if (!bytes) return std::nullopt;
    const pf::Array read =
        recordsFromVCard(std::string(reinterpret_cast<const char*>(bytes->bytes()), bytes->length()));
    std::vector<pf::Value> records(read.begin(), read.end());
    // stable_sort keeps file order among equal keys; the keys compare byte by byte.
    std::stable_sort(records.begin(), records.end(), [](const pf::Value& a, const pf::Value& b) {
        return a["firstLetter"].stringValue() < b["firstLetter"].stringValue();
    });
    pf::Array sorted;
    for (auto& r : records) sorted.push_back(std::move(r));
    return sorted;
}
