/*
 * Implements the share library's stateless text and file helpers. They cover sorted form encoding
 * of parameter dictionaries on top of RFC 3986 percent-encoding, lookup of a field in a
 * form-encoded reply, callback-address matching and MD5 hex digests. They also manage the folder
 * that shared pictures must come from. Only the log switch and the share folder on disk outlast a
 * call.
 */
#include "share/OpenPlatform/OpenPlatformUtils.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/Text.h"
#include "share/OpenPlatform/OpenPlatformLog.h"

void OpenPlatformUtils::openLog() { OpenPlatformLogging::switchOn(); }

std::vector<std::string> OpenPlatformUtils::sortedKeys(const pf::Dictionary& parameters) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : parameters) keys.push_back(key);
    // Example: keys "b", "A" and "a" sort as "A", "a", "b". "A" and "a" are equal when
    // lower-cased, and "A" comes first on its byte value.
    std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        std::string la = pf::text::toLower(a), lb = pf::text::toLower(b);
        return la != lb ? la < lb : a < b;
    });
    return keys;
}

std::optional<std::string> OpenPlatformUtils::genParametersString(const pf::Dictionary& parameters) {
    if (parameters.empty()) return std::nullopt;
    std::vector<std::string> pairs;
    for (const auto& key : sortedKeys(parameters))
        pairs.push_back(stringUrlEncoded(key) + "=" + stringUrlEncoded(parameters[key].stringValue()));
    return pf::text::join(pairs, "&");
}

std::optional<std::string> OpenPlatformUtils::getFieldValue(const std::string& text, const std::string& fieldName) {
    if (fieldName.empty()) return std::nullopt;
    // Only a whole name counts: "code" must not be found inside "error_code".
    auto isNameChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    };
    // Example for "code" in "error_code=5&code=7": the hit at 6 follows "_" and is skipped. The
    // hit at 13 follows "&" and is followed by "=", so "7" is returned.
    for (size_t at = text.find(fieldName); at != std::string::npos; at = text.find(fieldName, at + 1)) {
        size_t end = at + fieldName.size();
        if (at > 0 && isNameChar(text[at - 1])) continue;
        if (end < text.size() && text[end] != '=' && text[end] != '&') continue;
        size_t start = end + 1;
        // A name that ends the text gives an empty string, not nullopt.
        if (start >= text.size()) return std::string();
        size_t stop = text.find('&', start);
        return text.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
    }
    return std::nullopt;
}

bool OpenPlatformUtils::isCallbackAddress(const std::string& url, const std::string& registered) {
    if (registered.empty() || !pf::text::hasPrefix(url, registered)) return false;
    std::string_view rest = std::string_view(url).substr(registered.size());
    // An address registered as an origin alone ("https://host") comes back with its root path.
    const size_t scheme = registered.find("://");
    const bool registeredHasPath = scheme != std::string::npos && registered.find('/', scheme + 3) != std::string::npos;
    if (!registeredHasPath && !rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    if (rest.empty()) return true;
    const bool registeredHasQuery = registered.find('?') != std::string::npos;
    return rest.front() == '#' || (registeredHasQuery ? rest.front() == '&' : rest.front() == '?');
}

std::string OpenPlatformUtils::stringUrlEncoded(const std::string& text) {
    static const pf::text::AllowedCharacters unreserved = pf::text::AllowedCharacters::alphanumerics().adding("-._~");
    return pf::text::percentEncode(text, unreserved);
}

std::string OpenPlatformUtils::md5HexDigest(const std::string& text) {
    // c_str ends the view at the first NUL byte, so bytes after an embedded NUL never enter the
    // digest.
    std::string_view upToNul(text.c_str());
    return pf::Crypto::md5Hex(upToNul);
}

std::string OpenPlatformUtils::shareFolder() {
    std::string folder = pf::joinPath(ZVSandbox::libCachePath(), "ShareImages");
    std::error_code ec;
    // A failure to create the folder is not reported; the path is returned anyway.
    std::filesystem::create_directories(folder, ec);
    return folder;
}

bool OpenPlatformUtils::isInsideShareFolder(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    // Symbolic links and ".." are resolved first, so neither leads out of the folder.
    auto file = std::filesystem::canonical(path, ec);
    if (ec || !std::filesystem::is_regular_file(file, ec)) return false;
    auto folder = std::filesystem::canonical(shareFolder(), ec);
    if (ec) return false;
    // The trailing "/" keeps a sibling such as "ShareImagesOld" from matching the folder
    // "ShareImages" by prefix.
    std::string f = file.string(), base = folder.string() + "/";
    return f.compare(0, base.size(), base) == 0;
}
