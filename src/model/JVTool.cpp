/*
 * Fills a tool from the server's JSON, archives its server fields under keys of its own, and
 * drives its download state from the tool manager's reports. observerDownloadState() subscribes
 * toolDownloadObserver(), which maps each report's phase onto localToolState_ and progress_. It
 * writes settled states through JVToolServices, then posts a cell-state notification. The
 * subscription ends when a download is done or when the tool is destroyed.
 */
#include "model/JVTool.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"
#include "pf/foundation/Text.h"
#include "model/ImageItem.h"
#include "model/JVToolServices.h"
#include "pf/runtime/NotificationCenter.h"

// Removes every subscription held under this tool's address.
JVTool::~JVTool() { pf::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this)); }

void JVTool::initWithDictionary(const pf::Dictionary& d) {
    toolId_ = JVRead::text(d, "toolId");
    name_ = JVRead::text(d, "name");
    nameK6Tool_ = JVRead::text(d, "slug");
    version_ = JVRead::text(d, "version");
    briefDesc_ = JVRead::text(d, "digest");
    // Escaped once, here: the archive keeps the escaped form and initWithCoder() reads it back as
    // is, so a round trip never escapes it twice.
    actUrl_ = pf::text::percentEncode(JVRead::text(d, "linkUrl"), pf::text::AllowedCharacters::legacyUrl());
    imageUrl_ = JVRead::text(d, "imageUrl");
    tag_ = JVRead::int32(d, "tag");
    type_ = JVRead::int32(d, "toolType");
    nativeToolCode_ = JVRead::int32(d, "toolCode");
    size_ = JVRead::text(d, "size");
    installCount_ = JVRead::int32(d, "installationCount");
    description_ = JVRead::text(d, "description");
    updateTime_ = JVRead::int64(d, "updateTime");
    needShowNavBar_ = JVRead::boolean(d, "hasNavigate");
    loginType_ = JVRead::int32(d, "loginType");
    minClientVer_ = JVRead::text(d, "lowestVersion");
    offline_ = JVRead::boolean(d, "offShelf");
    toolInstalled_ = JVRead::boolean(d, "isMyTool");
    imageUrlK6Tool_ = JVRead::text(d, "gameAssistantImageUrl");
    refId_ = JVRead::text(d, "refId");
    // Null when imageList is absent or empty; elements that are not JSON objects are dropped.
    images_ = JVRead::list<ImageItem>(d, "imageList");
}

// Several archive keys differ from the JSON keys (toolname, briefDesc, type, installCount,
// minClientVer). offline, toolInstalled, images, hasNewVersion, the state and the progress are not
// archived.
void JVTool::encodeWithCoder(pf::KeyedArchiver& coder) const {
    coder.encodeObject(JVRead::textOrNull(toolId_), "toolId");
    coder.encodeObject(JVRead::textOrNull(name_), "toolname");
    coder.encodeObject(JVRead::textOrNull(nameK6Tool_), "slug");
    coder.encodeObject(JVRead::textOrNull(version_), "version");
    coder.encodeObject(JVRead::textOrNull(briefDesc_), "briefDesc");
    coder.encodeObject(JVRead::textOrNull(actUrl_), "actUrl");
    coder.encodeObject(JVRead::textOrNull(imageUrl_), "imageUrl");
    coder.encodeInteger(tag_, "tag");
    coder.encodeInteger(type_, "type");
    coder.encodeInteger(nativeToolCode_, "nativeToolCode");
    coder.encodeInt64(updateTime_, "updateTime");
    coder.encodeBool(needShowNavBar_, "needShowNavBar");
    coder.encodeObject(JVRead::textOrNull(size_), "size");
    coder.encodeInteger(installCount_, "installCount");
    coder.encodeObject(JVRead::textOrNull(description_), "description");
    coder.encodeInteger(loginType_, "loginType");
    coder.encodeObject(JVRead::textOrNull(minClientVer_), "minClientVer");
    coder.encodeObject(JVRead::textOrNull(refId_), "refId");
    coder.encodeObject(JVRead::textOrNull(imageUrlK6Tool_), "imageUrlK6Tool");
}

// Fields that encodeWithCoder() leaves out are left untouched here, and integers are narrowed to
// int32.
void JVTool::initWithCoder(const pf::KeyedUnarchiver& coder) {
    toolId_ = coder.decodeString("toolId");
    name_ = coder.decodeString("toolname");
    nameK6Tool_ = coder.decodeString("slug");
    version_ = coder.decodeString("version");
    briefDesc_ = coder.decodeString("briefDesc");
    actUrl_ = coder.decodeString("actUrl");
    imageUrl_ = coder.decodeString("imageUrl");
    tag_ = int32_t(coder.decodeInteger("tag"));
    type_ = int32_t(coder.decodeInteger("type"));
    nativeToolCode_ = int32_t(coder.decodeInteger("nativeToolCode"));
    updateTime_ = coder.decodeInt64("updateTime");
    needShowNavBar_ = coder.decodeBool("needShowNavBar");
    size_ = coder.decodeString("size");
    installCount_ = int32_t(coder.decodeInteger("installCount"));
    description_ = coder.decodeString("description");
    loginType_ = int32_t(coder.decodeInteger("loginType"));
    minClientVer_ = coder.decodeString("minClientVer");
    refId_ = coder.decodeString("refId");
    imageUrlK6Tool_ = coder.decodeString("imageUrlK6Tool");
}

