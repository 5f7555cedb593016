// The shared manager of tool packages.
//
// Download side: a queue of package downloads served by the thread "ZVDownload" (priority 0.6),
// at most two transfers at a time, each a resumable ZVHTTPDownload running on the run loop of the
// thread that started it; pausing one download or the whole queue; the reaction to network
// changes (none: suspend; cellular: suspend and ask; Wi-Fi: go on), where each suspended tool is
// told it paused and told it started again when its download goes on; and every download event
// handed to the main thread, later than the call that made it, as "Notification_DownloadToolItem"
// (object: the tool id; userInfo "result" = the phase key, "item", "tool", "percent", "unzip").
//
// Installation side: the tool root "qinfuzaotools" in Application Support with its "download"
// folder and one folder per installed package (MD5 of the package URL followed by the tool id);
// checking and unpacking a finished package on a global queue; the home load; the merge of the
// server's tool list with the local tool store; and upgrades.
//
// An unpack and a merge of the server's list never interleave: each holds the install lock for
// its whole run, so the store ends the same whichever starts first. An unpack whose tool has no
// row fails and leaves the package where it is, for a later attempt.
//
// A package on the object-storage service that is redirected within that service keeps its
// query; the query never goes to another host.
//
// Outside names never become paths unchecked: a tool id must be a safe path component before it
// names a package file or a tool folder, and unpacking refuses entries that leave their folder.
// Packages come only over https with verified TLS.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ZVKits/ZVHTTPEngine/ZVHTTPDownload.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"
#include "model/JVTool.h"
#include "pf/runtime/Action.h"
#include "pf/runtime/Lifetime.h"
#include "pf/runtime/RunLoop.h"
#include "tools/JVToolQueue.h"
#include "tools/JVToolQueueItem.h"

class JVLocalToolRecord;
class ZVTaskResult;
namespace pf {
class Notification;
class Thread;
}  // namespace pf

class JVToolManager : public pf::Object, public ZVHTTPDownloadDelegate {
public:
    static constexpr const char* kKeyOfDownloadStart = "keyOfDownload_Start";
    static constexpr const char* kKeyOfDownloadProgress = "keyOfDownload_Progress";
    static constexpr const char* kKeyOfDownloadUnzip = "keyOfDownload_unzip";
    static constexpr const char* kKeyOfDownloadDone = "keyOfDownload_Done";
    static constexpr const char* kKeyOfDownloadFail = "keyOfDownload_Fail";
    static constexpr const char* kKeyOfDownloadPause = "keyOfDownload_Pause";
    static constexpr const char* kKeyOfUpgradeStart = "keyOfUpgrade_Start";
    static constexpr const char* kKeyOfUpgradeFail = "keyOfUpgrade_Fail";
    static constexpr int kMaxConcurrentDownloads = 2;
    static constexpr const char* kCellularPromptTitle = "使用2G/3G网络会产生流量费，继续下载？";

    // The shared manager, made and started (initilize) on first use.
    static pf::Ref<JVToolManager> instance();
    // Drops the shared manager; its thread ends and running transfers are cancelled.
    static void releaseInstance();
    // Puts this subsystem behind the tool models' JVToolServices (the shared manager does it
    // when first made; the application does it at start).
    static void installServices();

    JVToolManager();
    ~JVToolManager() override;
    // Starts the download thread and follows the network status.
    void initilize();

    // ---- download side ----
    void downloadToolWithId(const std::string& toolId, const std::string& url);
    void pauseDownloadTool(const pf::Ref<JVTool>& tool);
    void pauseDownloadWithToolUrl(const std::string& url, bool pauseAll);
    void downloadNext();
    void startDownloadItem(const pf::Ref<JVToolQueueItem>& item);
    void pauseTheQueue();
    void resumeTheQueue();
    void clearDownloadQueue();
    void reachabilityDidChange(const pf::Notification& notification);
    void alertViewClickedButtonAtIndex(int buttonIndex);
    void notifyDownloadStateOnMain(const pf::Dictionary& userInfo);
    void doNoticeThing(const pf::Dictionary& userInfo);

    const pf::Ref<JVToolQueue>& queueWait() const { return queueWait_; }
    const pf::Ref<JVToolQueue>& queueDownloading() const { return queueDownloading_; }
    size_t runningTransferCount() const;
    // The download thread, for callers that must hand it work.
    const pf::Ref<pf::Thread>& downloadThread() const { return thread_; }

    // ZVHTTPDownloadDelegate
    void downloadDidFinish(ZVHTTPDownload& download, const std::string& filePath) override;
    void downloadDidFail(ZVHTTPDownload& download, const pf::Error& error) override;
    std::optional<std::string> downloadRedirect(ZVHTTPDownload& download, const std::string& originalUrl,
                                                const std::string& redirectUrl) override;
    void downloadDidReceiveBytes(ZVHTTPDownload& download, int64_t received, int64_t expected) override;
    void downloadDidReceiveSuggestedFileName(ZVHTTPDownload& download, const std::string& fileName) override {}

