// What the server says about the newest client version, with the device's own notes on it;
// filled and stored by the application shell's app-info manager.
#pragma once

#include <string>

#include "pf/foundation/Object.h"
#include "model/JVProperty.h"

class AppInfo : public pf::Object {
    JV_PROPERTY(std::string, version, setVersion)
    JV_PROPERTY(std::string, didShowVersion, setDidShowVersion)  // device only
    JV_DESCRIPTION_PROPERTY
    JV_PROPERTY(std::string, updateAddress, setUpdateAddress)
    JV_PROPERTY(std::string, appType, setAppType)
    JV_PROPERTY(bool, isNewVersion, setIsNewVersion)            // device only
    JV_PROPERTY(bool, allowCellularPlay, setAllowCellularPlay)  // "flag" of the reply
};