void JVTool::setLocalToolState(int32_t state) {
    localToolState_ = state;
    // With no services installed, the state changes in memory only.
    if (auto services = JVToolServices::current()) services->updateLocalToolState(toolId_, state);
}

void JVTool::observerDownloadState() {
    auto& center = pf::NotificationCenter::defaultCenter();
    // Removing first keeps a repeated call from adding a second subscription, which would handle
    // each report twice.
    center.removeObserver(static_cast<const void*>(this), kDownloadToolItemNotification);
    center.addObserver(self<JVTool>(), &JVTool::toolDownloadObserver, kDownloadToolItemNotification);
}

void JVTool::toolDownloadObserver(const pf::Ref<pf::Notification>& notification) {
    // Reports for every tool share this name, so the notification's object must equal this tool's
    // id.
    if (!notification || notification->object().stringValue() != toolId_) return;
    const pf::Dictionary& info = notification->userInfo();
    const std::string phase = info["result"].stringValue();
    const bool unzip = info["unzip"].boolValue();

    if (phase == "keyOfDownload_Start") {
        // Start and progress change only the in-memory state; the settled states below also go to
        // the store through setLocalToolState().
        localToolState_ = hasNewVersion_ ? kToolUpgrading : kToolDownloading;
    } else if (phase == "keyOfDownload_Progress") {
        localToolState_ = hasNewVersion_ ? kToolUpgrading : kToolDownloading;
        // Example: a percent of 0.5 shows 0.45; unpacking then sets 0.9 and done sets 1.0.
        progress_ = float(info["percent"].doubleValue() * 0.9);  // the last tenth is the unpacking
    } else if (phase == "keyOfDownload_unzip") {
        localToolState_ = kToolUnzipping;
        progress_ = 0.9f;
    } else if (phase == "keyOfDownload_Fail") {
        // A failed unpack resets the bar to 0; a failed download keeps its progress.
        if (unzip) progress_ = 0;
        setLocalToolState(hasNewVersion_ ? kToolUpgradeFailed : kToolDownloadFailed);
    } else if (phase == "keyOfDownload_Done") {
        progress_ = 1.0f;
        setLocalToolState(kToolReady);
        if (hasNewVersion_) {
            hasNewVersion_ = false;
            // hasNewVersion_ is cleared first, so a repeated done report does not finish the
            // upgrade twice.
            if (auto services = JVToolServices::current()) services->upgradeDidFinish(self<JVTool>());
        }
        // Only a completed download unsubscribes; observerDownloadState() must run again to follow
        // a later one.
        pf::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this),
                                                               kDownloadToolItemNotification);
    } else if (phase == "keyOfDownload_Pause") {
        // A pause stops what runs: a download (states 1 to 4, an interrupted one, or unpacking a
        // first download) pauses as one, an upgrade as an upgrade. An installed tool with no
        // upgrade pending has nothing to pause; an upgrade state stored for it would make the next
        // start fetch it again.
        const bool download = (localToolState_ >= kToolDownloadWaiting && localToolState_ <= kToolDownloadFailed) ||
                              localToolState_ == kToolInterrupted ||
                              (localToolState_ == kToolUnzipping && !hasNewVersion_);
        // Examples: downloading (2) becomes 3; upgrading (21), or unpacking (30) with
        // hasNewVersion set, becomes 22; ready (0) with no upgrade stays 0 and nothing is written.
        if (download) setLocalToolState(kToolDownloadPaused);
        else if (localToolState_ != kToolReady || hasNewVersion_) setLocalToolState(kToolUpgradePaused);
    } else if (phase == "keyOfUpgrade_Fail") {
        setLocalToolState(kToolUpgradeFailed);
    } else if (phase == "keyOfUpgrade_Start") {
        // A report without a tool still moves to upgrading. Version, link and lowest version are
        // taken only when non-empty, while loginType and offline are always overwritten, 0 or
        // false included.
        if (auto newer = info["tool"].as<JVTool>()) {
            if (!newer->version_.empty()) version_ = newer->version_;
            if (!newer->actUrl_.empty()) actUrl_ = newer->actUrl_;
            if (!newer->minClientVer_.empty()) minClientVer_ = newer->minClientVer_;
            loginType_ = newer->loginType_;
            offline_ = newer->offline_;
        }
        setLocalToolState(kToolUpgrading);
    } else {
        // An unknown phase changes no state but is still posted below.
        ZVLogError("unknown download tool phase");
    }

    pf::Dictionary cellInfo;
    cellInfo.set("isUnzipResult", unzip);
    // Posted after every report for this tool, carrying the tool itself and the report's unzip
    // flag.
    pf::NotificationCenter::defaultCenter().post(kDownloadCellStateNotification, pf::Value(self<JVTool>()), cellInfo);
}
