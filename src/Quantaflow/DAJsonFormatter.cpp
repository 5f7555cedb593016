/*
 * Builds each record line by joining fields: formatByValue writes one "key":value pair with a
 * leading comma for every field but the first, and the typed helpers feed it quoted strings,
 * decimal integers or fixed-point doubles. Times pass through roundedTime, so every time field is
 * a whole number of seconds. Location fields appear only when both coordinates are nonzero. The
 * header and campaign builders each have a variant that takes the device facts, so callers and
 * tests can supply them; the shorter variant reads a fresh snapshot.
 */
#include "Quantaflow/DAJsonFormatter.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "Quantaflow/DADeviceInfo.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/Clock.h"

namespace {

// An absent value writes a bare JSON null; a present one, even an empty one, writes a quoted
// escaped string, so "" and null stay distinct in the output.
void appendQuoted(std::string& out, const DAJsonFormatter::OptString& value) {
    if (!value) {
        out += "null";
        return;
    }
    out += '"';
    out += DAJsonFormatter::escapeString(*value);
    out += '"';
}

std::string quoted(const DAJsonFormatter::OptString& value) {
    std::string out;
    appendQuoted(out, value);
    return out;
}

}  // namespace

std::string DAJsonFormatter::escapeString(std::string_view text) {
    // Invalid bytes become U+FFFD by the one rule the whole program uses for text.
    const std::string valid = pf::text::validUtf8(text);
    std::string out;
    out.reserve(valid.size() + 8);
    // Works byte by byte on the validated text: every byte of a multibyte UTF-8 sequence is 0x80
    // or above and passes through unchanged, so only the ASCII quote, backslash and control bytes
    // are rewritten.
    for (char ch : valid) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\r': out += "\\r"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) out += pf::format("\\u%04x", c);
                else out += ch;
        }
    }
    return out;
}

