/*
 * Builds the strings that identify this build to the servers. Only the channel is read from a
 * file. Each failure on the way gives kDefaultChannel: no channel.plist, a file that is not a
 * dictionary, or a "channel" entry that is not a string or is empty. The app key and web address
 * come from pf::Configuration.
 */
#include "config/BuildInfo.h"

#include "pf/foundation/Bundle.h"
#include "pf/foundation/PropertyList.h"
#include "pf/foundation/Configuration.h"

std::string BuildInfo::getProtocolVersionString() { return "1.2.0"; }

std::string BuildInfo::getAppChannelString() {
    auto path = pf::Bundle::main().pathForResource("channel", "plist");
    if (!path) return kDefaultChannel;
    auto plist = pf::PropertyList::readFile(*path);
    if (!plist || !plist->isDictionary()) return kDefaultChannel;
    const pf::Value& channel = (*plist)["channel"];
    // A string that is present but empty counts as missing.
    if (!channel.isString() || channel.stringValue().empty()) return kDefaultChannel;
    return channel.stringValue();
}

std::string BuildInfo::getAppDeviceString() { return "iPhone"; }

std::string BuildInfo::getQuantaflowAppKey() {
    return pf::Configuration::value("K5_QUANTAFLOW_APP_KEY", "QuantaflowAppKey", kDefaultQuantaflowAppKey);
}

std::string BuildInfo::getWebURLString() { return pf::Configuration::value("K5_WEB_URL", "WebURL", kDefaultWebURL); }
