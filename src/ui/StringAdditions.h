// Text helpers shared by many screens: a lower-case MD5, percent-encoding of query values, the
// relative time texts under posts ("刚刚", "%d分钟前"...), a month-and-day text, and the test that
// tells an object-storage image URL (sized by a "resize" parameter) from the others.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Additions {

// 32 lower-case hex digits of the UTF-8 bytes up to the first NUL; nothing for an empty text.
std::optional<std::string> MD5(const std::string& text);
// A query value: everything but ASCII letters, digits and "-._~" becomes %XX of its UTF-8 bytes.
std::string URLEncode(const std::string& text);
// Kept for the callers that name an encoding; it never gives a result.
std::optional<std::string> URLEncodeWithEncoding(const std::string& text, int encoding);
// Relative to now (pf::Clock): "刚刚", "%d分钟前", "%d小时前", "%d天前", or "yyyy-MM-dd" from four days.
std::string formatedDateString(int64_t milliseconds);
// "%d月%d日" of a time in seconds, in the default time zone.
std::string dateWithTimestamp(int64_t seconds);
bool isVLTImageUrl(const std::string& text);

}  // namespace Additions
