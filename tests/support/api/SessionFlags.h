// The shared session's screen flags and picture preferences as one value, so that the session's
// scope, which keeps and puts them back, and the process-state check, which describes them, read
// one list: a flag added to the session is added here once.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "api/RunInfo.h"

namespace pftest {

struct SessionFlags {
    // A new session's, over the store the program began with.
    bool needsShowCover = true;
    bool hasCover = false;
    int32_t headInfoIndex = 0;
    bool cellularNetworkPlayAllowed = true;
    bool inBetsCenter = false;
    bool showMoreApps = false;
    int32_t statusBarStyle = 1;
    int32_t imageQuality = 1;
    bool inTextOnlyMode = false;
    bool isHighQualityOnWifi = true;

    static SessionFlags of(const RunInfo& info) {
        return {
            .needsShowCover = info.needsShowCover(),
            .hasCover = info.hasCover(),
            .headInfoIndex = info.headInfoIndex(),
            .cellularNetworkPlayAllowed = info.cellularNetworkPlayAllowed(),
            .inBetsCenter = info.inBetsCenter(),
            .showMoreApps = info.showMoreApps(),
            .statusBarStyle = info.statusBarStyle(),
            .imageQuality = info.imageQuality(),
            .inTextOnlyMode = info.inTextOnlyMode(),
            .isHighQualityOnWifi = info.isHighQualityOnWifi(),
        };
    }

    void putBackInto(RunInfo& info) const {
        info.setNeedsShowCover(needsShowCover);
        info.setHasCover(hasCover);
        info.setHeadInfoIndex(headInfoIndex);
        info.setCellularNetworkPlayAllowed(cellularNetworkPlayAllowed);
        info.setInBetsCenter(inBetsCenter);
        info.setShowMoreApps(showMoreApps);
        info.setStatusBarStyle(statusBarStyle);
        // These three are stored as they are set: set only what changed.
        if (info.imageQuality() != imageQuality) info.setImageQuality(imageQuality);
        if (info.inTextOnlyMode() != inTextOnlyMode) info.setInTextOnlyMode(inTextOnlyMode);
        if (info.isHighQualityOnWifi() != isHighQualityOnWifi) info.setIsHighQualityOnWifi(isHighQualityOnWifi);
    }

    // Each flag under its name, as text.
    void describeInto(std::map<std::string, std::string>& values) const {
        auto yesNo = [](bool on) { return on ? "true" : "false"; };
        values["needsShowCover"] = yesNo(needsShowCover);
        values["hasCover"] = yesNo(hasCover);
        values["headInfoIndex"] = std::to_string(headInfoIndex);
        values["cellularNetworkPlayAllowed"] = yesNo(cellularNetworkPlayAllowed);
        values["inBetsCenter"] = yesNo(inBetsCenter);
        values["showMoreApps"] = yesNo(showMoreApps);
        values["statusBarStyle"] = std::to_string(statusBarStyle);
        values["imageQuality"] = std::to_string(imageQuality);
        values["inTextOnlyMode"] = yesNo(inTextOnlyMode);
        values["isHighQualityOnWifi"] = yesNo(isHighQualityOnWifi);
    }
};

}  // namespace pftest
