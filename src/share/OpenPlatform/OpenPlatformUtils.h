// Text helpers every part of the share library uses: RFC 3986 percent-encoding, form-encoded
// parameter strings (keys sorted without regard to case), field extraction from form-encoded
// replies, and MD5 in lower-case hex.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pf/foundation/Value.h"

class OpenPlatformUtils {
public:
    static void openLog();

    // Keys in case-insensitive order (ties in byte order, so the result is stable).
    static std::vector<std::string> sortedKeys(const pf::Dictionary& parameters);
    // "k=v&..." with keys and values percent-encoded; nullopt for an empty dictionary.
    static std::optional<std::string> genParametersString(const pf::Dictionary& parameters);
    // The value of `fieldName` in a form-encoded reply: the text after the first occurrence of the
    // name and one more character, to the next "&" or the end; nullopt when the name is absent.
    static std::optional<std::string> getFieldValue(const std::string& text, const std::string& fieldName);
    // Every byte outside the RFC 3986 unreserved set as %XX (upper-case hex).
    static std::string stringUrlEncoded(const std::string& text);
    // Whether a URL is the registered callback address itself, with nothing but a query or a
    // fragment after it: "app://cb?x" is the callback "app://cb", "app://cb.evil/" and
    // "app://cbx" are not.
    static bool isCallbackAddress(const std::string& url, const std::string& registered);
    // MD5 of the UTF-8 bytes up to the first NUL, 32 lower-case hex digits.
    static std::string md5HexDigest(const std::string& text);

    // The folder where the application writes pictures it shares (created on first use), and
    // whether a path names an existing file inside it. A picture path from elsewhere is never read:
    // a share must not carry out files the application did not make for it.
    static std::string shareFolder();
    static bool isInsideShareFolder(const std::string& path);

    static bool isNetworkAvailable() { return true; }
    static bool isIpad() { return false; }
    static bool isItouch() { return false; }
    static bool isBuildForIPad() { return false; }
};
