// The device facts of the statistics library: what goes into the header of every upload batch
// and into the campaign activation record, the device identifier the tracker hands out, and
// the network type that decides whether a Wi-Fi-only upload may run. Every fact is read
// afresh on each call; nothing is cached. Safe on any thread.
#pragma once

#include <optional>
#include <string>

#include "Quantaflow/DAJsonFormatter.h"

class DADeviceInfo {
public:
    static std::string sdkVersion();  // "1.4"
    // 40 hexadecimal digits: the service's random identifier kept in the keychain, the same for
    // every program of this user that asks; derived from nothing of the machine.
    static std::string udid();
    static std::string adid();      // always ""
    static std::string platform();  // the device's model name, "iPhone"
    static std::string os();        // "iOS"
    static std::string osVersionOnlyNumber();
    static std::string osVersion();  // "iOS <version>"
    static std::string model();      // the hardware machine name
    // The hidden address the phone's system reports, "02:00:00:00:00:00", never the real one.
    static std::optional<std::string> macAddr2();
    static std::string macAddr();
    static std::string resolution();                  // pixels, "640x1136"
    static std::optional<std::string> carrier();      // none: no telephony here
    static std::optional<std::string> networkType();  // "wifi", "cellular", "unreachable"
    static std::string localeLanguage();
    static std::string localeCountry();

    static DADeviceFacts snapshot();
};
