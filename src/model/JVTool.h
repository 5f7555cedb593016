// One tool as the server lists it (a web page, a downloadable package or a built-in native tool)
// with the device's state of it: installed, downloading, paused, failed, upgrading, and the
// download progress. While a view shows it, a tool follows the tool manager's reports
// ("Notification_DownloadToolItem") for its own id, moves its state, keeps lasting states in the
// local tool store (JVToolServices) and tells the views ("Notification_DownloadCellState").
// The local tool store keeps tools as keyed archives of the server fields; the state has a
// column of its own there. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "pf/foundation/Coding.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

namespace pf {
class Notification;
}

class ImageItem;

class JVTool : public pf::Object, public pf::Coding, public JVResponseObject {
public:
    static constexpr const char* kDownloadToolItemNotification = "Notification_DownloadToolItem";
    static constexpr const char* kDownloadCellStateNotification = "Notification_DownloadCellState";

    enum LocalToolState : int32_t {
        kToolReady = 0,
        kToolDownloadWaiting = 1,
        kToolDownloading = 2,
        kToolDownloadPaused = 3,
        kToolDownloadFailed = 4,
        kToolUpgradeWaiting = 20,
        kToolUpgrading = 21,
        kToolUpgradePaused = 22,
        kToolUpgradeFailed = 23,
        kToolUnzipping = 30,
        kToolInterrupted = 31,
    };

    static pf::Ref<JVTool> toolWithDictionary(const pf::Value& d) { return build<JVTool>(d); }
    ~JVTool() override;

    void initWithDictionary(const pf::Dictionary& dictionary) override;
    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    void initWithCoder(const pf::KeyedUnarchiver& coder) override;

    // The state alone, as the local tool store sets it when it rebuilds tools.
    void setLocalToolStateNoUpDB(int32_t state) { localToolState_ = state; }
    void setLocalToolStateNoUpdateDB(int32_t state) { localToolState_ = state; }
    // The state, also written to the local tool store.
    void setLocalToolState(int32_t state);

    // Follows the download reports for this tool, registered exactly once.
    void observerDownloadState();
    void toolDownloadObserver(const pf::Ref<pf::Notification>& notification);

    JV_PROPERTY(std::string, toolId, setToolId)
    JV_PROPERTY(std::string, name, setName)
    JV_PROPERTY(std::string, nameK6Tool, setNameK6Tool)  // "slug"
    JV_PROPERTY(std::string, version, setVersion)
    JV_PROPERTY(std::string, briefDesc, setBriefDesc)  // "digest"
    JV_PROPERTY(std::string, actUrl, setActUrl)        // "linkUrl", percent-escaped
    JV_PROPERTY(std::string, imageUrl, setImageUrl)
    JV_PROPERTY(int32_t, tag, setTag)
    JV_PROPERTY(int32_t, type, setType)                      // "toolType"
    JV_PROPERTY(int32_t, nativeToolCode, setNativeToolCode)  // "toolCode"
    JV_PROPERTY(std::string, size, setSize)
    JV_PROPERTY(int32_t, installCount, setInstallCount)  // "installationCount"
    JV_DESCRIPTION_PROPERTY
    JV_PROPERTY(int64_t, updateTime, setUpdateTime)       // milliseconds
    JV_PROPERTY(bool, needShowNavBar, setNeedShowNavBar)  // "hasNavigate"
    JV_PROPERTY(int32_t, loginType, setLoginType)
    JV_PROPERTY(std::string, minClientVer, setMinClientVer)      // "lowestVersion"
    JV_PROPERTY(bool, offline, setOffline)                       // "offShelf"
    JV_PROPERTY(bool, toolInstalled, setToolInstalled)           // "isMyTool"
    JV_PROPERTY(std::string, imageUrlK6Tool, setImageUrlK6Tool)  // "gameAssistantImageUrl"
    JV_PROPERTY(std::string, refId, setRefId)
    JV_PROPERTY(JVList<ImageItem>, images, setImages)  // "imageList"
    JV_PROPERTY(bool, hasNewVersion, setHasNewVersion)
    JV_PROPERTY(int32_t, localToolState, setLocalToolStateValue)
    JV_PROPERTY(float, progress, setProgress)
};
