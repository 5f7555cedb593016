// Writes the text of every record of the statistics library: the header of an upload batch
// ("h"), the session open ("s") and close ("c") records, the event record ("e") and the
// campaign activation record. The text is the wire format: "{", fields in a fixed order,
// "}\n". Every string value is escaped as JSON requires and numbers are written in the C
// locale, so each line is one valid JSON object whatever a model name or event id holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pf/foundation/Value.h"

// The device facts of a header or campaign record, gathered by DADeviceInfo::snapshot().
struct DADeviceFacts {
    std::optional<std::string> udid;
    std::optional<std::string> adid;
    std::optional<std::string> platform;
    std::optional<std::string> os;
    std::optional<std::string> osVersion;            // "iOS 7.1"
    std::optional<std::string> osVersionOnlyNumber;  // "7.1"
    std::optional<std::string> model;
    std::optional<std::string> macAddr2;
    std::optional<std::string> macAddr;
    std::optional<std::string> resolution;
    std::optional<std::string> carrier;
    std::optional<std::string> networkType;
    std::optional<std::string> localeLanguage;
    std::optional<std::string> localeCountry;
};

class DAJsonFormatter {
public:
    using OptString = std::optional<std::string>;

    static constexpr const char* kSdkVersion = "1.4";

    // One field: "key":value, preceded by "," unless it is the first.
    static std::string formatByStringValue(std::string_view key, const OptString& value, bool isFirstAttribute = false);
    static std::string formatByLongValue(std::string_view key, int32_t value, bool isFirstAttribute = false);
    static std::string formatByDoubleValue(std::string_view key, double value, bool isFirstAttribute = false);
    static std::string formatByValue(std::string_view key, std::string_view valueText, bool isFirstAttribute);

    // The header of upload batch `uploadNumber`; the device facts are read now.
    static std::string formatHeaderFor(int32_t uploadNumber, double persistedAt, double uploadAt,
                                       const OptString& appKey, const OptString& appVersion,
                                       const OptString& appChannel, const OptString& customUDID);
    static std::string formatHeaderFor(int32_t uploadNumber, double persistedAt, double uploadAt,
                                       const OptString& appKey, const OptString& appVersion,
                                       const OptString& appChannel, const OptString& customUDID,
                                       const DADeviceFacts& device);

    static std::string formatOpenEventOf(const OptString& sessionUuid, double startAt, int32_t sessionNumber,
                                         double interval, double latitude = 0, double longitude = 0);
    static std::string formatCloseEventOf(const OptString& sessionUuid, double startAt, double closeAt,
                                          const OptString& userId, double latitude = 0, double longitude = 0);
    // `attributes` absent writes no "attributes" field; an empty dictionary writes {}.
    static std::string formatEventWith(const OptString& eventId, const OptString& sessionUuid, double occurAt,
                                       double cost, const OptString& userId, double latitude, double longitude,
                                       const std::optional<pf::Dictionary>& attributes);
    static std::string formatEventWith(const OptString& eventId, const OptString& sessionUuid, double occurAt,
                                       double cost, const OptString& userId,
                                       const std::optional<pf::Dictionary>& attributes) {
        return formatEventWith(eventId, sessionUuid, occurAt, cost, userId, 0, 0, attributes);
    }

    static std::string formatCampaignInfo(const OptString& campaignKey, const OptString& appVersion,
                                          const OptString& appChannel);
    static std::string formatCampaignInfo(const OptString& campaignKey, const OptString& appVersion,
                                          const OptString& appChannel, double clientTime, const DADeviceFacts& device);

    // The contents of a JSON string literal for `text` (without the quotes): backslash, quote
    // and control characters escaped, invalid UTF-8 replaced by U+FFFD.
    static std::string escapeString(std::string_view text);

    // Seconds rounded half away from zero into a saturating 32-bit integer (NaN gives 0).
    static int32_t roundedTime(double seconds);
};
