// The constants that identify this build to the servers: the client protocol version, the
// distribution channel, the device string, the statistics library's app key and the product
// web site's address. The app key and the web site are configuration values: the environment
// (K5_QUANTAFLOW_APP_KEY, K5_WEB_URL), then the standard settings store ("QuantaflowAppKey",
// "WebURL"), then the built-in default.
#pragma once

#include <string>

class BuildInfo {
public:
    static constexpr const char* kDefaultChannel = "cc_appstore";
    static constexpr const char* kDefaultQuantaflowAppKey = "QF-4B35-0D1E9A7C2F60";
    static constexpr const char* kDefaultWebURL = "https://www.k5community.example";

    static std::string getProtocolVersionString();  // "1.2.0"
    // "channel" of the bundle resource "channel.plist"; "cc_appstore" when either is missing.
    static std::string getAppChannelString();
    static std::string getAppDeviceString();  // "iPhone"
    static std::string getQuantaflowAppKey();
    static std::string getWebURLString();
};