    // ---- installation side ----
    static std::string rootDir();
    std::string dirOfDownload() const;
    // MD5 of the URL (32 upper-case hex digits) followed by the tool id; nothing when the result
    // is not a safe folder name.
    std::optional<std::string> dirNameOfUrl(const std::string& url, const std::string& toolId) const;
    std::optional<std::string> fullPathOfUrl(const std::string& url, const std::string& toolId) const;
    bool isDirExistForUrlFile(const std::string& url, const std::string& toolId) const;
    // The package file of a tool id in the download folder; nothing for an unsafe id.
    std::optional<std::string> packageFileOfTool(const std::string& toolId) const;
    float getToolDownProgress(const std::string& toolId) const;
    // Checks the package file `fileName` of the download folder and unpacks it into `dstFile`
    // under the root; the package file is deleted either way.
    bool extractingArchive(const std::string& fileName, const std::string& dstFile);
    // The unpack job of a finished transfer (runs on a global queue).
    void unzipItem(const pf::Ref<JVToolQueueItem>& item);
    // The URL to follow when a package download is redirected.
    static std::string packageRedirectTarget(const std::string& originalUrl, const std::string& redirectUrl);

    std::vector<pf::Ref<JVTool>> getLocalToolList();
    std::vector<pf::Ref<JVTool>> compareWithLocalToolList(const std::vector<pf::Ref<JVTool>>& serverTools,
                                                          std::vector<pf::Ref<JVTool>>& offlines,
                                                          std::vector<pf::Ref<JVTool>>& needUpdates);
    void upgradeTool(const pf::Ref<JVTool>& tool);
    void onToolDetailReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void upgradeDidFinish(const pf::Ref<JVTool>& tool);

    // Hooks: how a tool detail is requested (default: the request hub's "/tool/detail.json"),
    // where upgrade events are recorded (default: the usage statistics) and how the cellular
    // prompt is shown (default: the alert presenter). Tests replace them.
    using ToolDetailRequester = std::function<void(const std::string& toolId, pf::Action observer, pf::Value context)>;
    using UpgradeRecorder = std::function<void(const std::string& toolId, const std::string& toolName)>;
    using PromptPresenter = std::function<void(std::function<void(int buttonIndex)> clicked)>;
    void setToolDetailRequester(ToolDetailRequester requester) { detailRequester_ = std::move(requester); }
    void setUpgradeRecorder(UpgradeRecorder recorder) { upgradeRecorder_ = std::move(recorder); }
    void setPromptPresenter(PromptPresenter presenter) { promptPresenter_ = std::move(presenter); }
    // Points where tests hold an unpack or a merge to force an order between them: before each
    // takes the install lock, and once each holds it. Set before the steps can run.
    enum class InstallStep { UnpackWillLock, UnpackUnpacked, MergeWillLock, MergeReadStore };
    using InstallStepHook = std::function<void(InstallStep step, const std::string& toolId)>;
    void setInstallStepHook(InstallStepHook hook) { installStepHook_ = std::move(hook); }

private:
    struct Transfer {
        pf::Ref<ZVHTTPDownload> download;
        std::shared_ptr<pf::RunLoop> loop;  // where it runs and reports
    };

    void report(const std::string& phase, const pf::Ref<JVToolQueueItem>& item, pf::Dictionary extra = {});
    void requestFill();
    void takeTransfer(const ZVHTTPDownload& download);
    // Cancels a transfer on its own thread and waits, so no later transfer meets its files.
    static void cancelAndWait(const Transfer& transfer);
    bool deletePath(const std::string& path);
    // extractingArchive's check and unpack; a package that unpacked stays unless told otherwise.
    bool unpackPackage(const std::string& fileName, const std::string& dstFile, bool deleteWhenUnpacked);
    // Writes what an installed package means into its row: its folder, the version it carries
    // and the ready state, replacing an older folder of the tool. The caller holds the install lock.
    bool recordInstalled(const pf::Ref<JVLocalToolRecord>& row, const std::string& dirName);
    void installStep(InstallStep step, const std::string& toolId) const {
        if (installStepHook_) installStepHook_(step, toolId);
    }

    pf::Ref<pf::Thread> thread_;
    pf::Ref<JVToolQueue> queueWait_ = pf::make<JVToolQueue>();
    pf::Ref<JVToolQueue> queueDownloading_ = pf::make<JVToolQueue>();
    mutable std::recursive_mutex fillLock_;  // one slot filler at a time
    // Set when the network suspends the queue (lost, or cellular): no fill starts a download until
    // Wi-Fi returns, the cellular prompt is answered "继续下载" or the user asks for a download. A
    // fill already waiting on the download thread would otherwise start the suspended downloads
    // again, on the network they were suspended for, beside the transfers being cancelled.
    std::atomic<bool> heldByNetwork_{false};
    mutable std::mutex transfersLock_;
    std::vector<Transfer> transfers_;
    ToolDetailRequester detailRequester_;
    UpgradeRecorder upgradeRecorder_;
    PromptPresenter promptPresenter_;
    InstallStepHook installStepHook_;
    std::mutex installLock_;  // unpack jobs, the merge and upgrade row writes, one at a time
    pf::Lifetime lifetime_;   // the network observer; last, so it goes first
};
