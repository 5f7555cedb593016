// Small helpers of the API layer.
#pragma once

#include <string>
#include <string_view>

class JVUtil {
public:
    // The MD5 digest of the text's UTF-8 bytes as 32 upper-case hexadecimal digits.
    static std::string md5OfString(std::string_view text);
};