int32_t DAJsonFormatter::roundedTime(double seconds) {
    // A NaN would make the cast undefined, so it maps to 0. The bounds are checked on the rounded
    // value: 2.5 gives 3, -2.5 gives -3 and 3e9 gives 2147483647.
    if (std::isnan(seconds)) return 0;
    double r = std::round(seconds);
    if (r >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (r <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

// Only the key is escaped here. valueText goes in verbatim, so callers must pass text that is
// already valid JSON: a quoted string, a number, null or an object built by these helpers.
std::string DAJsonFormatter::formatByValue(std::string_view key, std::string_view valueText, bool isFirstAttribute) {
    std::string out;
    out.reserve(key.size() + valueText.size() + 4);
    if (!isFirstAttribute) out += ',';
    out += '"';
    out += escapeString(key);
    out += "\":";
    out += valueText;
    return out;
}

std::string DAJsonFormatter::formatByStringValue(std::string_view key, const OptString& value, bool isFirstAttribute) {
    return formatByValue(key, quoted(value), isFirstAttribute);
}

std::string DAJsonFormatter::formatByLongValue(std::string_view key, int32_t value, bool isFirstAttribute) {
    // The value is widened to long to match %ld, giving plain decimal digits with a leading minus
    // for negatives.
    return formatByValue(key, pf::format("%ld", long(value)), isFirstAttribute);
}

std::string DAJsonFormatter::formatByDoubleValue(std::string_view key, double value, bool isFirstAttribute) {
    // JSON has no text for NaN or the infinities.
    if (!std::isfinite(value)) return formatByValue(key, "null", isFirstAttribute);
    // %lf writes six decimals, so 31.2 becomes 31.200000.
    return formatByValue(key, pf::format("%lf", value), isFirstAttribute);
}

namespace {

std::string timeField(std::string_view key, double seconds) {
    return DAJsonFormatter::formatByLongValue(key, DAJsonFormatter::roundedTime(seconds));
}

std::string location(double latitude, double longitude) {
    // A coordinate of exactly 0 on either axis means no location: both fields are left out, not
    // just the zero one.
    if (latitude == 0 || longitude == 0) return {};
    return DAJsonFormatter::formatByDoubleValue("latitude", latitude) +
           DAJsonFormatter::formatByDoubleValue("longitude", longitude);
}

}  // namespace

std::string DAJsonFormatter::formatHeaderFor(int32_t uploadNumber, double persistedAt, double uploadAt,
                                             const OptString& appKey, const OptString& appVersion,
                                             const OptString& appChannel, const OptString& customUDID) {
    return formatHeaderFor(uploadNumber, persistedAt, uploadAt, appKey, appVersion, appChannel, customUDID,
                           DADeviceInfo::snapshot());
}

std::string DAJsonFormatter::formatHeaderFor(int32_t uploadNumber, double persistedAt, double uploadAt,
                                             const OptString& appKey, const OptString& appVersion,
                                             const OptString& appChannel, const OptString& customUDID,
                                             const DADeviceFacts& d) {
    // dataType comes first and is the only field written with isFirstAttribute, so every later
    // field starts with a comma.
    std::string s = "{";
    s += formatByStringValue("dataType", std::string("h"), true);
    s += formatByLongValue("uploadNum", uploadNumber);
    s += timeField("uploadTime", uploadAt);
    s += timeField("persistedTime", persistedAt);
    s += formatByStringValue("appKey", appKey);
    s += formatByStringValue("appVersion", appVersion);
    s += formatByStringValue("appChannel", appChannel);
    s += formatByStringValue("sdkVersion", std::string(kSdkVersion));
    s += formatByStringValue("deviceUdid", d.udid);
    s += formatByStringValue("deviceAdid", d.adid);
    s += formatByStringValue("devicePlatform", d.platform);
    s += formatByStringValue("deviceOs", d.os);
    s += formatByStringValue("deviceOsVersion", d.osVersion);
    s += formatByStringValue("deviceModel", d.model);
    // The newer address field takes macAddr2, which is null when no non-loopback interface is up.
    // The old field takes macAddr, which is "" when no Ethernet interface exists.
    s += formatByStringValue("deviceMacAddr", d.macAddr2);
    s += formatByStringValue("deviceOldMacAddr", d.macAddr);
    s += formatByStringValue("deviceResolution", d.resolution);
    s += formatByStringValue("deviceCarrier", d.carrier);
    s += formatByStringValue("deviceNetwork", d.networkType);
    s += formatByStringValue("localeLanguage", d.localeLanguage);
    s += formatByStringValue("localeCountry", d.localeCountry);
    // customUDID is the only optional header field. It is left out entirely when absent and
    // written last when present, even if empty.
    if (customUDID) s += formatByStringValue("customUDID", customUDID);
    s += "}\n";
    return s;
}

std::string DAJsonFormatter::formatOpenEventOf(const OptString& sessionUuid, double startAt, int32_t sessionNumber,
                                               double interval, double latitude, double longitude) {
    std::string s = "{";
    s += formatByStringValue("dataType", std::string("s"), true);
    s += formatByStringValue("sessionUuid", sessionUuid);
    s += timeField("sessionStartTime", startAt);
    s += formatByLongValue("sessionNum", sessionNumber);
    // The interval is the caller's gap between this session start and the previous one, rounded
    // like the start time.
    s += timeField("sessionInterval", interval);
    s += location(latitude, longitude);
    s += "}\n";
    return s;
}

std::string DAJsonFormatter::formatCloseEventOf(const OptString& sessionUuid, double startAt, double closeAt,
                                                const OptString& userId, double latitude, double longitude) {
    // Both ends are rounded before subtracting, so the length matches the two times written: start
    // 100.4 and close 160.6 give 100, 161 and a length of 61. The difference is taken in 64 bits
    // because two saturated 32-bit times can differ by more than int32 holds, and it is then
    // clamped.
    int32_t start = roundedTime(startAt);
    int32_t close = roundedTime(closeAt);
    int64_t length = int64_t(close) - int64_t(start);
    if (length > std::numeric_limits<int32_t>::max()) length = std::numeric_limits<int32_t>::max();
    if (length < std::numeric_limits<int32_t>::min()) length = std::numeric_limits<int32_t>::min();
    std::string s = "{";
    s += formatByStringValue("dataType", std::string("c"), true);
    s += formatByStringValue("sessionUuid", sessionUuid);
    s += formatByLongValue("sessionStartTime", start);
    s += formatByLongValue("sessionCloseTime", close);
    s += formatByLongValue("sessionTotalLength", int32_t(length));
    s += formatByStringValue("userId", userId);
    s += location(latitude, longitude);
    s += "}\n";
    return s;
}

std::string DAJsonFormatter::formatEventWith(const OptString& eventId, const OptString& sessionUuid, double occurAt,
                                             double cost, const OptString& userId, double latitude, double longitude,
                                             const std::optional<pf::Dictionary>& attributes) {
    std::string s = "{";
    s += formatByStringValue("dataType", std::string("e"), true);
    s += formatByStringValue("sessionUuid", sessionUuid);
    s += formatByStringValue("eventId", eventId);
    s += timeField("occurTime", occurAt);
    s += timeField("costTime", cost);
    s += formatByStringValue("userId", userId);
    s += location(latitude, longitude);
    // Attribute keys are escaped like any other key, and each value becomes a string field built
    // from its stringValue(). The object comes after dataType, so it is never the first field.
    if (attributes) {
        std::string object = "{";
        bool first = true;
        for (const auto& [key, value] : *attributes) {
            object += formatByStringValue(key, value.stringValue(), first);
            first = false;
        }
        object += "}";
        s += formatByValue("attributes", object, false);
    }
    s += "}\n";
    return s;
}

std::string DAJsonFormatter::formatCampaignInfo(const OptString& campaignKey, const OptString& appVersion,
                                                const OptString& appChannel) {
    return formatCampaignInfo(campaignKey, appVersion, appChannel, pf::Clock::current().now().secondsSince1970,
                              DADeviceInfo::snapshot());
}

std::string DAJsonFormatter::formatCampaignInfo(const OptString& campaignKey, const OptString& appVersion,
                                                const OptString& appChannel, double clientTime,
                                                const DADeviceFacts& d) {
    // An absent or empty version or channel becomes "default". The header does not do this; it
    // writes null or "" as given.
    auto orDefault = [](const OptString& v) { return (v && !v->empty()) ? *v : std::string("default"); };
    std::string s = "{";
    s += formatByStringValue("appKey", campaignKey, true);
    s += formatByStringValue("deviceOs", d.os);
    s += formatByStringValue("deviceOsVersion", d.osVersionOnlyNumber);
    // Here deviceModel carries the platform fact and deviceOsVersion only the number. The header
    // instead uses model and the full "iOS x" text.
    s += formatByStringValue("deviceModel", d.platform);
    s += formatByStringValue("appChannel", orDefault(appChannel));
    s += formatByStringValue("appVersion", orDefault(appVersion));
    s += formatByStringValue("deviceResolution", d.resolution);
    s += timeField("clientTime", clientTime);
    s += formatByStringValue("deviceUdid", d.udid);
    s += "}\n";
    return s;
}
